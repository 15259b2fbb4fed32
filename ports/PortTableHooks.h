#pragma once

#include <ctime>

// What the port table needs of the rest of the program, put in by the shell and the
// broadcast engine; without an observer nothing is reported and no port list is rebuilt.
class PortTableObserver {
public:
    virtual ~PortTableObserver() = default;
    // The port-opening progress (WM_APP+100 to the main frame), handled before it returns.
    virtual void PortOpeningProgress(int step, int value) = 0;
    // Rebuilds the current broadcast's port list under its mutex (waiting with the message
    // pump on the user-interface thread); nothing when no broadcast is current.
    virtual void RefreshCurrentBroadcastPorts() = 0;
};

void SetPortTableObserver(PortTableObserver* observer);
PortTableObserver* GetPortTableObserver();

// The time the port time window and the log lines use; tests put in their own.
using PortClock = std::time_t (*)();
void SetPortClock(PortClock clock); // null: the system clock
std::time_t PortClockNow();
