#include "lists/ui/CDlgManageRemoveLists.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListOperations.h"
#include "lists/RecordFields.h"
#include "lists/ui/BarProgress.h"
#include "lists/ui/CDlgDeleteList.h"
#include "lists/ui/CDlgNewFaxList.h"
#include "lists/ui/CDlgNewRemoveList.h"
#include "lists/ui/CDlgRemoveDuplicates.h"
#include "lists/ui/CDlgRenameRemoveList.h"
#include "lists/ui/CDlgSelectDuplicate.h"
#include "lists/ui/CDlgSelectFaxList.h"
#include "lists/ui/ContactsWindows.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/OperationRunner.h"
#include "shell/CBroadcastApp.h"
#include "ui_CDlgManageRemoveLists.h"

namespace {
enum Column { kName, kCount };
}

CDlgManageRemoveLists::CDlgManageRemoveLists(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgManageRemoveLists>())
    , m_messages(this)
    , m_store(theApp.m_szDatabaseFolder, m_messages)
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Remove_List_Management.htm");
    for (int column = 0; column < 2; ++column)
        m_ui->listView->setColumnWidth(column, 150);
    m_ui->listView->header()->setSectionsClickable(true);
    connect(m_ui->listView->header(), &QHeaderView::sectionClicked, this, &CDlgManageRemoveLists::Relist);
    connect(m_ui->listView, &QTreeWidget::itemDoubleClicked, this, &CDlgManageRemoveLists::OnOpen);
    connect(m_ui->createButton, &QPushButton::clicked, this, &CDlgManageRemoveLists::OnCreate);
    connect(m_ui->renameButton, &QPushButton::clicked, this, &CDlgManageRemoveLists::OnRename);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CDlgManageRemoveLists::OnDelete);
    connect(m_ui->openButton, &QPushButton::clicked, this, &CDlgManageRemoveLists::OnOpen);
    connect(m_ui->assignButton, &QPushButton::clicked, this, &CDlgManageRemoveLists::OnAssign);
    connect(m_ui->duplicatesButton, &QPushButton::clicked, this, &CDlgManageRemoveLists::OnRemoveDuplicates);
}

CDlgManageRemoveLists::~CDlgManageRemoveLists()
{
    CloseTable();
}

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
    ListStore::AddMasterRemoveListRow(m_hRmvLists);
    FillWithRealCounts();
    return true;
}

void CDlgManageRemoveLists::AddRow(const std::string& name, int count, int at)
{
    m_ui->listView->insertTopLevelItem(at, new QTreeWidgetItem({ Q(name), QString::number(count) }));
}

void CDlgManageRemoveLists::FillWithRealCounts()
{
    m_ui->listView->clear();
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
        DBHANDLE table = RemoveListPathOf(m_store.Folder(), row, &path)
            ? Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE")
            : nullptr;
        if (!table) {
            m_messages.Error("Error opening the database.");
            continue;
        }
        int count = 0;
        bool counted = Remove_GetRecCount(table, &count) == kListDbOk;
        Database_Close(table, kKindRemoveList);
        if (!counted) {
            m_messages.Error("Error accessing the database.");
            continue;
        }
        AddRow(FieldText(row.listName), count, m_ui->listView->topLevelItemCount());
    }
    WaitCursor wait;
    m_ui->listView->sortItems(kName, Qt::AscendingOrder);
    if (m_ui->listView->topLevelItemCount() > 0) {
        m_ui->listView->setFocus();
        m_ui->listView->setCurrentItem(m_ui->listView->topLevelItem(0));
    }
}

void CDlgManageRemoveLists::Relist(int column)
{
    WaitCursor wait;
    m_ui->listView->clear();
    RemoveLists_OptimizeStart(m_hRmvLists);
    RemoveLists_EnumItems(
        m_hRmvLists, column == kCount ? "NUMREC" : "LISTNAME",
        [](int recno, void* data) {
            auto* self = static_cast<CDlgManageRemoveLists*>(data);
            RemoveListEntry row;
            if (recno == 0)
                return 1;
            if (RemoveLists_GetItem(self->m_hRmvLists, recno, &row) != kListDbOk)
                return 0;
            self->AddRow(FieldText(row.listName), row.contactCount, self->m_ui->listView->topLevelItemCount());
            return 1;
        },
        this);
    RemoveLists_OptimizeSuspend(m_hRmvLists);
}

std::string CDlgManageRemoveLists::SelectedList()
{
    QList<QTreeWidgetItem*> selected = m_ui->listView->selectedItems();
    if (selected.isEmpty()) {
        m_messages.Warning("Please select a list.");
        return {};
    }
    return selected.first()->text(kName).toStdString();
}

void CDlgManageRemoveLists::UpdateContactCount(const std::string& listName, int count)
{
    for (int i = 0; i < m_ui->listView->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = m_ui->listView->topLevelItem(i); item->text(kName) == Q(listName))
            item->setText(kCount, QString::number(count));
}

void CDlgManageRemoveLists::OnCreate()
{
    CDlgNewRemoveList dialog(this, TodaysRemoveListName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string name = TrimListName(dialog.m_strName);
    switch (m_store.CreateRemoveList(m_hRmvLists, name)) {
    case ListResult::Done:
        break;
    case ListResult::FileExists:
        m_messages.Warning(WithName(
            "Cannot create database. Database '%s' already exists.", m_store.TablePath(name + kRemoveListExtension)));
        return;
    case ListResult::NameTaken:
        m_messages.Warning(WithName("Cannot create list. List '%s' already exists.", name));
        return;
    case ListResult::BadName:
        m_messages.Warning(kListNameRuleMessage);
        return;
    default:
        return; // the store has said why
    }
    AddRow(name, 0, 0);
    m_ui->listView->setCurrentItem(m_ui->listView->topLevelItem(0));
}

void CDlgManageRemoveLists::OnRename()
{
    const std::string oldName = SelectedList();
    if (oldName.empty())
        return;
    if (IsMasterRemoveList(oldName)) {
        m_messages.Warning(WithName("You can NOT rename the '%s' database.", kMasterRemoveListName));
        return;
    }
    CDlgRenameRemoveList dialog(this, oldName);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string newName = TrimListName(dialog.m_strName);
    switch (m_store.RenameRemoveList(m_hRmvLists, oldName, newName)) {
    case ListResult::Done:
        break;
    case ListResult::BadName:
        m_messages.Warning(kListNameRuleMessage);
        return;
    case ListResult::NotFound:
        m_messages.Warning(WithName("List '%s' not found in the RmvLists.dbf database.", oldName));
        return;
    case ListResult::NameTaken:
        m_messages.Warning(WithName("Cannot create list. List '%s' already exists.", newName));
        return;
    case ListResult::AssignmentFailed:
        // The catalogue already carries the new name.
        m_messages.Error(WithName("Error in the '%s' database.", kAssignListFile));
        break;
    default:
        m_messages.Error("IO Error. The list name cannot be changed.");
        return;
    }
    m_ui->listView->selectedItems().first()->setText(kName, Q(newName));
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
    case ListResult::AssignmentFailed:
        m_messages.Error(WithName("Error opening the '%s' database.", kAssignListFile));
        return;
    default:
        m_messages.Error("Error deleting list from the database.");
        return;
    }
    if (!filesDeleted)
        m_messages.Error("Error occured deleting one or more files.");
    delete m_ui->listView->selectedItems().first();
}

void CDlgManageRemoveLists::OnOpen()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    RemoveListEntry row;
    if (ListStore::FindRemoveList(m_hRmvLists, name, &row) != ListResult::Done) {
        m_messages.Error("Cannot find the databes name for this list.");
        return;
    }
    // The window writes the count it closes with into the catalogue row.
    OpenRemoveListContacts(this, name,
        ContactsOwner {
            m_hRmvLists, nullptr, [this](const std::string& list, int count) { UpdateContactCount(list, count); } });
}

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
    if (m_store.CountFaxLists() <= 0) {
        m_messages.Warning(WithName("The '%s' database doesn't contain records", kFaxListsFile));
        return;
    }
    CDlgSelectFaxList dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_store.AssignRemoveList(dialog.m_strFaxList, FieldText(row.listName)) != ListResult::Done)
        m_messages.Error(WithName("Error writing in '%s' database.", kAssignListFile));
}

void CDlgManageRemoveLists::OnRemoveDuplicates()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    QTreeWidgetItem* item = m_ui->listView->selectedItems().first();
    CDlgRemoveDuplicates dialog(this, name, "Remove_Duplicates1.htm");
    if (dialog.exec() != QDialog::Accepted)
        return;
    CDlgSelectDuplicate chooser(this, "Remove_Duplicates1.htm");
    ListRun run = RunListOperation(this, m_ui->progressBar, &chooser,
        [&](ListOperations& operations, const AskNewList&, DuplicateChooser* prompt) {
            return operations.RemoveRemoveListDuplicates(m_hRmvLists, name, dialog.m_bLetMeChoose, prompt);
        });
    if (run.result == ListResult::Done)
        item->setText(kCount, QString::number(run.count));
}

void CDlgManageRemoveLists::CloseTable()
{
    if (m_hRmvLists && Database_Close(std::exchange(m_hRmvLists, nullptr), kKindRemoveLists) != kListDbOk)
        m_messages.Error("Error closing the RmvLists database.");
}

void CDlgManageRemoveLists::done(int result)
{
    CloseTable();
    QDialog::done(result);
}
