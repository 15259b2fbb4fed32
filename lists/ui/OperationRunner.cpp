/*
 * Runs a list operation on a worker thread while the calling thread pumps events until the worker
 * is done. The small adapter classes wrap the message, progress and prompt interfaces, so that
 * calls made by the worker are carried out on the window thread. Most of them block the worker
 * until the window has answered; bar positions are just posted. The adapters live on the caller's
 * stack, so the worker is joined and posted calls are drained before they go.
 */
#include "lists/ui/OperationRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "lists/DuplicatePass.h"
#include "lists/ui/BarProgress.h"
#include "lists/ui/CDlgNewFaxList.h"
#include "lists/ui/ListMessageBoxes.h"
#include "shell/CBroadcastApp.h"

namespace {

constexpr int kProgressEveryMs = 40;

// Calls work on the thread of the windows and waits for it.
template <class Work> auto OnWindowThread(Work work) -> decltype(work())
{
    // A blocking queued call to the current thread would deadlock, so work already on the window
    // thread runs directly.
    if (QThread::currentThread() == qApp->thread())
        return work();
    // The result needs a default-constructible type; callers with nothing to return yield a dummy
    // 0. Capturing by reference holds because this frame waits until the call has run.
    decltype(work()) result {};
    QMetaObject::invokeMethod(
        qApp, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

class WindowMessages : public ListStoreMessages {
public:
    explicit WindowMessages(QWidget* owner)
        : m_boxes(owner)
    {
    }
    void Warning(const std::string& text) override
    {
        OnWindowThread([&] { return (m_boxes.Warning(text), 0); });
    }
    void Error(const std::string& text) override
    {
        OnWindowThread([&] { return (m_boxes.Error(text), 0); });
    }

private:
    ListMessageBoxes m_boxes;
};

// The bar moves a few times a second, whatever the number of records.
class WindowProgress : public ListProgress {
public:
    explicit WindowProgress(QProgressBar* bar)
        : m_bar(bar)
    {
    }
    void Start(int range) override
    {
        m_sincePosted.start();
        OnWindowThread([&] { return (m_bar.Start(range), 0); });
    }
    void SetPosition(int position) override
    {
        // Positions that come too soon are dropped, not saved up: after a start, one at 15 ms is
        // skipped, one at 45 ms is posted and restarts the clock.
        if (m_sincePosted.elapsed() < kProgressEveryMs)
            return;
        m_sincePosted.restart();
        // Posted without waiting, so the bar does not slow the worker. The lambda holds this
        // object, which must outlive the posted call.
        QMetaObject::invokeMethod(
            qApp, [this, position] { m_bar.SetPosition(position); }, Qt::QueuedConnection);
    }
    void Finish() override
    {
        OnWindowThread([&] { return (m_bar.Finish(), 0); });
    }

private:
    BarProgress m_bar;
    QElapsedTimer m_sincePosted;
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
    WindowMessages messages(owner);
    WindowProgress progress(bar);
    WindowChooser windowChooser(chooser);
    ListStore store(theApp.m_szDatabaseFolder, messages);
    ListOperations operations(store, messages, &progress);
    const AskNewList askNewList = [owner] { return OnWindowThread([owner] { return AskForNewFaxList(owner); }); };

    RefuseClose refuseClose;
    owner->installEventFilter(&refuseClose);
    WaitCursor wait;
    ListRun run;
    std::atomic<bool> finished { false };
    std::thread worker([&] {
        run = work(operations, askNewList, chooser ? &windowChooser : nullptr);
        // Set last, so the loop below cannot end before the result is stored.
        finished = true;
    });
    while (!finished) {
        // Pumping is what lets the worker's blocking calls complete; a plain join here would leave
        // both threads waiting for each other.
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
