/*
 * Holds the program-wide observer and clock in atomics, so threads can read and replace them
 * without a lock.
 */
#include "ports/PortTableHooks.h"

#include <atomic>

namespace {
std::atomic<PortTableObserver*> g_observer { nullptr };
std::atomic<PortClock> g_clock { nullptr };
} // namespace

void SetPortTableObserver(PortTableObserver* observer)
{
    g_observer = observer;
}
PortTableObserver* GetPortTableObserver()
{
    return g_observer;
}

void SetPortClock(PortClock clock)
{
    g_clock = clock;
}

std::time_t PortClockNow()
{
    // Loaded once, so the null test and the call see the same clock even if SetPortClock runs in
    // between.
    const PortClock clock = g_clock;
    return clock ? clock() : std::time(nullptr);
}
