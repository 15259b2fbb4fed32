/*
 * Runs the remove list window over one open catalogue table. The first fill opens each list's own
 * table to count its records, whereas Relist shows the counts stored in the catalogue. The
 * handlers take the selected name, refuse the master list where it must stay as it is, ask through
 * a dialog, let m_store do the work and then adjust the row. Assigning changes no row, since the
 * link belongs to a fax list. Open must succeed before any of this, as the handlers use its
 * handle.
 */
#include "lists/ui/CDlgManageRemoveLists.h"

#include <QTreeWidget>

#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListOperations.h"
#include "lists/RecordFields.h"
#include "lists/ui/BarProgress.h"
#include "lists/ui/CDlgDeleteList.h"
#include "lists/ui/CDlgNewFaxList.h"
#include "lists/ui/CDlgNewRemoveList.h"
#include "lists/ui/CDlgRenameRemoveList.h"
#include "lists/ui/CDlgSelectFaxList.h"
#include "lists/ui/ContactsWindows.h"
#include "lists/ui/ListDialogs.h"
#include "ui_CDlgManageRemoveLists.h"

CDlgManageRemoveLists::CDlgManageRemoveLists(QWidget* parent)
    : ListManagerDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgManageRemoveLists>())
{
    m_ui->setupUi(this);
    // This window has two columns, name and count, so the last column's index plus one is the
    // number of columns. The assign button is not among those the base class receives and is
    // connected below.
    SetUpManager(
        { m_ui->listView, m_ui->progressBar, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, m_ui->createButton,
            m_ui->renameButton, m_ui->deleteButton, m_ui->openButton, m_ui->duplicatesButton },
        kCountColumn + 1, "Remove_List_Management.htm", "Remove_Duplicates1.htm");
    connect(m_ui->assignButton, &QPushButton::clicked, this, &CDlgManageRemoveLists::OnAssign);
}

CDlgManageRemoveLists::~CDlgManageRemoveLists()
{
    CloseTables();
}

// Needs three tables to exist but keeps only the catalogue open; the assignment table is reached
// through m_store when a handler needs it. If the catalogue fails to open there is no other handle
// to release, so it just returns false.
bool CDlgManageRemoveLists::Open()
{
    for (StoreTable table : { StoreTable::RemoveLists, StoreTable::MasterRemoveList, StoreTable::AssignList })
        m_store.CreateIfMissing(table);
    m_store.Repair();
    int error = 0;
    m_hRmvLists = RemoveLists_DatabaseOpen(m_store.TablePath(kRemoveListsFile).c_str(), &error, "LISTNAME");
    if (!m_hRmvLists) {
        m_messages.Error("Error opening the RmvLists.dbf.");
        return false;
    }
    // The master list's row is seen to after the catalogue is open, as the call needs the handle,
    // and before the fill, so that the fill can show it.
    ListStore::AddMasterRemoveListRow(m_hRmvLists);
    FillWithRealCounts();
    return true;
}

void CDlgManageRemoveLists::AddRow(const std::string& name, int count, int at)
{
    m_listView->insertTopLevelItem(at, new QTreeWidgetItem({ Q(name), QString::number(count) }));
}

// Counts by opening each list's own table, so the number shown is that of the records and not the
// catalogue's stored figure. A list whose table cannot be opened or counted gets a message and no
// row, and the loop goes on with the next one.
void CDlgManageRemoveLists::FillWithRealCounts()
{
    m_listView->clear();
    int rows = 0;
    if (RemoveLists_GetRecCount(m_hRmvLists, &rows) != kListDbOk) {
        m_messages.Error("Error getting the record count from the database.");
        return;
    }
    for (int recno = 1; recno <= rows; ++recno) {
        RemoveListEntry row;
        if (RemoveLists_GetItem(m_hRmvLists, recno, &row) != kListDbOk)
            continue;
        std::string path;
        int error = 0;
        // A path that cannot be formed gives a null table, so it ends in the same message as a
        // table that fails to open.
        DBHANDLE table = RemoveListPathOf(m_store.Folder(), row, &path)
            ? Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE")
            : nullptr;
        if (!table) {
            m_messages.Error("Error opening the database.");
            continue;
        }
        int count = 0;
        // The outcome is kept in a variable so that the table is closed on both paths before a
        // failed count moves on to the next record.
        bool counted = Remove_GetRecCount(table, &count) == kListDbOk;
        Database_Close(table, kKindRemoveList);
        if (!counted) {
            m_messages.Error("Error accessing the database.");
            continue;
        }
        AddRow(FieldText(row.listName), count, m_listView->topLevelItemCount());
    }
    SortAndSelectFirst();
}

// Rebuilds the rows through an index: NUMREC for the count column, otherwise LISTNAME. Counts come
// from the catalogue row and no list table is opened, so a count that was never written back can
// differ from the one first shown.
void CDlgManageRemoveLists::Relist(int column)
{
    WaitCursor wait;
    m_listView->clear();
    RemoveLists_OptimizeStart(m_hRmvLists);
    RemoveLists_EnumItems(
        m_hRmvLists, column == kCountColumn ? "NUMREC" : "LISTNAME",
        [](int recno, void* data) {
            auto* self = static_cast<CDlgManageRemoveLists*>(data);
            RemoveListEntry row;
            // Record number 0 carries no row to read, so it is let through without adding
            // anything.
            if (recno == 0)
                return 1;
            if (RemoveLists_GetItem(self->m_hRmvLists, recno, &row) != kListDbOk)
                return 0;
            self->AddRow(FieldText(row.listName), row.contactCount, self->m_listView->topLevelItemCount());
            return 1;
        },
        this);
    RemoveLists_OptimizeSuspend(m_hRmvLists);
}

void CDlgManageRemoveLists::OnCreate()
{
    CDlgNewRemoveList dialog(this, TodaysRemoveListName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string name = TrimListName(dialog.m_strName);
    // Only Done reaches the row below. The name is trimmed first, so that the store, the messages
    // and the tree all use the same text.
    const ListResult result = m_store.CreateRemoveList(m_hRmvLists, name);
    switch (result) {
    case ListResult::Done:
        break;
    case ListResult::FileExists:
        m_messages.Warning(WithName(
            "Cannot create database. Database '%s' already exists.", m_store.TablePath(name + kRemoveListExtension)));
        return;
    default:
        WarnRefusedName(result, name); // otherwise the store has said why
        return;
    }
    // A list just created has no records, hence the count of 0. The row goes on top and is
    // selected, ready for the next action.
    AddRow(name, 0, 0);
    m_listView->setCurrentItem(m_listView->topLevelItem(0));
}

void CDlgManageRemoveLists::OnRename()
{
    const std::string oldName = SelectedList();
    if (oldName.empty())
        return;
    // The master list is refused before the dialog opens, so no new name can be typed for it.
    if (IsMasterRemoveList(oldName)) {
        m_messages.Warning(WithName("You can NOT rename the '%s' database.", kMasterRemoveListName));
        return;
    }
    CDlgRenameRemoveList dialog(this, oldName);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string newName = TrimListName(dialog.m_strName);
    const ListResult result = m_store.RenameRemoveList(m_hRmvLists, oldName, newName);
    switch (result) {
    case ListResult::Done:
        break;
    case ListResult::NotFound:
        m_messages.Warning(WithName("List '%s' not found in the RmvLists.dbf database.", oldName));
        return;
    case ListResult::AssignmentFailed:
        // The catalogue already carries the new name.
        m_messages.Error(WithName("Error in the '%s' database.", kAssignListFile));
        break;
    default:
        if (!WarnRefusedName(result, newName))
            m_messages.Error("IO Error. The list name cannot be changed.");
        return;
    }
    // Reached after Done and also after an assignment failure, because in both cases the catalogue
    // holds the new name and the row has to match it.
    SelectedItem()->setText(kNameColumn, Q(newName));
}

void CDlgManageRemoveLists::OnDelete()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    if (IsMasterRemoveList(name)) {
        m_messages.Warning(WithName("You can NOT delete the '%s' database.", kMasterRemoveListName));
        return;
    }
    // This notice comes before the confirmation, so the user knows what happens to the assigned
    // fax lists while it is still possible to cancel.
    m_messages.Warning(WithName("WARNING!!! That Faxlist which was assigned\nto '%s' remove list after "
                                "delete\nwill be assigned to the MASTER REMOVE LIST.",
        name));
    CDlgDeleteList dialog(this, name);
    if (dialog.exec() != QDialog::Accepted)
        return;
    bool filesDeleted = true;
    switch (m_store.DeleteRemoveList(m_hRmvLists, name, &filesDeleted)) {
    case ListResult::Done:
        break;
    case ListResult::NotFound:
        m_messages.Warning(WithName("List '%s' not found in the RmvLists.dbf database.", name));
        return;
    case ListResult::ReadFailed:
        m_messages.Error(
            WithName("Error reading the filename for the '%s' not found in the MASTERREMOVELIST.dbf database.", name));
        return;
    // An assignment failure returns and keeps the row, unlike in the fax list window, where the
    // row is still removed.
    case ListResult::AssignmentFailed:
        m_messages.Error(WithName("Error opening the '%s' database.", kAssignListFile));
        return;
    default:
        m_messages.Error("Error deleting list from the database.");
        return;
    }
    RemoveDeletedRow(filesDeleted);
}

void CDlgManageRemoveLists::OnOpen()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    RemoveListEntry row;
    // Finding the record is a check that the list is still in the catalogue; its contents are not
    // passed on. The contacts window gets a null assignment handle because this manager holds none
    // open.
    if (ListStore::FindRemoveList(m_hRmvLists, name, &row) != ListResult::Done) {
        m_messages.Error("Cannot find the databes name for this list.");
        return;
    }
    // The window writes the count it closes with into the catalogue row.
    OpenRemoveListContacts(this, name,
        ContactsOwner {
            m_hRmvLists, nullptr, [this](const std::string& list, int count) { UpdateContactCount(list, count); } });
}

// Links a chosen fax list to the selected remove list. The tests come first, so the selection
// dialog opens only when the fax list catalogue exists, the remove list is found and there is at
// least one fax list to pick.
void CDlgManageRemoveLists::OnAssign()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    const std::string faxListsPath = m_store.TablePath(kFaxListsFile);
    if (FaxListsDatabase_Exists(faxListsPath.c_str()) != kListDbOk) {
        m_messages.Error("Cannot find the FaxLists.dbf.");
        return;
    }
    RemoveListEntry row;
    if (ListStore::FindRemoveList(m_hRmvLists, name, &row) != ListResult::Done) {
        m_messages.Error("Error in MASTER REMOVE LIST database.");
        return;
    }
    // A zero or negative count is refused alike, so a negative result cannot lead to an empty
    // selection dialog.
    if (m_store.CountFaxLists() <= 0) {
        m_messages.Warning(WithName("The '%s' database doesn't contain records", kFaxListsFile));
        return;
    }
    CDlgSelectFaxList dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The name written is the one read from the catalogue record, not the text of the tree row.
    if (m_store.AssignRemoveList(dialog.m_strFaxList, FieldText(row.listName)) != ListResult::Done)
        m_messages.Error(WithName("Error writing in '%s' database.", kAssignListFile));
}

// Supplies the remove list catalogue to the duplicate removal started by the base class.
ListRun CDlgManageRemoveLists::RemoveDuplicatesOf(
    ListOperations& operations, const std::string& name, bool letMeChoose, DuplicateChooser* chooser)
{
    return operations.RemoveRemoveListDuplicates(m_hRmvLists, name, letMeChoose, chooser);
}

// The handle is cleared before the close result is known, so calling this again, for example from
// the destructor, cannot close the same table twice.
void CDlgManageRemoveLists::CloseTables()
{
    if (m_hRmvLists && Database_Close(std::exchange(m_hRmvLists, nullptr), kKindRemoveLists) != kListDbOk)
        m_messages.Error("Error closing the RmvLists database.");
}
