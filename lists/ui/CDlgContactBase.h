#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <vector>

#include "lists/ContactRows.h"
#include "shell/ui/CDlgCentered.h"

class ContactsModel;

// What the Add and Change contact dialogs share: their edits in the order of the contacts
// window's columns, the fax-number rule, and for the Add dialogs the storing of each contact
// through the window's model.
class CDlgContactBase : public CDlgCentered {
    Q_OBJECT
public:
    // Fills the edits (the window's columns, in order); the Change dialogs open with these.
    void SetFields(const ContactCells& fields);
    ContactCells Fields() const;

    // Add dialogs: 0 stored (its row on top of the window), 1 already in the list, 2 a fax
    // number the rules refuse, 3 not stored.
    int AddContact();

    void accept() override;

protected:
    // model: the window's contacts, for the Add dialogs; none for the Change dialogs.
    CDlgContactBase(ContactsModel* model, const char* helpTopic, QWidget* parent);
    // The edits in column order; focusAfterDuplicate takes the focus when the contact is
    // already stored; the first clearable edits are emptied by "Add next".
    void SetUpFields(
        std::vector<QLineEdit*> edits, QLineEdit* faxNumber, QLineEdit* focusAfterDuplicate, size_t clearable);
    void ConnectButtons(QAbstractButton* help, QAbstractButton* addNext, QAbstractButton* ok, QAbstractButton* cancel);

private:
    bool CheckFaxNumber();
    void AddNext();

    ContactsModel* m_model;
    const char* m_helpTopic;
    std::vector<QLineEdit*> m_edits;
    QLineEdit* m_faxNumber = nullptr;
    QLineEdit* m_focusAfterDuplicate = nullptr;
    std::vector<QLineEdit*> m_clearable;
};
