#pragma once

#include <cstdint>
#include <memory>

#include "broadcast/CBroadcast.h"

class TCFaxNormal;

// The scheduler thread: one tick a second until the application's stop event, then it
// signals the scheduler-done event. The watchdog: a pass at once and then every five minutes.
void SchedulerThreadProc();
void WatchdogThreadProc();

// One tick of the scheduler and one watchdog pass, for the threads and for tests that drive
// time themselves.
void SchedulerTick();
void WatchdogPass();

// The result of a fax (END OF FAX SEND), on the user-interface thread: handed to the current
// broadcast's result handler when one of its recipients owns the fax; ignored otherwise.
void RouteFaxSendEnd(TCFaxNormal* fax);

// Waits for the lock or the event. On the user-interface thread it waits in 10 ms slices and
// dispatches the pending messages between them, with no time limit; on any other thread it is
// a plain wait with the time limit (negative: none). True when taken or signalled.
bool WaitWithMessagePump(BroadcastMutex& mutex, int milliseconds);
bool WaitWithMessagePump(ManualResetEvent& event, int milliseconds);

// Rewrites the current broadcast's broadcast.log now when results are recorded beside it
// that the file does not show yet, so that a reader of the file sees every result so far.
void FlushCurrentBroadcastLog();

// While there is a current broadcast with a fax in progress: sleep 100 ms, dispatch messages.
void PumpWhileBroadcastBusy();

// Used by the end of a broadcast inside a tick: the tick lets go of the finished broadcast's
// lock and holds the next broadcast's (already taken) until its end.
void HandOverTickMutex(const std::shared_ptr<BroadcastMutex>& finished, const std::shared_ptr<BroadcastMutex>& next);
