#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "lists/ContactsModel.h"
#include "lists/ui/WidgetFeedback.h"

namespace Ui {
class CDlgListContacts;
}
class ContactsTableModel;

// The window with every contact of one list (the sortable table) and its commands; the
// fax-list and remove-list windows differ only in their dialogs and texts. Opening contract:
// construct, set m_strListName and the table's file name, run modally, read m_nContactCount.
// The owner stays open while the window runs.
class CDlgListContacts : public QDialog, private ContactsFeedback {
    Q_OBJECT
public:
    ~CDlgListContacts() override;

    int exec() override;
    void done(int result) override;

    ContactsModel& Contacts() { return *m_contacts; }

    std::string m_strListName;
    int m_nContactCount = 0; // the list's record count when the window closed

protected:
    CDlgListContacts(ContactListKind kind, const ContactsOwner& owner, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

    const DisplayForms& Forms() const { return m_forms; }

private:
    // The table's file name as the catalogue row holds it.
    virtual const std::string& TableFile() const = 0;
    // The dialogs of the list's kind.
    virtual void RunAddDialog() = 0;
    virtual std::optional<ContactCells> RunEditDialog(const ContactCells& fields) = 0;
    virtual std::optional<std::string> RunDestinationDialog(const char* helpTopic) = 0;

    void Notice(const std::string& text, NoticeIcon icon) override { m_work.Notice(text, icon); }
    bool Ask(const std::string& text) override { return AskYesNo(this, text); }
    std::optional<ContactCells> EditContact(const ContactCells& fields) override { return RunEditDialog(fields); }
    std::optional<SearchRequest> AskSearch() override;
    std::optional<std::string> ChooseDestination(const char* helpTopic) override
    {
        return RunDestinationDialog(helpTopic);
    }
    bool ConfirmCopyToRemoveList(const std::string& removeList) override;
    std::vector<int> SelectedRows() const override;
    void SelectRows(const std::vector<int>& rows) override;
    void ShowRow(int row) override;
    void Start(int range) override { m_work.Start(range); }
    void SetPosition(int position) override { m_work.SetPosition(position); }
    void Finish() override { m_work.Finish(); }
    void WaitCursor(bool on) override { m_work.WaitCursor(on); }

    void OnHeaderClicked(int column);
    void OnDoubleClicked();

    std::unique_ptr<Ui::CDlgListContacts> m_ui;
    ContactListKind m_kind;
    ContactsOwner m_owner;
    DisplayForms m_forms;
    WidgetFeedback m_work;
    std::unique_ptr<ContactsModel> m_contacts;
    ContactsTableModel* m_table = nullptr;
};

// The contacts of a fax list (its phone book).
class CDlgFaxListContacts : public CDlgListContacts {
    Q_OBJECT
public:
    CDlgFaxListContacts(const ContactsOwner& owner, QWidget* parent);

    std::string m_strPhoneBookFile; // list name + ".PHB", as FaxLists.dbf holds it

private:
    const std::string& TableFile() const override { return m_strPhoneBookFile; }
    void RunAddDialog() override;
    std::optional<ContactCells> RunEditDialog(const ContactCells& fields) override;
    std::optional<std::string> RunDestinationDialog(const char* helpTopic) override;
};

// The contacts of a remove list.
class CDlgRemoveListContacts : public CDlgListContacts {
    Q_OBJECT
public:
    CDlgRemoveListContacts(const ContactsOwner& owner, QWidget* parent);

    std::string m_strDatabaseFile; // list name + ".DBF" or "MASTERREMOVELIST.dbf", as RmvLists.dbf holds it

private:
    const std::string& TableFile() const override { return m_strDatabaseFile; }
    void RunAddDialog() override;
    std::optional<ContactCells> RunEditDialog(const ContactCells& fields) override;
    std::optional<std::string> RunDestinationDialog(const char* helpTopic) override;
};
