#pragma once

#include <chrono>
#include <ctime>

// The engine's source of time. The program uses the system clock; tests and the benchmark
// put in a virtual clock so send intervals, rest times and the watchdog run without waiting.
class BroadcastClock {
public:
    virtual ~BroadcastClock() = default;
    virtual std::time_t Now() = 0;
    // Pauses of the engine itself (the port reopen, the stop command's pump).
    virtual void Sleep(std::chrono::milliseconds ms) = 0;
};

// The clock in use; never null.
BroadcastClock& Clock();
// Replaces the clock (null puts the system clock back). Not while a broadcast runs.
void SetClock(BroadcastClock* clock);
