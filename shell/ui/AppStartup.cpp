// The program's start-up, in the order the rest of the program relies on.
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <memory>
#include <system_error>
#include <thread>

#include "broadcast/SchedulerThreads.h"
#include "imaging/DisplayZoom.h"
#include "imaging/ui/ImageHost.h"
#include "outside/faxline/Calyx.h"
#include "outside/faxline/LineSettings.h"
#include "outside/faxline/PortBackend.h"
#include "outside/faxline/modem/ClassOneBackend.h"
#include "shell/CBroadcastApp.h"
#include "shell/InstanceLock.h"
#include "shell/ProgramFolders.h"
#include "shell/SettingsStore.h"
#include "shell/UserNotice.h"
#include "shell/ZoomSteps.h"
#include "shell/ui/CDlgGettingStarted.h"
#include "shell/ui/CDlgSplash.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/EmailLink.h"
#include "shell/ui/FaxPrinterLink.h"
#include "shell/ui/DocumentOpening.h"
#include "shell/ui/FrameHosts.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"

namespace {
// None leaves the switch by its own case, and a value outside the enumeration falls past it too;
// both end as a box without an icon.
QMessageBox::Icon BoxIcon(NoticeIcon icon)
{
    switch (icon) {
    case NoticeIcon::Information:
        return QMessageBox::Information;
    case NoticeIcon::Warning:
        return QMessageBox::Warning;
    case NoticeIcon::Error:
        return QMessageBox::Critical;
    case NoticeIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The normal geometry is set before the window is maximized, so restoring a maximized window has a
// sensible size to go back to.
void PlaceMainWindow(CMainFrame* frame)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const WindowRect place = InitialWindowPlacement(screen.width(), screen.height());
    frame->setGeometry(place.x, place.y, place.width, place.height);
    frame->show();
    if (place.maximized)
        frame->showMaximized();
}

// The line settings and the modem backend are put in place before CalyxInitDriver() runs. A driver
// that fails to start only brings up a message; start-up goes on, and because of the short-circuit
// the notify window is then not set.
void LoadFaxDriver(CMainFrame* frame)
{
    const std::string logFile = ReadIniString("CALYX DEBUG", "ERRLOGFILE", "");
    const int debugWindow = ReadIniInt("CALYX DEBUG", "DEBUGWINDOW", 0);
    // Either setting alone turns debugging on: a window without a log file passes a null name, and
    // a log file without a window passes 0.
    if (!logFile.empty() || debugWindow != 0)
        EnableCalyxDriverDebug(logFile.empty() ? nullptr : logFile.c_str(), debugWindow);
    SetFaxLineSettings(FaxLineSettings { theApp.m_szIniFile, g_szDataFolder, g_szProgramFolder });
    // COM ports mapped to a serial device are class 1 fax modems.
    InstallDeviceBackend(std::make_unique<ClassOneBackend>());
    if (CalyxInitDriver(0) != 0 || CalyxSetNotifyWindow(frame) != 0)
        MessageBox::Show(frame, QStringLiteral("Setting fax driver has failed!"));
}

// The counts are kept in the application object. InitInstance() calls this straight after
// LoadFaxDriver(), so the driver has been initialized, or has failed, by then.
void DetectBoards()
{
    theApp.m_pBrooktroutInfo = GetChannelInfo();
    theApp.m_nGammaLinkChannels = CalyxGammaLinkChannelCount();
    theApp.m_nDialogicBoards = D_GetBoardNum();
    theApp.m_nBicomBoards = BCM_GetBoardNum();
    theApp.m_nCommetrexChannels = C_GetChannelNum();
    theApp.m_nNmsBoards = NMS_GetBoardNum();
    theApp.m_nMaxComPorts = ReadIniInt("Fax", "Maximum Number Of COM Ports", 8);
}

// A file that exists and can be read, a relative name taken from the program folder.
QString ReadableStartupFile(const std::string& name)
{
    if (name.empty())
        return QString();
    QFileInfo file(QString::fromStdString(name));
    // A bare name such as "color broadcast sample.jpg" becomes the program folder, a slash and
    // that name, so the result does not depend on the current directory.
    if (file.isRelative())
        file = QFileInfo(QString::fromStdString(g_szProgramFolder) + QLatin1Char('/') + QString::fromStdString(name));
    return file.isFile() && file.isReadable() ? file.absoluteFilePath() : QString();
}

// Both names are read before the first is tried. The last opened image goes first and the
// configured one second; the first that opens ends the search, and when neither does the program
// starts without a document.
void OpenStartupDocument()
{
    for (const std::string& name : { ReadIniString("StartUp", "Last Opened Image File", ""),
             ReadIniString("StartUp", "Image File", "color broadcast sample.jpg") }) {
        const QString path = ReadableStartupFile(name);
        if (path.isEmpty())
            continue;
        if (OpenDocumentFile(path))
            return;
    }
}
// The scheduler first; when it cannot start the watchdog is not tried.
bool StartWorkerThreads()
{
    // std::thread reports a thread the system cannot create by throwing std::system_error; here
    // that becomes a plain false for InitInstance() to report.
    try {
        theApp.m_schedulerThread = std::thread(SchedulerThreadProc);
        theApp.m_watchdogThread = std::thread(WatchdogThreadProc);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
} // namespace

// When the settings file yields no steps, the display keeps the ones it already has.
void CBroadcastApp::LoadZoomSteps()
{
    if (const std::optional<ZoomSteps> steps = ReadZoomSteps(m_szIniFile))
        display::SetZoomSteps(*steps);
}

void CBroadcastApp::SaveZoomSteps()
{
    WriteZoomSteps(m_szIniFile, display::GetZoomSteps());
}

// Returning false tells the caller not to go on. The order matters: the instance lock comes before
// anything is set up, the program folder is known before the driver and the start-up document use
// it, and the worker threads start only once the window, driver, port table and saved broadcasts
// are in place.
bool CBroadcastApp::InitInstance(int argc, [[maybe_unused]] char** argv)
{
    QApplication::setWindowIcon(ProgramIcon());
    // MainFrame() is asked at each notice instead of being captured, because the handler is
    // installed before the window is created.
    SetUserNoticeHandler([](const std::string& text, NoticeIcon icon) {
        MessageBox::Show(MainFrame(), QString::fromStdString(text), BoxIcon(icon));
    });
    // A second instance ends without a word; a lock that cannot be taken at all ends
    // start-up below with the message of a missing handle.
    if (AcquireInstanceLock(InstanceLockFolder(), &m_hInstanceMutex) == InstanceLockResult::HeldByOther)
        return false;

    SetupDataFolders();

    {
        // The inner block destroys the splash window as soon as it closes, before any later step
        // can fail or show a message.
        CDlgSplash splash;
        splash.exec();
    }

    // The events are created ahead of StartWorkerThreads(), so these pointers are already set when
    // the threads begin.
    m_hStopEvent = std::make_unique<ManualResetEvent>();
    m_hSchedulerDone = std::make_unique<ManualResetEvent>();
    m_hWatchdogDone = std::make_unique<ManualResetEvent>();
    if (m_hInstanceMutex < 0) {
        MessageBox::Show(nullptr, QStringLiteral("Unable to initilaize program!"));
        return false;
    }

    m_nUntitledCount = 1;
    // The port table starts out empty; a null entry means there is no port in that slot, which is
    // how code walking the table tells them apart.
    for (int i = 0; i < kPortTableSize; ++i) {
        m_pPorts[i] = nullptr;
        m_nPortCodes[i] = 0;
        m_bAutoOpened[i] = false;
    }
    // This has to be set before LoadFaxDriver() copies it into the line settings and before
    // relative start-up file names are resolved against it.
    g_szProgramFolder = ProgramDataFolder();
    m_pTroubleshootingDlg = nullptr;
    m_bTroubleshootingVisible = false;
    m_nTroubleshootType = ReadIniInt("Troubleshoot", "Type", 1);
    m_bBrooktroutDebug = false;

    auto* frame = new CMainFrame;
    // Qt deletes the window when it closes, so nothing here owns or frees it.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // The hosts and links are connected before the window is first shown.
    SetImageHost(frame);
    InstallFrameHosts(frame);
    StartEmailLink(frame);
    StartFaxPrinterLink(frame);
    PlaceMainWindow(frame);

    LoadZoomSteps();
    LoadPortSchedule();
    LoadFaxDriver(frame);
    DetectBoards();

    // The saved broadcasts are loaded while no worker thread is running yet, so the reload does
    // not compete with the scheduler.
    ReloadSavedBroadcasts(nullptr);
    if (!StartWorkerThreads()) {
        MessageBox::Show(frame, QStringLiteral("Unable to setup threads for broadcast!"));
        return false;
    }

    // With a group file named on the command line (argv[1]) no other start-up document opens;
    // the group file's pages are the fax printer link's to open.
    if (argc < 2)
        OpenStartupDocument();
    else
        OpenGroupFilePages(argv[1]);

    // A missing entry counts as 1, so the dialog appears until the setting is stored as 0. It is
    // modal, and start-up returns only after it closes.
    if (ReadIniInt("Startup", "Getting Started", 1) != 0) {
        CDlgGettingStarted dialog(frame);
        dialog.exec();
    }
    return true;
}
