/*
 * Connects the main window's list commands to their dialogs. Each command is a small callable that
 * captures the frame; the Run templates hold the checks shared by dialogs of one sort and create
 * the dialog on the stack for a single modal run. They test m_bImportRunning when the command
 * starts and return silently if an import is under way.
 */
#include "lists/ui/ListCommands.h"

#include <string>

#include "lists/ListFiles.h"
#include "lists/ListStore.h"
#include "lists/RecordFields.h"
#include "lists/ui/CDlgCombineLists.h"
#include "lists/ui/CDlgDatabaseFolder.h"
#include "lists/ui/CDlgExportList.h"
#include "lists/ui/CDlgManageFaxLists.h"
#include "lists/ui/CDlgManageRemoveLists.h"
#include "lists/ui/CDlgSubtractLists.h"
#include "lists/ui/ListMessageBoxes.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"

namespace {

// Rows of the catalogue (0 when it cannot be read).
int CatalogueRows(ContactListKind kind)
{
    const bool fax = kind == ContactListKind::FaxList;
    const std::string path = theApp.m_szDatabaseFolder + (fax ? kFaxListsFile : kRemoveListsFile);
    int error = 0, count = 0;
    DBHANDLE catalogue = fax ? FaxListsDatabase_Open(path.c_str(), &error)
                             : RemoveLists_DatabaseOpen(path.c_str(), &error, "LISTNAME");
    // With no handle there is nothing to close, so this is the one early way out.
    if (!catalogue)
        return 0;
    // A failed count becomes 0 and falls through, so that the table is closed in this case too.
    if ((fax ? FaxLists_GetRecCount(catalogue, &count) : RemoveLists_GetRecCount(catalogue, &count)) != kListDbOk)
        count = 0;
    Database_Close(catalogue, fax ? kKindFaxLists : kKindRemoveLists);
    return count;
}

template <typename Dialog> void RunExport(CMainFrame* frame, ContactListKind kind)
{
    if (theApp.m_bImportRunning)
        return;
    // Stops before the dialog is built. Zero rows can mean an empty catalogue or one that could
    // not be opened or counted.
    if (CatalogueRows(kind) == 0) {
        MessageBox::Show(frame,
            kind == ContactListKind::FaxList
                ? QStringLiteral("There should be at least 1 list in the Fax Lists database.")
                : QStringLiteral("There should be at least 1 list in the Remove Lists database."),
            QMessageBox::Warning);
        return;
    }
    // Raised after the checks, so that no early return can leave it set, and lowered when the
    // modal run is over.
    theApp.m_bExportRunning = true;
    Dialog dialog(frame);
    dialog.exec();
    theApp.m_bExportRunning = false;
}

template <class Manager> void RunManager(CMainFrame* frame)
{
    if (theApp.m_bImportRunning)
        return;
    Manager dialog(frame);
    // Open() has to succeed before the window is shown; on failure the dialog is destroyed without
    // having run.
    if (dialog.Open())
        dialog.exec();
}

// Combine and subtract need two lists to work on.
template <class Dialog> void RunWithTwoLists(CMainFrame* frame)
{
    if (theApp.m_bImportRunning)
        return;
    ListMessageBoxes messages(frame);
    // The store is a temporary that lives for this one count. It takes messages by name, so that
    // object is declared first and outlives it.
    const int count = ListStore(theApp.m_szDatabaseFolder, messages).CountFaxLists();
    // Counts 0 and 1 stop here with the number put in the message; 2 is the smallest count that
    // goes on.
    if (count < 2) {
        ShowListMessage(frame,
            WithName("The Number of Fax Lists: %s.\nThere should be at least 2 lists in the Fax Lists database.",
                std::to_string(count)));
        return;
    }
    Dialog dialog(frame);
    dialog.exec();
}

} // namespace

void RegisterListCommands(CMainFrame* frame)
{
    using namespace cmd;
    // Passed as the second callable of every command below; it returns true whether or not an
    // import runs, which leaves that test to the Run templates.
    const auto always = [] { return true; };
    frame->SetCommandHandler(ManageFaxLists, { [frame] { RunManager<CDlgManageFaxLists>(frame); }, always, {}, {} });
    frame->SetCommandHandler(
        ManageRemoveLists, { [frame] { RunManager<CDlgManageRemoveLists>(frame); }, always, {}, {} });
    frame->SetCommandHandler(CombineLists, { [frame] { RunWithTwoLists<CDlgCombineLists>(frame); }, always, {}, {} });
    frame->SetCommandHandler(SubtractLists, { [frame] { RunWithTwoLists<CDlgSubtractLists>(frame); }, always, {}, {} });
    frame->SetCommandHandler(DatabaseFolder,
        { [frame] {
             CDlgDatabaseFolder dialog(frame);
             dialog.exec();
         },
            always, {}, {} });
    frame->SetCommandHandler(
        ExportFaxList, { [frame] { RunExport<CDlgExportFaxList>(frame, ContactListKind::FaxList); }, always, {}, {} });
    frame->SetCommandHandler(ExportRemoveList,
        { [frame] { RunExport<CDlgExportRemoveList>(frame, ContactListKind::RemoveList); }, always, {}, {} });
}
