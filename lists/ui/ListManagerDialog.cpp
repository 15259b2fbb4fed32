/*
 * Carries the behaviour shared by the list management windows. A derived window passes its widgets
 * to SetUpManager, which routes clicks to the virtual commands; the helpers then handle selection,
 * sorting, warnings and row updates on the same tree. Duplicate removal runs here, with the pass
 * itself left to the derived class.
 */
#include "lists/ui/ListManagerDialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "lists/ListNames.h"
#include "lists/ListOperations.h"
#include "lists/RecordFields.h"
#include "lists/ui/BarProgress.h"
#include "lists/ui/CDlgRemoveDuplicates.h"
#include "lists/ui/CDlgSelectDuplicate.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/OperationRunner.h"
#include "shell/CBroadcastApp.h"

// The store is given m_messages, so that member must stay declared before m_store.
ListManagerDialog::ListManagerDialog(QWidget* parent)
    : QDialog(parent)
    , m_messages(this)
    , m_store(theApp.m_szDatabaseFolder, m_messages)
{
}

void ListManagerDialog::SetUpManager(
    const ManagerWidgets& widgets, int columns, const std::string& helpTopic, const std::string& duplicatesHelpTopic)
{
    m_listView = widgets.listView;
    m_progressBar = widgets.progressBar;
    m_duplicatesHelpTopic = duplicatesHelpTopic;
    ConnectDialogButtons(this, widgets.okButton, widgets.cancelButton, widgets.helpButton, helpTopic);
    for (int column = 0; column < columns; ++column)
        m_listView->setColumnWidth(column, 150);
    m_listView->header()->setSectionsClickable(true);
    // The lambdas call virtual methods, so each click reaches the derived window's version.
    connect(m_listView->header(), &QHeaderView::sectionClicked, this, [this](int column) { Relist(column); });
    connect(m_listView, &QTreeWidget::itemDoubleClicked, this, [this] { OnOpen(); });
    connect(widgets.createButton, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(widgets.renameButton, &QPushButton::clicked, this, [this] { OnRename(); });
    connect(widgets.deleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(widgets.openButton, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(widgets.duplicatesButton, &QPushButton::clicked, this, &ListManagerDialog::OnRemoveDuplicates);
}

std::string ListManagerDialog::SelectedList()
{
    QTreeWidgetItem* item = SelectedItem();
    if (!item) {
        // The warning is shown here, so callers just stop on an empty name.
        m_messages.Warning("Please select a list.");
        return {};
    }
    return item->text(kNameColumn).toStdString();
}

QTreeWidgetItem* ListManagerDialog::SelectedItem() const
{
    QList<QTreeWidgetItem*> selected = m_listView->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void ListManagerDialog::UpdateContactCount(const std::string& listName, int count)
{
    // Every row with exactly this name is updated; if none matches, nothing happens.
    for (int i = 0; i < m_listView->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = m_listView->topLevelItem(i); item->text(kNameColumn) == Q(listName))
            item->setText(kCountColumn, QString::number(count));
}

void ListManagerDialog::SortAndSelectFirst()
{
    {
        // The inner block ends the wait cursor before focus and selection change.
        WaitCursor wait;
        m_listView->sortItems(kNameColumn, Qt::AscendingOrder);
    }
    if (m_listView->topLevelItemCount() > 0) {
        m_listView->setFocus();
        m_listView->setCurrentItem(m_listView->topLevelItem(0));
    }
}

bool ListManagerDialog::WarnRefusedName(ListResult result, const std::string& name)
{
    switch (result) {
    case ListResult::NameTaken:
        m_messages.Warning(WithName("Cannot create list. List '%s' already exists.", name));
        return true;
    case ListResult::BadName:
        m_messages.Warning(kListNameRuleMessage);
        return true;
    // Any other result shows nothing, and false leaves its handling to the caller.
    default:
        return false;
    }
}

void ListManagerDialog::RemoveDeletedRow(bool filesDeleted)
{
    if (!filesDeleted)
        m_messages.Error("Error occured deleting one or more files.");
    // Deleting a QTreeWidgetItem also takes it out of the tree. The deleted list must still be the
    // selected row here, as the item is looked up anew.
    delete SelectedItem();
}

void ListManagerDialog::done(int result)
{
    // accept() and reject() both end in done(), so the tables are closed whichever way the window
    // ends.
    CloseTables();
    QDialog::done(result);
}

void ListManagerDialog::OnRemoveDuplicates()
{
    const std::string name = SelectedList();
    if (name.empty())
        return;
    // Fetched before the dialogs run, so the count later goes to the row the user started from.
    QTreeWidgetItem* item = SelectedItem();
    CDlgRemoveDuplicates dialog(this, name, m_duplicatesHelpTopic);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // One chooser serves the whole pass, so its window is reused for each pair.
    CDlgSelectDuplicate chooser(this, m_duplicatesHelpTopic);
    ListRun run = RunListOperation(
        this, m_progressBar, &chooser, [&](ListOperations& operations, const AskNewList&, DuplicateChooser* prompt) {
            return RemoveDuplicatesOf(operations, name, dialog.m_bLetMeChoose, prompt);
        });
    // Any result other than Done leaves the shown count as it was.
    if (run.result == ListResult::Done)
        item->setText(kCountColumn, QString::number(run.count));
}
