/*
 * Separates the threads that raise events from the thread that handles them. OnCalyxEvent appends
 * under the mutex and wakes the waiters; the pumping calls take events from the front and release
 * the mutex before running the handler. A slow handler therefore holds up no posting thread, and
 * it may queue further events itself. With several consumers, an event seen by WaitForEvent can be
 * gone before the same thread gets to take it.
 */
#include "outside/faxline/CalyxEventQueue.h"

void CalyxEventQueue::OnCalyxEvent(CalyxEvent event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    m_arrived.notify_all();
}

int CalyxEventQueue::Pump(const std::function<void(const CalyxEvent&)>& handler)
{
    int count = 0;
    for (;;) {
        CalyxEvent event;
        {
            std::lock_guard lock(m_mutex);
            if (m_events.empty())
                return count;
            event = std::move(m_events.front());
            m_events.pop_front();
        }
        handler(event);
        ++count;
    }
}

bool CalyxEventQueue::WaitForEvent(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, timeout, [this] { return !m_events.empty(); });
}

bool CalyxEventQueue::PumpUntil(const std::function<void(const CalyxEvent&)>& handler,
    const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // One fixed deadline covers the whole call, so events that leave the predicate false do not
    // restart the time-out.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (!WaitForEvent(left))
            return done();
        for (;;) {
            CalyxEvent event;
            {
                std::lock_guard lock(m_mutex);
                if (m_events.empty())
                    break;
                event = std::move(m_events.front());
                m_events.pop_front();
            }
            handler(event);
            if (done())
                return true;
        }
    }
    return true;
}

size_t CalyxEventQueue::Pending() const
{
    std::lock_guard lock(m_mutex);
    return m_events.size();
}
