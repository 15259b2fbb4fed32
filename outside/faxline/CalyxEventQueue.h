#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "outside/faxline/Calyx.h"

// A notify target that keeps the events in arrival order until a thread of the caller's
// choice takes them: tests, and programs without an event loop.
class CalyxEventQueue : public CalyxNotifyTarget {
public:
    void OnCalyxEvent(CalyxEvent event) override;

    // Hands every waiting event to the handler, in order, on the calling thread; each event
    // (and the object it keeps alive) is dropped after its handler returned. Returns the count.
    int Pump(const std::function<void(const CalyxEvent&)>& handler);

    // Waits until an event is waiting or the time is up; true when one is.
    bool WaitForEvent(std::chrono::milliseconds timeout);

    // Pumps until the predicate, tested after each event, holds or the time is up.
    bool PumpUntil(const std::function<void(const CalyxEvent&)>& handler, const std::function<bool()>& done,
        std::chrono::milliseconds timeout);

    size_t Pending() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<CalyxEvent> m_events;
};
