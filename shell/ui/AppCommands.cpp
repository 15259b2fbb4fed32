/*
 * Binds program-wide menu commands to the main window: a handler either runs a modal dialog held
 * on the stack or opens a help page. Only the first of the four slots in each handler is filled.
 * The lambdas that need the window keep its plain pointer, so it must outlive the handlers
 * registered on it.
 */
#include "shell/ui/AppCommands.h"

#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CDlgAbout.h"
#include "shell/ui/CDlgDateTimeFormat.h"
#include "shell/ui/CDlgFaxConfig.h"
#include "shell/ui/CDlgFaxNumberChars.h"
#include "shell/ui/CDlgGettingStarted.h"
#include "shell/ui/CMainFrame.h"

void RegisterAppCommands(CMainFrame* frame)
{
    using namespace cmd;
    frame->SetCommandHandler(About,
        { [frame] {
             CDlgAbout about(frame);
             about.exec();
         },
            {}, {}, {} });
    frame->SetCommandHandler(GettingStarted,
        { [frame] {
             CDlgGettingStarted dialog(frame);
             dialog.exec();
         },
            {}, {}, {} });
    frame->SetCommandHandler(QuickstartGuide, { [frame] { OpenQuickStartPage(frame); }, {}, {}, {} });
    frame->SetCommandHandler(Help, { [] { theApp.ShowHelpTopic("Introduction.htm"); }, {}, {}, {} });
    frame->SetCommandHandler(DateTimeFormat,
        { [frame] {
             CDlgDateTimeFormat dialog(frame);
             dialog.exec();
         },
            {}, {}, {} });
    frame->SetCommandHandler(FaxConfig,
        { [frame] {
             // The window is passed twice: first as the frame whose e-mail timer the sheet stops
             // and restarts, then as the Qt parent.
             CDlgFaxConfig sheet(frame, frame);
             sheet.exec();
         },
            {}, {}, {} });
    frame->SetCommandHandler(FaxNumberSettings,
        { [frame] {
             // While an import or export is running the command does nothing and gives no message.
             if (theApp.m_bImportRunning || theApp.m_bExportRunning)
                 return;
             CDlgFaxNumberChars dialog(frame);
             dialog.exec();
         },
            {}, {}, {} });
}
