/*
 * Lets broadcast and port code reach the main window from whatever thread it runs on. One
 * FrameHosts object is registered as both broadcast host and port table observer, and its calls go
 * through OnUiThread, which waits for the result, except for the posted progress. The window is
 * held by a guarded pointer, so calls after its end do nothing or return false or null.
 */
#include "shell/ui/FrameHosts.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/SchedulerThreads.h"
#include "broadcast/ui/CStatDoc.h"
#include "ports/PortTableHooks.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"

namespace {

class FrameHosts final : public BroadcastHost, public PortTableObserver {
public:
    explicit FrameHosts(CMainFrame* frame)
        : m_frame(frame)
    {
    }

    // A timer is started and stopped on its own thread only; a broadcast may end on the
    // scheduler thread.
    bool StopEmailTimer() override
    {
        bool running = false;
        // Capturing the local by reference works because OnUiThread returns only after the work
        // has run or been dropped.
        OnUiThread([this, &running] {
            running = m_frame && m_frame->IsEmailTimerRunning();
            if (m_frame)
                m_frame->StopEmailTimer();
        });
        return running;
    }
    bool RestartEmailTimer() override
    {
        bool started = false;
        OnUiThread([this, &started] { started = m_frame && m_frame->RestartEmailTimer(); });
        return started;
    }
    PortStatisticsSink* OpenPortStatistics() override
    {
        PortStatisticsSink* doc = nullptr;
        OnUiThread([this, &doc] {
            if (m_frame)
                doc = new CStatDoc(m_frame->MdiArea());
        });
        return doc;
    }
    void ShowError(const std::string& text) override
    {
        // The calling thread waits here until the box is closed.
        OnUiThread([text] { MessageBox::Show(MainFrame(), QString::fromStdString(text), QMessageBox::Critical); });
    }
    void ShowReloadProgress() override
    {
        OnUiThread([this] {
            // The null button text leaves out the cancel button, and the zero duration below
            // removes Qt's usual delay before showing.
            m_progress = new QProgressDialog(QString(), QString(), 0, 100, m_frame);
            m_progress->setWindowTitle(QStringLiteral("Quillon Sendwell"));
            m_progress->setMinimumDuration(0);
            m_progress->show();
        });
    }
    void SetReloadProgress(int percent) override
    {
        OnUiThread([this, percent] {
            if (m_progress)
                m_progress->setValue(percent);
        });
    }
    void CloseReloadProgress() override
    {
        // Deleting the dialog clears the guarded pointer, so a late SetReloadProgress or a second
        // close does nothing.
        OnUiThread([this] { delete m_progress.data(); });
    }
    // Cursors stack up, so each call with true needs one with false.
    void SetWaitCursor(bool on) override
    {
        OnUiThread([on] {
            if (on)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        });
    }
    void PostPortOpenProgress(int step) override
    {
        // Queued without waiting, and it captures the frame instead of this object, so it does not
        // depend on the host still existing when it runs.
        if (m_frame)
            QMetaObject::invokeMethod(
                m_frame, [frame = m_frame, step] { frame->OnPortOpeningProgress(step, 0); }, Qt::QueuedConnection);
    }
    bool IsUiThread() override { return QThread::currentThread() == qApp->thread(); }
    void ProcessEvents() override
    {
        if (IsUiThread())
            QCoreApplication::processEvents();
    }

    // The automatic opening reports each step and goes on only once it was shown.
    void PortOpeningProgress(int step, int value) override
    {
        OnUiThread([this, step, value] {
            if (m_frame)
                m_frame->OnPortOpeningProgress(step, value);
        });
    }
    void RefreshCurrentBroadcastPorts() override
    {
        const CurrentBroadcastRef ref = CurrentBroadcast();
        if (!ref.broadcast)
            return;
        WaitWithMessagePump(*ref.mutex, -1);
        // Messages were handled during the wait, so the broadcast may have changed; the serial
        // tells whether it is still the current one.
        if (IsCurrentBroadcast(ref.serial))
            ref.broadcast->RefreshPorts();
        ref.mutex->unlock();
    }

private:
    // Runs on the user-interface thread, waiting for it when called from another one.
    template <typename F> void OnUiThread(F&& work)
    {
        // A blocking call to one's own thread would deadlock, hence the direct call. For the same
        // reason a worker must not hold a lock that the window's thread awaits without pumping
        // messages.
        if (IsUiThread())
            work();
        else if (m_frame)
            QMetaObject::invokeMethod(m_frame, std::forward<F>(work), Qt::BlockingQueuedConnection);
    }

    QPointer<CMainFrame> m_frame;
    QPointer<QProgressDialog> m_progress;
};

FrameHosts* g_hosts = nullptr;

} // namespace

void InstallFrameHosts(CMainFrame* frame)
{
    // A repeated install replaces the former host.
    RemoveFrameHosts();
    g_hosts = new FrameHosts(frame);
    SetBroadcastHost(g_hosts);
    SetPortTableObserver(g_hosts);
}

void RemoveFrameHosts()
{
    if (!g_hosts)
        return;
    // Both registrations are cleared before the delete, so neither keeps a dangling pointer. On
    // closing, the main window has by then joined the scheduler and watchdog threads while pumping
    // events, which lets their blocking calls finish.
    SetBroadcastHost(nullptr);
    SetPortTableObserver(nullptr);
    delete g_hosts;
    g_hosts = nullptr;
}
