/*
 * Binds the port menu's command ids to actions on the frame. Each handler starts with the action
 * and then an optional enable rule, which is a callable, so the answer is worked out whenever it
 * is asked for. Dialogs are built afresh for each command and run modally. The handlers keep the
 * bare frame pointer, so the frame must outlive them.
 */
#include "ports/ui/PortCommands.h"

#include "ports/ui/CDlgAbortFax.h"
#include "ports/ui/CDlgBoardChannels.h"
#include "ports/ui/CDlgClosePort.h"
#include "ports/ui/CDlgEnablePort.h"
#include "ports/ui/CDlgPortScheduling.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"

void RegisterPortCommands(CMainFrame* frame)
{
    using namespace cmd;
    frame->SetCommandHandler(
        OpenComPort, { [] { theApp.OnOpenComPort(); }, [] { return theApp.IsOpenComPortEnabled(); }, {}, {} });
    // No board exists on this system, so these stay disabled in the program.
    struct BoardCommand {
        int id;
        BoardKind kind;
        bool (CBroadcastApp::*enabled)();
    };
    // The kind and the member pointer are copied into the lambdas, because the loop variable is
    // gone by the time a command runs. A further board needs only another row here.
    for (const BoardCommand board :
        { BoardCommand { OpenBrooktrout, BoardKind::Brooktrout, &CBroadcastApp::IsOpenBrooktroutEnabled },
            BoardCommand { OpenGammaLink, BoardKind::GammaLink, &CBroadcastApp::IsOpenGammaLinkEnabled },
            BoardCommand { OpenDialogic, BoardKind::Dialogic, &CBroadcastApp::IsOpenDialogicEnabled },
            BoardCommand { OpenNms, BoardKind::Nms, &CBroadcastApp::IsOpenNmsEnabled } })
        frame->SetCommandHandler(board.id,
            { [frame, kind = board.kind] {
                 CDlgBoardChannels dialog(kind, frame);
                 dialog.exec();
             },
                [enabled = board.enabled] { return (theApp.*enabled)(); }, {}, {} });
    // Close, Abort, Disable and Port scheduling follow the main window's own rules.
    frame->SetCommandHandler(ClosePort,
        { [frame] {
             CDlgClosePort dialog(frame);
             // Ports are closed only on acceptance, and the chosen slots are read while the dialog
             // still exists.
             if (dialog.exec() == QDialog::Accepted)
                 ClosePortsInTable(frame, dialog.ChosenSlots());
         },
            {}, {}, {} });
    frame->SetCommandHandler(AbortFax,
        { [frame] {
             CDlgAbortFax dialog(frame);
             dialog.exec();
         },
            {}, {}, {} });
    frame->SetCommandHandler(DisablePort,
        { [frame] {
             CDlgEnablePort dialog(frame);
             dialog.exec();
         },
            {}, {}, {} });
    frame->SetCommandHandler(PortScheduling, { [frame] { RunPortScheduling(frame); }, {}, {}, {} });
}
