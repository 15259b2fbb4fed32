#pragma once

#include <memory>

#include "lists/ui/CDlgContactBase.h"

namespace Ui {
class CDlgContactFields;
}

// "Create new contact": stores each contact typed in the fax list the window shows.
class CDlgAddContact : public CDlgContactBase {
    Q_OBJECT
public:
    CDlgAddContact(ContactsModel& model, QWidget* parent);
    ~CDlgAddContact() override;

private:
    std::unique_ptr<Ui::CDlgContactFields> m_ui;
};

// "Change contact": the fields of a fax-list contact, stored by the caller. The contact
// imports give it a caption of their own.
class CDlgEditContact : public CDlgContactBase {
    Q_OBJECT
public:
    explicit CDlgEditContact(QWidget* parent, const QString& caption = QString());
    ~CDlgEditContact() override;

private:
    std::unique_ptr<Ui::CDlgContactFields> m_ui;
};
