#include "lists/ui/ListCommands.h"

#include <string>

#include "lists/ListStore.h"
#include "lists/RecordFields.h"
#include "lists/ui/CDlgCombineLists.h"
#include "lists/ui/CDlgDatabaseFolder.h"
#include "lists/ui/CDlgManageFaxLists.h"
#include "lists/ui/CDlgManageRemoveLists.h"
#include "lists/ui/CDlgSubtractLists.h"
#include "lists/ui/ListMessageBoxes.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"

namespace {

template <class Manager> void RunManager(CMainFrame* frame)
{
    if (theApp.m_bImportRunning)
        return;
    Manager dialog(frame);
    if (dialog.Open())
        dialog.exec();
}

// Combine and subtract need two lists to work on.
template <class Dialog> void RunWithTwoLists(CMainFrame* frame)
{
    if (theApp.m_bImportRunning)
        return;
    ListMessageBoxes messages(frame);
    const int count = ListStore(theApp.m_szDatabaseFolder, messages).CountFaxLists();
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
}
