/*
 * Starts the two list exports from the main window. RunExport refuses while an import runs, checks
 * that the catalogue has at least one row, and raises m_bExportRunning around the modal dialog.
 * The catalogue is opened just to be counted and is closed again before the dialog starts.
 */
#include "lists/ui/ExportCommands.h"

#include "lists/ListFiles.h"
#include "lists/ui/CDlgExportList.h"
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
    if (!catalogue)
        return 0;
    // A failed count is turned into 0 instead of returning early, so the table is still closed
    // below.
    if ((fax ? FaxLists_GetRecCount(catalogue, &count) : RemoveLists_GetRecCount(catalogue, &count)) != kListDbOk)
        count = 0;
    Database_Close(catalogue, fax ? kKindFaxLists : kKindRemoveLists);
    return count;
}

template <typename Dialog> void RunExport(CMainFrame* frame, ContactListKind kind)
{
    if (theApp.m_bImportRunning)
        return;
    // A catalogue that cannot be opened also gives 0 and leads to the same message as an empty
    // one.
    if (CatalogueRows(kind) == 0) {
        MessageBox::Show(frame,
            kind == ContactListKind::FaxList
                ? QStringLiteral("There should be at least 1 list in the Fax Lists database.")
                : QStringLiteral("There should be at least 1 list in the Remove Lists database."),
            QMessageBox::Warning);
        return;
    }
    // exec() returns when the dialog has closed, so the flag covers its whole run.
    theApp.m_bExportRunning = true;
    Dialog dialog(frame);
    dialog.exec();
    theApp.m_bExportRunning = false;
}

} // namespace

void RegisterListExportCommands(CMainFrame* frame)
{
    frame->SetCommandHandler(
        cmd::ExportFaxList, { [frame] { RunExport<CDlgExportFaxList>(frame, ContactListKind::FaxList); }, {}, {}, {} });
    frame->SetCommandHandler(cmd::ExportRemoveList,
        { [frame] { RunExport<CDlgExportRemoveList>(frame, ContactListKind::RemoveList); }, {}, {}, {} });
}
