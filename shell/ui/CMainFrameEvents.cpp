// The main window's fax events and its closing order.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <chrono>
#include <thread>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/SchedulerThreads.h"
#include "ports/ui/CDlgTroubleshooting.h"
#include "shell/CBroadcastApp.h"
#include "shell/InstanceLock.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FaxPrinterLink.h"
#include "shell/ui/FrameHosts.h"
#include "shell/ui/MessageBox.h"

void CMainFrame::OnCalyxEvent(CalyxEvent event)
{
    // The event keeps its object alive until it was handled on this window's thread.
    QMetaObject::invokeMethod(
        this, [this, event] { OnCalyxMessage(event.code, event.object); }, Qt::QueuedConnection);
}

int CMainFrame::OnCalyxMessage(int code, void* object)
{
    theApp.LogFaxEvent(code, object);
    switch (code) {
    case CALYX_END_OF_FAX_SEND: {
        m_bNoDialtone = false;
        auto* fax = static_cast<TCFaxNormal*>(object);
        if (fax) {
            TSSessionParameters session;
            fax->GetSessionParam(&session);
            m_bNoDialtone = session.terminationStatus == TS_NO_DIALTONE;
        }
        RouteFaxSendEnd(fax);
        break;
    }
    case CALYX_NO_DIALTONE: {
        auto* port = static_cast<TCCommPure*>(object);
        if (port && m_bNoDialtone && ReadIniInt("Methods_Settings", "Close_Port_When_No_Dialtone", 0) != 0)
            ClosePortForNoDialtone(port);
        break;
    }
    case CALYX_FAX_MANAGER_WINDOW:
        theApp.m_bFaxManagerVisible = reinterpret_cast<intptr_t>(object) != 0;
        break;
    default:
        break;
    }
    return 0;
}

// Runs under the current broadcast's lock (taken with the message pump running), as the
// scheduler reads the port table while it dispatches; the port table's lock comes after it.
void CMainFrame::ClosePortForNoDialtone(TCCommPure* port)
{
    const CurrentBroadcastRef ref = CurrentBroadcast();
    if (ref.broadcast)
        WaitWithMessagePump(*ref.mutex, -1);
    bool closed = false;
    {
        std::lock_guard lock(theApp.m_PortTableLock);
        const int slot = theApp.FindPortSlot(port);
        if (slot >= 0) {
            if (ReadIniInt("Methods_Settings", "Show_MSG_When_No_Dialtone", 1) != 0 && m_pNoDialtoneDlg) {
                TSPortStatus status;
                ::GetPortStatus(port, &status);
                m_pNoDialtoneDlg->SetMessageText(
                    QStringLiteral("Quillon Sendwell has detected that there is no dialtone on %1 and has closed %1..")
                        .arg(QString::fromUtf8(status.portName)));
                m_pNoDialtoneDlg->ShowFor(s_noDialtoneNoticeMs);
            }
            // The slot is freed whole, its automatic mark included, so that a later automatic
            // opening does not count the port as still open.
            port->DisconnectPort();
            --theApp.m_nOpenPorts;
            theApp.m_nPortCodes[slot] = 0;
            theApp.m_pPorts[slot] = nullptr;
            theApp.m_bAutoOpened[slot] = false;
            closed = true;
        }
    }
    if (ref.broadcast) {
        if (closed && IsCurrentBroadcast(ref.serial))
            ref.broadcast->RefreshPorts();
        ref.mutex->unlock();
    }
    if (closed)
        m_bNoDialtone = false;
}

// Documents are asked to close first: once the threads are stopped the program always
// ends, so a cancelled save never leaves it running without its scheduler.
bool CMainFrame::CloseAllDocuments()
{
    m_mdiArea->closeAllSubWindows();
    // A window that only hides when closed (port statistics) never holds the program open.
    const QList<QMdiSubWindow*> left = m_mdiArea->subWindowList();
    return std::all_of(left.begin(), left.end(), [](QMdiSubWindow* w) { return w->property("hidesOnClose").toBool(); });
}

// Waits for the threads that were started, in 10 ms slices with the messages dispatched
// between them (the scheduler may be sending its progress to this window meanwhile).
void CMainFrame::WaitForWorkerThreads()
{
    struct Worker {
        std::thread* thread;
        ManualResetEvent* done;
    } workers[] = { { &theApp.m_schedulerThread, theApp.m_hSchedulerDone.get() },
        { &theApp.m_watchdogThread, theApp.m_hWatchdogDone.get() } };
    for (Worker& worker : workers) {
        if (!worker.thread->joinable())
            continue;
        while (worker.done && !worker.done->waitFor(std::chrono::milliseconds(10)))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        worker.thread->join();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Waits below pump events, so a second close may arrive while the first one runs.
    if (theApp.m_bClosing) {
        event->setAccepted(m_bShutDown);
        return;
    }
    // The import's worker writes the lists: it is stopped after its line, and the window
    // closes once the import has ended.
    if (theApp.m_bImportRunning) {
        if (MessageBox::Show(this, QStringLiteral("An import is still in progress.\nDo you want to stop it and exit the application?"),
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes) {
            theApp.m_bCloseAfterImport = true;
            if (theApp.m_pImportStop)
                *theApp.m_pImportStop = true;
        }
        event->ignore();
        return;
    }
    if (g_pCurrentBroadcast.load()
        && MessageBox::Show(this,
               QStringLiteral("Broadcasting is still in progress.\nAre you sure you want to exit the "
                              "application?"),
               QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    if (!CloseAllDocuments()) {
        event->ignore();
        return;
    }
    theApp.m_bClosing = true;
    theApp.OnStopBroadcast();
    if (theApp.m_hStopEvent)
        theApp.m_hStopEvent->set();
    WaitForWorkerThreads();
    theApp.m_hStopEvent.reset();
    theApp.m_hSchedulerDone.reset();
    theApp.m_hWatchdogDone.reset();
    m_emailTimer.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    OnDestroy();
    m_bShutDown = true;
    event->accept();
    Q_EMIT ShutDownFinished();
}

void CMainFrame::OnDestroy()
{
    StoreWindowPlacement(m_rcWindow);
    delete theApp.m_pTroubleshootingDlg;
    theApp.m_pTroubleshootingDlg = nullptr;
    FreeQueuedBroadcasts();
    CalyxReleaseDriver(1);
    KillFaxMessage(this);
    // The lock goes last: a second instance must not open ports this one still holds.
    StopFaxPrinterLink();
    RemoveFrameHosts();
    ReleaseInstanceLock(&theApp.m_hInstanceMutex);
}
