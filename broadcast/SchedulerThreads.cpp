#include "broadcast/SchedulerThreads.h"

#include <chrono>
#include <thread>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastQueue.h"
#include "shell/CBroadcastApp.h"

namespace {

using namespace std::chrono_literals;

// The lock the scheduler's tick holds on this thread, null outside a tick.
thread_local std::shared_ptr<BroadcastMutex>* t_tickMutex = nullptr;

} // namespace

void HandOverTickMutex(const std::shared_ptr<BroadcastMutex>& finished, const std::shared_ptr<BroadcastMutex>& next)
{
    if (t_tickMutex && *t_tickMutex == finished) {
        *t_tickMutex = next;
        finished->unlock();
    } else if (next) {
        // Not inside a tick: nobody holds on to the next broadcast for the rest of a tick.
        next->unlock();
    }
}

void SchedulerTick()
{
    const CurrentBroadcastRef ref = CurrentBroadcast();
    std::shared_ptr<BroadcastMutex> held = ref.mutex;
    if (held)
        held->lock();
    t_tickMutex = &held;
    // Only this thread ends a broadcast, so the one seen above is still the current one.
    CBroadcast* b = held && IsCurrentBroadcast(ref.serial) ? ref.broadcast : nullptr;

    const bool window = theApp.IsInPortTimeWindow() != 0;
    if (window && !theApp.m_bPortsOpenedBySchedule) {
        Host().PostPortOpenProgress(theApp.OpenAutoPorts() ? 1 : 5);
        if (b)
            b->RefreshPorts();
        theApp.m_bPortsOpenedBySchedule = true;
    }
    if (b) {
        const std::time_t now = Clock().Now();
        if (b->m_tEnd != -1 && b->m_tEnd <= now) {
            b->SpendAllAttempts();
            b->m_bEnd = 1;
            b->Dispatch(nullptr);
        } else if (b->m_tStart <= now && window) {
            b->Dispatch(nullptr);
        }
    }
    // After a finish the tick holds the next broadcast's lock (or none).
    CBroadcast* current = g_pCurrentBroadcast.load();
    if (current && current->m_hMutex != held)
        current = nullptr;
    if (current)
        current->FlushBroadcastLogIfDue();
    if (!window && theApp.m_bPortsOpenedBySchedule && (!current || !current->IsBusy())) {
        theApp.CloseAutoOpenedPorts();
        if (current)
            current->RefreshPorts();
        theApp.m_bPortsOpenedBySchedule = false;
    }
    t_tickMutex = nullptr;
    if (held)
        held->unlock();
}

void SchedulerThreadProc()
{
    do
        SchedulerTick();
    while (!theApp.m_hStopEvent->waitFor(1000ms));
    theApp.m_hSchedulerDone->set();
}

void WatchdogPass()
{
    const CurrentBroadcastRef ref = CurrentBroadcast();
    if (!ref.broadcast)
        return;
    // Taken here (and again inside) so the broadcast cannot end between the check and the pass.
    std::lock_guard hold(*ref.mutex);
    if (IsCurrentBroadcast(ref.serial))
        ref.broadcast->AbortOverdueFaxes();
}

void WatchdogThreadProc()
{
    do
        WatchdogPass();
    while (!theApp.m_hStopEvent->waitFor(300000ms));
    theApp.m_hWatchdogDone->set();
}

bool WaitWithMessagePump(BroadcastMutex& mutex, int milliseconds)
{
    if (Host().IsUiThread()) {
        while (!mutex.try_lock()) {
            Host().ProcessEvents();
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    if (milliseconds < 0) {
        mutex.lock();
        return true;
    }
    return mutex.try_lock_for(std::chrono::milliseconds(milliseconds));
}

bool WaitWithMessagePump(ManualResetEvent& event, int milliseconds)
{
    if (Host().IsUiThread()) {
        while (!event.waitFor(10ms))
            Host().ProcessEvents();
        return true;
    }
    if (milliseconds < 0) {
        event.wait();
        return true;
    }
    return event.waitFor(std::chrono::milliseconds(milliseconds));
}

void PumpWhileBroadcastBusy()
{
    for (CBroadcast* b = g_pCurrentBroadcast.load(); b && b->IsBusy(); b = g_pCurrentBroadcast.load()) {
        std::this_thread::sleep_for(100ms);
        Host().ProcessEvents();
    }
}

void RouteFaxSendEnd(TCFaxNormal* fax)
{
    const CurrentBroadcastRef ref = CurrentBroadcast();
    if (!ref.broadcast)
        return;
    WaitWithMessagePump(*ref.mutex, -1);
    if (IsCurrentBroadcast(ref.serial)) {
        const int i = ref.broadcast->FindRecipientByFax(fax);
        if (i >= 0)
            ref.broadcast->OnFaxFinished(i);
    }
    ref.mutex->unlock();
}

void FlushCurrentBroadcastLog()
{
    const CurrentBroadcastRef ref = CurrentBroadcast();
    if (!ref.broadcast)
        return;
    WaitWithMessagePump(*ref.mutex, -1);
    if (IsCurrentBroadcast(ref.serial))
        ref.broadcast->FlushBroadcastLog();
    ref.mutex->unlock();
}

void CBroadcastApp::OnStopBroadcast()
{
    const CurrentBroadcastRef ref = CurrentBroadcast();
    if (!ref.broadcast)
        return;
    Host().SetWaitCursor(true);
    WaitWithMessagePump(*ref.mutex, -1);
    if (IsCurrentBroadcast(ref.serial)) {
        CBroadcast* b = ref.broadcast;
        b->m_bEnd = 1;
        b->AbortAllPorts();
        // The results of the aborted faxes are handled inside this pump (the lock is ours already).
        PumpWhileBroadcastBusy();
        b->m_tEnd = Clock().Now();
        b->FlushBroadcastLog();
    }
    ref.mutex->unlock();
    // The scheduler's next tick ends the broadcast; its done event outlives it.
    WaitWithMessagePump(*ref.done, -1);
    Host().SetWaitCursor(false);
}
