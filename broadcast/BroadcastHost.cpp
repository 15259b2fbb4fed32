/*
 * Holds the single pointer through which the engine reaches the user interface, and the windowless
 * host it points to until another one is set. SetBroadcastHost does not take ownership, so the
 * host passed in must live as long as Host() may return it.
 */
#include "broadcast/BroadcastHost.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

// Runs the engine with no window: the Qt event loop of the main thread stands for the
// main frame's message loop.
class HeadlessHost final : public BroadcastHost {
public:
    bool StopEmailTimer() override { return false; }
    bool RestartEmailTimer() override { return true; }
    PortStatisticsSink* OpenPortStatistics() override { return nullptr; }
    void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowReloadProgress() override { }
    void SetReloadProgress(int) override { }
    void CloseReloadProgress() override { }
    void SetWaitCursor(bool) override { }
    void PostPortOpenProgress(int) override { }
    bool IsUiThread() override
    {
        const QCoreApplication* app = QCoreApplication::instance();
        return app && QThread::currentThread() == app->thread();
    }
    void ProcessEvents() override
    {
        // On another thread, or before a QCoreApplication exists, the call does nothing: events
        // are dispatched on the thread of the application object.
        if (IsUiThread())
            QCoreApplication::processEvents();
    }
};

HeadlessHost g_headless;
BroadcastHost* g_host = &g_headless;

} // namespace

BroadcastHost& Host()
{
    return *g_host;
}

void SetBroadcastHost(BroadcastHost* host)
{
    g_host = host ? host : &g_headless;
}
