#include "outside/faxline/PortWaker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class Waker {
public:
    Waker()
        : m_thread([this] { Run(); })
    {
        m_thread.detach();
    }

    void Add(std::function<void()> wake)
    {
        bool idle;
        {
            std::lock_guard lock(m_mutex);
            idle = m_waiting.empty();
            m_waiting.push_back(std::move(wake));
        }
        // A batch costs one wake-up of this thread: it takes the wake-ups added meanwhile too.
        if (idle)
            m_added.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_added.wait(lock, [this] { return !m_waiting.empty(); });
            while (!m_waiting.empty()) {
                const std::function<void()> wake = std::move(m_waiting.front());
                lock.unlock();
                wake();
                lock.lock();
                m_waiting.pop_front();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<std::function<void()>> m_waiting; // the front one runs while it stays listed
    std::thread m_thread;
};

} // namespace

void WakeSoon(std::function<void()> wake)
{
    // Never freed: its thread runs until the program ends.
    static Waker* const waker = new Waker;
    waker->Add(std::move(wake));
}
