/*
 * Connects the main window's broadcast menu commands to the setup dialog, the application object
 * and the ini settings. RegisterBroadcastCommands hands the frame a handler for each command id
 * together with the test that says when it is enabled. The three ways to start a broadcast differ
 * in how they find the document and then meet in RunBroadcastSetup, which returns when the modal
 * dialog has closed. Cover-only mode travels to that dialog through a flag in theApp rather than
 * as an argument.
 */
#include "broadcast/ui/BroadcastCommands.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

#include <utility>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/DialString.h"
#include "broadcast/PhoneBookTest.h"
#include "broadcast/ui/BroadcastViewCommands.h"
#include "broadcast/ui/CDlgBroadcastSetup.h"
#include "broadcast/ui/CDlgFaxHeader.h"
#include "imaging/CAnnotation.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/ImageDocuments.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/DocumentOpening.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ShellOpen.h"

namespace {

// A stored name whose file has gone or cannot be read counts as no choice, so the command then
// offers the file dialog instead of clearing the setting.
bool DefaultCoverPageChosen()
{
    const QString file = QString::fromStdString(ReadIniString("Fax", "Cover Page file", ""));
    return !file.isEmpty() && QFileInfo(file).isReadable();
}

bool BroadcastCurrent()
{
    return g_pCurrentBroadcast.load() != nullptr;
}

void OnSendBroadcast(CMainFrame* frame)
{
    if (theApp.m_bImportRunning)
        return;
    CImgDoc* doc = ActiveImageDocument();
    if (!doc) {
        theApp.OnFileOpen();
        doc = ActiveImageDocument();
        // Still no document when the operator cancelled the open dialog or the opening failed, so
        // there is nothing to set up.
        if (!doc)
            return;
    } else if (doc->m_pAnnotation->GetObjectCount() != 0) {
        // This only warns: the setup dialog opens afterwards with the document as it is.
        MessageBox::Show(frame,
            "There are annotation objects in this document. If you want to broadcast this document including "
            "annotations please burn annotation objects first.",
            QMessageBox::Warning);
    }
    RunBroadcastSetup(frame, doc);
}

void OnCoverPageOnly(CMainFrame* frame)
{
    if (theApp.m_bImportRunning)
        return;
    // The flag must stay set for the whole life of the dialog, which reads it when it fills its
    // widgets, when it enables Send and when it gathers its input. Clearing it afterwards keeps
    // the next ordinary broadcast from being treated as cover only.
    theApp.m_bCoverOnly = true;
    RunBroadcastSetup(frame, nullptr);
    theApp.m_bCoverOnly = false;
}

void OnBroadcastTextFile(CMainFrame* frame)
{
    if (theApp.m_bImportRunning)
        return;
    FileDialog::Request request;
    request.filters = "Text files (*.txt)";
    request.mustExist = true;
    const auto answer = FileDialog::Run(frame, request);
    if (!answer)
        return;
    CImgDoc* doc = OpenDocumentFile(answer->path);
    if (!doc)
        return;
    // Opening the file can leave its window maximised; this gives the active one its normal size
    // before the setup dialog appears.
    if (QMdiSubWindow* active = frame->MdiArea()->activeSubWindow())
        active->showNormal();
    // With no port open the text file just stays open as a document and no setup dialog follows.
    if (theApp.m_nOpenPorts > 0)
        RunBroadcastSetup(frame, doc);
}

void OnDefaultCoverPage(CMainFrame* frame)
{
    // The command works as a toggle: with a usable default it removes the setting, otherwise it
    // asks for a file and stores its path. Cancelling the dialog leaves the setting untouched.
    if (DefaultCoverPageChosen()) {
        ini::DeleteKey(theApp.m_szIniFile, "Fax", "Cover Page file");
        return;
    }
    FileDialog::Request request;
    request.filters = "Cover Page files (*.cpg);;Tiff files (*.tif *.tiff)";
    request.initialFolder = QString::fromStdString(g_szProgramFolder);
    request.fileName = "*.cpg";
    request.mustExist = true;
    if (const auto answer = FileDialog::Run(frame, request))
        WriteIniString("Fax", "Cover Page file", answer->path.toStdString());
}

} // namespace

void CBroadcastApp::OpenWebPage(const char* address)
{
    ShowQuickStartFailure(MainFrame(), OpenWithShell(QUrl(QString::fromUtf8(address))));
}

void RunBroadcastSetup(CMainFrame* frame, CImgDoc* doc)
{
    CDlgBroadcastSetup dialog(frame, doc);
    // The result of exec is not needed, because the dialog queues the broadcast itself when it is
    // accepted.
    dialog.exec();
}

void RegisterBroadcastCommands(CMainFrame* frame)
{
    // The calling card joins the number only in the dial string handed to the fax line.
    g_personalisation.dialString = DialStringFor;
    // Hooks are plain function pointers set here, so this registration has to run before the
    // engine needs them.
    g_personalisation.writeWrongNumbers = WriteWrongNumbers;

    using namespace cmd;
    const auto always = [] { return true; };
    frame->SetCommandHandler(SendBroadcast, { [frame] { OnSendBroadcast(frame); }, always, {}, {} });
    frame->SetCommandHandler(CoverPageOnly, { [frame] { OnCoverPageOnly(frame); }, always, {}, {} });
    frame->SetCommandHandler(BroadcastTextFile, { [frame] { OnBroadcastTextFile(frame); }, always, {}, {} });
    // DefaultCoverPageChosen is passed along as the command's state, so what the menu shows
    // follows the same test that picks between clearing and choosing.
    frame->SetCommandHandler(
        DefaultCoverPage, { [frame] { OnDefaultCoverPage(frame); }, always, DefaultCoverPageChosen, {} });
    frame->SetCommandHandler(StopBroadcast, { [] { theApp.OnStopBroadcast(); }, BroadcastCurrent, {}, {} });
    frame->SetCommandHandler(ResendLast,
        { [] { theApp.OnResendLastBroadcast(); }, [] { return theApp.IsResendLastBroadcastEnabled(); }, {}, {} });
    frame->SetCommandHandler(ResumeLast,
        { [] { theApp.OnResumeLastBroadcast(); }, [] { return theApp.IsResumeLastBroadcastEnabled(); }, {}, {} });
    // Disabled while a broadcast is current, so the header dialog is not opened from here during
    // one.
    frame->SetCommandHandler(FaxHeader,
        { [frame] {
             CDlgFaxHeader dialog(frame);
             dialog.exec();
         },
            [] { return !BroadcastCurrent(); }, {}, {} });
    // The pages' addresses are settings of their own.
    for (auto [id, key] : { std::pair { OnlineForum, "Online Forum" }, std::pair { OnlineHelp, "Online Help" },
             std::pair { OnlineTutorial, "Online Tutorial" } })
        frame->SetCommandHandler(
            id, { [key] { theApp.OpenWebPage(ReadIniString("Web Pages", key, "").c_str()); }, always, {}, {} });
    // The viewing commands are registered in a function of their own on the same frame.
    RegisterBroadcastViewCommands(frame);
}
