// The port waker: every wake-up of a burst arrives, an owner gone meanwhile is skipped, and a
// burst that never pauses is still woken.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "outside/faxline/PortWaker.h"

namespace {

using namespace std::chrono_literals;

// What a port thread waits on. Once it is asleep, a flag set without a notification is seen
// only when the waker wakes it.
struct Sleeper {
    std::mutex mutex;
    std::condition_variable changed;
    bool asleep = false;
    bool due = false;

    // True when a wake-up came within the limit and found the flag set.
    bool Sleep(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex);
        asleep = true;
        while (!due)
            if (changed.wait_until(lock, deadline) == std::cv_status::timeout)
                return false;
        return true;
    }
    bool IsAsleep()
    {
        std::lock_guard lock(mutex);
        return asleep;
    }
    void MarkDue()
    {
        std::lock_guard lock(mutex);
        due = true;
    }
};

void WaitAsleep(const std::shared_ptr<Sleeper>& s)
{
    while (!s->IsAsleep())
        std::this_thread::sleep_for(100us);
}

std::weak_ptr<std::condition_variable> Changed(const std::shared_ptr<Sleeper>& s)
{
    return std::shared_ptr<std::condition_variable>(s, &s->changed);
}

TEST(PortWaker, WakesEveryWaiterOfABurstAndSkipsOwnersGone)
{
    constexpr int kSleepers = 600;
    std::vector<std::shared_ptr<Sleeper>> sleepers;
    std::atomic<int> woken { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < kSleepers; ++i) {
        auto s = std::make_shared<Sleeper>();
        sleepers.push_back(s);
        if (i % 3 != 2)
            threads.emplace_back([s, &woken] { woken += s->Sleep(10s) ? 1 : 0; });
    }
    for (int i = 0; i < kSleepers; ++i)
        if (i % 3 != 2)
            WaitAsleep(sleepers[i]);
    for (int i = 0; i < kSleepers; ++i) {
        sleepers[i]->MarkDue();
        WakeSoon(Changed(sleepers[i]));
        // Every third owner is gone before its wake-up can run.
        if (i % 3 == 2)
            sleepers[i].reset();
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(woken.load(), kSleepers - kSleepers / 3);
}

TEST(PortWaker, ABurstThatNeverPausesIsWokenAllTheSame)
{
    auto first = std::make_shared<Sleeper>();
    std::atomic<bool> woken { false };
    std::thread waiter([&] { woken = first->Sleep(10s); });
    WaitAsleep(first);
    first->MarkDue();
    WakeSoon(Changed(first));

    // Wake-ups keep coming far faster than the waker's quiet time, for well over its longest hold.
    auto other = std::make_shared<Sleeper>();
    const auto end = std::chrono::steady_clock::now() + 2s;
    bool wokenWhileBursting = false;
    while (std::chrono::steady_clock::now() < end && !wokenWhileBursting) {
        WakeSoon(Changed(other));
        std::this_thread::sleep_for(20us);
        wokenWhileBursting = woken;
    }
    waiter.join();
    EXPECT_TRUE(wokenWhileBursting);
}

} // namespace
