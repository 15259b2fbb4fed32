/*
 * Shared helpers of the list windows: wiring the standard buttons, filling sorted drop-downs and
 * reading list names. Both name readers go through ReadNames, which opens a catalogue, walks its
 * records, closes it and reports failures over the owner window.
 */
#include "lists/ui/ListDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <strings.h>

#include "lists/ListFiles.h"
#include "lists/RecordFields.h"
#include "lists/ui/ListMessageBoxes.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/CBroadcastApp.h"

void ConnectDialogButtons(
    QDialog* dialog, QPushButton* ok, QPushButton* cancel, QToolButton* help, const std::string& helpTopic)
{
    // accept() is virtual, so a dialog's own override runs on this click.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The topic is captured by copy because the caller's string may be gone when help is clicked.
    QObject::connect(help, &QToolButton::clicked, dialog, [helpTopic] { theApp.ShowHelpTopic(helpTopic.c_str()); });
}

void FillSortedComboBox(QComboBox* box, const std::vector<std::string>& names)
{
    std::vector<std::string> sorted = names;
    // Names equal but for case keep their given order: beta, Alpha, alpha becomes Alpha, alpha,
    // beta.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    box->clear();
    for (const std::string& name : sorted)
        box->addItem(Q(name));
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

namespace {

template <class Row, class Open, class Count, class Get>
bool ReadNames(
    QDialog* owner, const char* file, int kind, Open open, Count count, Get get, std::vector<std::string>* names)
{
    int error = 0;
    DBHANDLE table = open((theApp.m_szDatabaseFolder + file).c_str(), &error);
    if (!table) {
        ShowListMessage(owner, "Error opening the database", true);
        return false;
    }
    int rows = 0;
    bool counted = count(table, &rows) == kListDbOk;
    // Record numbers start at 1, so three rows are read as 1, 2 and 3. A record that cannot be
    // read is skipped and does not change the result.
    for (int recno = 1; counted && recno <= rows; ++recno) {
        Row row;
        if (get(table, recno, &row) == kListDbOk)
            names->push_back(FieldText(row.listName));
    }
    if (!counted)
        ShowListMessage(owner, "Error getting the record count from the database.", true);
    // The table is closed even after a failed count; a failed close shows a message but leaves the
    // result alone.
    if (Database_Close(table, kind) != kListDbOk)
        ShowListMessage(owner, "Error closing the database.");
    return counted;
}

} // namespace

bool ReadFaxListNames(QDialog* owner, std::vector<std::string>* names)
{
    return ReadNames<FaxListEntry>(
        owner, kFaxListsFile, kKindFaxLists, FaxListsDatabase_Open, FaxLists_GetRecCount, FaxLists_GetItem, names);
}

bool ReadRemoveListNames(QDialog* owner, std::vector<std::string>* names)
{
    // Binds the extra LISTNAME argument, giving ReadNames the two-argument opener it calls.
    auto open = [](const char* path, int* error) { return RemoveLists_DatabaseOpen(path, error, "LISTNAME"); };
    return ReadNames<RemoveListEntry>(
        owner, kRemoveListsFile, kKindRemoveLists, open, RemoveLists_GetRecCount, RemoveLists_GetItem, names);
}
