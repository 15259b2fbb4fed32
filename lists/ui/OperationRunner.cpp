#include "lists/ui/OperationRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "lists/DuplicatePass.h"
#include "lists/ListStoreMessages.h"
#include "lists/ui/CDlgNewFaxList.h"
#include "lists/ui/WidgetFeedback.h"
#include "shell/CBroadcastApp.h"

namespace {

constexpr int kProgressEveryMs = 40;

// Calls work on the thread of the windows and waits for it.
template <class Work> auto OnWindowThread(Work work) -> decltype(work())
{
    if (QThread::currentThread() == qApp->thread())
        return work();
    decltype(work()) result {};
    QMetaObject::invokeMethod(
        qApp, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

// The run's notices and progress on the window, shown on the window's thread; the bar moves
// a few times a second, whatever the number of records.
class WindowFeedback : public ListWorkFeedback {
public:
    WindowFeedback(QWidget* owner, QProgressBar* bar)
        : m_window(owner, bar)
    {
    }
    void Notice(const std::string& text, NoticeIcon icon) override
    {
        OnWindowThread([&] { return (m_window.Notice(text, icon), 0); });
    }
    void ProgressStart(int range, int step) override
    {
        m_sincePosted.start();
        m_pendingSteps = 0;
        OnWindowThread([&] { return (m_window.ProgressStart(range, step), 0); });
    }
    void ProgressStep() override
    {
        ++m_pendingSteps;
        if (m_sincePosted.elapsed() < kProgressEveryMs)
            return;
        m_sincePosted.restart();
        QMetaObject::invokeMethod(
            qApp,
            [this, steps = std::exchange(m_pendingSteps, 0)] {
                for (int i = 0; i < steps; ++i)
                    m_window.ProgressStep();
            },
            Qt::QueuedConnection);
    }
    void ProgressEnd() override
    {
        OnWindowThread([&] { return (m_window.ProgressEnd(), 0); });
    }
    void WaitCursor(bool) override { } // the whole run is under the wait cursor

private:
    WidgetFeedback m_window;
    QElapsedTimer m_sincePosted;
    int m_pendingSteps = 0;
};

class WindowChooser : public DuplicateChooser {
public:
    explicit WindowChooser(DuplicateChooser* chooser)
        : m_chooser(chooser)
    {
    }
    DuplicateAnswer Choose(const DuplicateShown& upper, const DuplicateShown& lower) override
    {
        return OnWindowThread([&] { return m_chooser->Choose(upper, lower); });
    }

private:
    DuplicateChooser* m_chooser;
};

// Keeps the owner open while the run uses its tables.
class RefuseClose : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

ListRun RunListOperation(QWidget* owner, QProgressBar* bar, DuplicateChooser* chooser, const ListOperationWork& work)
{
    WindowFeedback feedback(owner, bar);
    FeedbackStoreMessages messages(feedback);
    WindowChooser windowChooser(chooser);
    ListStore store(theApp.m_szDatabaseFolder, messages);
    ListOperations operations(store, feedback);
    const AskNewList askNewList = [owner] { return OnWindowThread([owner] { return AskForNewFaxList(owner); }); };

    RefuseClose refuseClose;
    owner->installEventFilter(&refuseClose);
    WidgetFeedback cursor(owner, nullptr);
    BusyCursor wait(cursor);
    ListRun run;
    std::atomic<bool> finished { false };
    std::thread worker([&] {
        run = work(operations, askNewList, chooser ? &windowChooser : nullptr);
        finished = true;
    });
    while (!finished) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    // The last moves of the bar refer to the run's objects: they are handled before those go.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    owner->removeEventFilter(&refuseClose);
    return run;
}
