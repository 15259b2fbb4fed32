#include "outside/faxline/PortWaker.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A burst is over once no wake-up was added for this long. Handing out one fax takes
// microseconds; a line takes seconds to dial, so the delay is never felt.
constexpr auto kQuietTime = 200us;
// And a burst that never pauses is woken after this long all the same.
constexpr auto kLongestHold = 50ms;
// While a burst runs a few ports are woken per step (a step lasts some tens of microseconds
// with the timer's slack): lines that share a resource (the simulated far end's outbox folder)
// start their work early, and they are too few to take the caller's processor.
constexpr auto kBurstStep = 20us;
constexpr size_t kPortsPerStep = 6;

class Waker {
public:
    Waker()
        : m_thread([this] { Run(); })
    {
        m_thread.detach();
    }

    void Add(std::weak_ptr<std::condition_variable> changed)
    {
        bool idle;
        {
            std::lock_guard lock(m_mutex);
            idle = m_waiting.empty();
            m_waiting.push_back(std::move(changed));
        }
        if (idle)
            m_added.notify_one();
    }

private:
    static void Wake(const std::weak_ptr<std::condition_variable>& changed)
    {
        if (const auto cv = changed.lock())
            cv->notify_all();
    }

    void Run()
    {
        // Two lists taking turns keep their room, so adding a wake-up allocates nothing.
        std::vector<std::weak_ptr<std::condition_variable>> burst;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_added.wait(lock, [this] { return !m_waiting.empty(); });
            const auto due = Clock::now() + kLongestHold;
            auto lastAdded = Clock::now();
            size_t seen = 0;
            size_t woken = 0; // the first ones of the list
            for (;;) {
                const auto now = Clock::now();
                if (m_waiting.size() != seen) {
                    seen = m_waiting.size();
                    lastAdded = now;
                }
                if (now - lastAdded >= kQuietTime || now >= due)
                    break;
                for (size_t n = 0; n < kPortsPerStep && woken < m_waiting.size(); ++n) {
                    const auto next = m_waiting[woken++];
                    lock.unlock();
                    Wake(next);
                    lock.lock();
                }
                m_added.wait_for(lock, kBurstStep);
            }
            burst.swap(m_waiting);
            lock.unlock();
            for (size_t i = woken; i < burst.size(); ++i)
                Wake(burst[i]);
            burst.clear();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<std::weak_ptr<std::condition_variable>> m_waiting;
    std::thread m_thread;
};

} // namespace

void WakeSoon(std::weak_ptr<std::condition_variable> changed)
{
    // Never freed: its thread runs until the program ends.
    static Waker* const waker = new Waker;
    waker->Add(std::move(changed));
}
