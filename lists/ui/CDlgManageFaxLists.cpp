/*
 * Runs the fax list window: it opens two tables, shows one tree row per catalogue record, and
 * carries out the user's actions on both. Open must succeed before other methods use the handles,
 * and the first fill reads records in stored order, while Relist follows an index. The action
 * handlers share a pattern: take the selected name, ask through a dialog, call m_store or a list
 * operation with the open handles, then change only the affected row. The tree is therefore a copy
 * that each handler must keep in step with the tables.
 */
#include "lists/ui/CDlgManageFaxLists.h"

#include <QTreeWidget>

#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListOperations.h"
#include "lists/RecordFields.h"
#include "lists/ui/BarProgress.h"
#include "lists/ui/CDlgDeleteList.h"
#include "lists/ui/CDlgFilterList.h"
#include "lists/ui/CDlgNewFaxList.h"
#include "lists/ui/CDlgRenameFaxList.h"
#include "lists/ui/ContactsWindows.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/OperationRunner.h"
#include "ui_CDlgManageFaxLists.h"

namespace {
// AddRow fills the cells in the order name, count, comment, remove list, so the comment is column
// 2, the remove list 3, and kColumns comes to 4. A new column needs a cell in AddRow and an entry
// before kColumns.
enum FaxListColumn { kCommentColumn = 2, kRemoveListColumn, kColumns };
}

CDlgManageFaxLists::CDlgManageFaxLists(QWidget* parent)
    : ListManagerDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgManageFaxLists>())
{
    m_ui->setupUi(this);
    // The widget pointers exist only once setupUi has run, so this call has to follow it. The base
    // class gets the shared buttons here, while the filter button belongs to this window alone and
    // is connected separately below.
    SetUpManager(
        { m_ui->listView, m_ui->progressBar, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, m_ui->createButton,
            m_ui->renameButton, m_ui->deleteButton, m_ui->openButton, m_ui->duplicatesButton },
        kColumns, "Fax_List_Management.htm", "Remove_Duplicates.htm");
    connect(m_ui->filterButton, &QPushButton::clicked, this, &CDlgManageFaxLists::OnFilter);
}

CDlgManageFaxLists::~CDlgManageFaxLists()
{
    // The call belongs in this destructor: once the base destructor runs, a virtual call no longer
    // reaches this class's CloseTables, and the handles would stay open.
    CloseTables();
}

bool CDlgManageFaxLists::Open()
{
    // Tables are created and mended before either handle is taken, so both opens below find their
    // files and the first fill reads repaired rows.
    m_store.CreateMissingTables();
    // A list without its assignment row, or one naming a deleted remove list, is mended here.
    m_store.Repair();
    int error = 0;
    m_hFaxLists = FaxListsDatabase_Open(m_store.TablePath(kFaxListsFile).c_str(), &error);
    if (!m_hFaxLists) {
        m_messages.Error("Error opening the database");
        return false;
    }
    m_hAssignList = AssignList_DatabaseOpen(m_store.TablePath(kAssignListFile).c_str(), &error, "A_FAXLIST");
    if (!m_hAssignList) {
        m_messages.Error(WithName("Error opening the '%s' database.", kAssignListFile));
        // The catalogue is already open at this point. CloseTables skips the null assignment
        // handle and closes just the catalogue, so a failed Open leaves no table open.
        CloseTables();
        return false;
    }
    FillInStoredOrder();
    return true;
}

// Looks up the fax list in the assignment table, whose opening named the A_FAXLIST index. The same
// probe record serves as search key and then as the buffer for the row found. Record number 0
// means no match; that or a failed read gives an empty string, which AddRow shows as a blank cell.
std::string CDlgManageFaxLists::AssignedRemoveList(const std::string& faxList)
{
    AssignListEntry probe {};
    SetField(probe.faxListName, faxList);
    int recno = AssignList_Search(m_hAssignList, &probe, 1);
    if (recno == 0 || AssignList_GetItem(m_hAssignList, recno, &probe) != kListDbOk)
        return {};
    return FieldText(probe.removeListName);
}

// Inserts a row at the given position: 0 puts it on top, the current row count puts it at the end.
// The remove list is not part of FaxListEntry and is read from the assignment table, so that link
// must be stored before the row is added. The tree owns the item from then on.
void CDlgManageFaxLists::AddRow(const FaxListEntry& row, int at)
{
    const std::string name = FieldText(row.listName);
    auto* item = new QTreeWidgetItem(
        { Q(name), QString::number(row.contactCount), Q(FieldText(row.comment)), Q(AssignedRemoveList(name)) });
    m_listView->insertTopLevelItem(at, item);
}

void CDlgManageFaxLists::FillInStoredOrder()
{
    m_listView->clear();
    int count = 0;
    if (FaxLists_GetRecCount(m_hFaxLists, &count) != kListDbOk) {
        m_messages.Error("Error getting the record count from the database.");
        return;
    }
    // Record numbers start at 1 and run up to and including the count: with 3 records, 1, 2 and 3
    // are read. A record that cannot be read is passed over without a message.
    for (int recno = 1; recno <= count; ++recno) {
        FaxListEntry row;
        if (FaxLists_GetItem(m_hFaxLists, recno, &row) == kListDbOk)
            AddRow(row, m_listView->topLevelItemCount());
    }
    SortAndSelectFirst();
}

// Rebuilds the tree in index order: the count column uses NUMREC, and every other column, comment
// and remove list included, falls back to LISTNAME. The callback captures nothing, so the window
// reaches it through the void pointer to context.
void CDlgManageFaxLists::Relist(int column)
{
    WaitCursor wait;
    m_listView->clear();
    struct Context {
        CDlgManageFaxLists* self;
    } context { this };
    FaxLists_OptimizeStart(m_hFaxLists);
    FaxLists_EnumItems(
        m_hFaxLists, column == kCountColumn ? "NUMREC" : "LISTNAME",
        [](int recno, void* data) {
            auto* self = static_cast<Context*>(data)->self;
            FaxListEntry row;
            // Record number 0 stands for no record, so it adds no row and is not treated as a
            // failure.
            if (recno == 0)
                return 1;
            if (FaxLists_GetItem(self->m_hFaxLists, recno, &row) != kListDbOk)
                return 0;
            self->AddRow(row, self->m_listView->topLevelItemCount());
            return 1;
        },
        &context);
    FaxLists_OptimizeSuspend(m_hFaxLists);
}

void CDlgManageFaxLists::OnCreate()
{
    CDlgNewFaxList dialog(this, TodaysFaxListName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string name = TrimListName(dialog.m_strName);
    // The trimmed name goes to the store and later into the row, so the tree shows the name the
    // catalogue was asked to hold. The refusals below return before any row is added.
    const ListResult result
        = m_store.CreateFaxList(m_hFaxLists, m_hAssignList, name, dialog.m_strComment, dialog.m_strRemoveList);
    switch (result) {
    case ListResult::Done:
        break;
    case ListResult::FileExists:
        m_messages.Warning(WithName(
            "Cannot create database. Database '%s' already exists.", m_store.TablePath(name + kPhoneBookExtension)));
        return;
    case ListResult::AssignmentFailed:
        m_messages.Error("Error in AssignList.dbf");
        return;
    default:
        if (!WarnRefusedName(result, name))
            m_messages.Error(WithName("Error in create '%s' Phone Book.", name));
        return;
    }
    // Zero initialisation gives the new row a count of 0. The comment is cut to
    // kMaxListCommentLength before it goes into the record, and AddRow then reads the remove list
    // back from the assignment table.
    FaxListEntry row {};
    SetField(row.listName, name);
    SetField(row.comment, dialog.m_strComment.substr(0, kMaxListCommentLength));
    AddRow(row, 0);
    m_listView->setCurrentItem(m_listView->topLevelItem(0));
}

void CDlgManageFaxLists::OnRename()
{
    const std::string oldName = SelectedList();
    if (oldName.empty())
        return;
    QTreeWidgetItem* item = SelectedItem();
    CDlgRenameFaxList dialog(this, oldName, item->text(kCommentColumn).toStdString());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string newName = TrimListName(dialog.m_strName);
    // The store gets the old name to find the record by and the trimmed new one to write. The
    // row's texts change only after Done, so a refused name leaves the old one on screen. Count
    // and remove list cells are not touched by a rename.
    const ListResult result = m_store.RenameFaxList(m_hFaxLists, m_hAssignList, oldName, newName, dialog.m_strComment);
    switch (result) {
    case ListResult::Done:
        break;
    case ListResult::NotFound:
        m_messages.Warning(WithName("List '%s' not found in the FaxLists.dbf database.", oldName));
        return;
    case ListResult::AssignmentFailed:
        m_messages.Error("Error in AssignList.dbf");
        return;
    default:
        if (!WarnRefusedName(result, newName))
            m_messages.Error("IO Error. The list name cannot be changed.");
        return;
    }
    item->setText(kNameColumn, Q(newName));
    item->setText(kCommentColumn, Q(dialog.m_strComment.substr(0, kMaxListCommentLength)));
}

void CDlgManageFaxLists::OnDelete()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    CDlgDeleteList dialog(this, name);
    if (dialog.exec() != QDialog::Accepted)
        return;
    bool filesDeleted = true;
    switch (m_store.DeleteFaxList(m_hFaxLists, m_hAssignList, name, &filesDeleted)) {
    case ListResult::Done:
        break;
    case ListResult::NotFound:
        m_messages.Warning(WithName("List '%s' not found in the FaxLists.dbf database.", name));
        return;
    case ListResult::ReadFailed:
        m_messages.Error(
            WithName("Error reading the filename for the '%s' not found in the FaxLists.dbf database.", name));
        return;
    // Here only the link to the remove list is left behind, as the message says, so the case goes
    // on to take the row out of the tree instead of returning.
    case ListResult::AssignmentFailed:
        m_messages.Error(
            "Cannot delete the from the 'AssignList.dbf' database.\nThe link to the remove list will not be deleted.");
        break;
    default:
        m_messages.Error("Error deleting list from the database.");
        return;
    }
    RemoveDeletedRow(filesDeleted);
}

void CDlgManageFaxLists::OnOpen()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    FaxListEntry row;
    // The lookup confirms that the catalogue still has the list before a window is opened for it;
    // the record read into row is not used further. The count callback captures this, so it must
    // not be called after the manager is gone.
    switch (ListStore::FindFaxList(m_hFaxLists, name, &row)) {
    case ListResult::Done:
        break;
    case ListResult::NotFound:
        m_messages.Error("Cannot find the databes name for this list.");
        return;
    default:
        m_messages.Error("Cannot find the database name for this list.");
        return;
    }
    // The window writes the count it closes with into the catalogue row.
    OpenFaxListContacts(this, name,
        ContactsOwner { m_hFaxLists, m_hAssignList,
            [this](const std::string& list, int count) { UpdateContactCount(list, count); } });
}

void CDlgManageFaxLists::OnFilter()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    // Just the missing status stops the filter here; any other status lets the dialog open.
    if (Database_Exists(m_store.TablePath(kRemoveListsFile).c_str()) == kListDbMissing) {
        m_messages.Error("Cannot find the RmvLists.dbf.");
        return;
    }
    CDlgFilterList dialog(this, name);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The item is taken before the run so that the new count goes to the row the request was made
    // for. Inserting a result row later does not invalidate this pointer.
    QTreeWidgetItem* item = SelectedItem();
    const FilterRequest request { name, dialog.m_strRemoveList, dialog.m_bNewList };
    ListRun run = RunListOperation(this, m_ui->progressBar, nullptr,
        [&](ListOperations& operations, const AskNewList& askNewList, DuplicateChooser*) {
            return operations.Filter(m_hFaxLists, m_hAssignList, request, askNewList);
        });
    if (run.result != ListResult::Done)
        return;
    item->setText(kCountColumn, QString::number(run.count));
    // A run that made a new list gives two results: run.count for the selected list's row and
    // run.newCount for the new row on top. Without a new list only the first is shown.
    if (run.newList) {
        FaxListEntry row {};
        SetField(row.listName, run.newList->name);
        SetField(row.comment, run.newList->comment.substr(0, kMaxListCommentLength));
        row.contactCount = run.newCount;
        AddRow(row, 0);
    }
}

// Gives the base class's duplicate removal the fax list catalogue to work on; the assignment table
// takes no part in it.
ListRun CDlgManageFaxLists::RemoveDuplicatesOf(
    ListOperations& operations, const std::string& name, bool letMeChoose, DuplicateChooser* chooser)
{
    return operations.RemoveFaxListDuplicates(m_hFaxLists, name, letMeChoose, chooser);
}

// Each handle is set to null before its close result is tested, so a second call does nothing even
// if the first close failed. This matters because both a failed Open and the destructor call it.
void CDlgManageFaxLists::CloseTables()
{
    if (m_hFaxLists && Database_Close(std::exchange(m_hFaxLists, nullptr), kKindFaxLists) != kListDbOk)
        m_messages.Error("Error closing the database.");
    if (m_hAssignList && Database_Close(std::exchange(m_hAssignList, nullptr), kKindAssignList) != kListDbOk)
        m_messages.Error("Error closing the AssignList database.");
}
