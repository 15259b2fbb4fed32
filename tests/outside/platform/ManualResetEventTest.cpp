/*
 * Checks an event that stays set until it is reset: repeated timed waits on one thread see it set,
 * and one set releases four threads blocked in wait.
 */
#include "outside/platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(ManualResetEvent, StaysSignalledUntilReset)
{
    ManualResetEvent e;
    EXPECT_FALSE(e.waitFor(std::chrono::milliseconds(1)));
    e.set();
    EXPECT_TRUE(e.waitFor(std::chrono::milliseconds(0)));
    EXPECT_TRUE(e.waitFor(std::chrono::milliseconds(0))); // not consumed by a wait
    e.reset();
    EXPECT_FALSE(e.isSet());
}

TEST(ManualResetEvent, ReleasesEveryWaiter)
{
    ManualResetEvent e;
    std::atomic<int> woken = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            e.wait();
            ++woken;
        });
    // A thread that gets to wait only after this call still passes, because the event stays set.
    e.set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 4);
}
