/*
 * Keeps one pointer to the clock in use, the system clock at first; a clock put in its place is
 * not owned and must outlive its use.
 */
#include "broadcast/BroadcastClock.h"

#include <thread>

namespace {

class SystemClock final : public BroadcastClock {
public:
    std::time_t Now() override { return std::time(nullptr); }
    void Sleep(std::chrono::milliseconds ms) override { std::this_thread::sleep_for(ms); }
};

SystemClock g_systemClock;
BroadcastClock* g_clock = &g_systemClock;

} // namespace

BroadcastClock& Clock()
{
    return *g_clock;
}

void SetClock(BroadcastClock* clock)
{
    g_clock = clock ? clock : &g_systemClock;
}
