#pragma once

#include <ctime>
#include <string>

// The port statistics document of one broadcast, as the engine reports to it. Ports are
// named by their PortTable slot.
class PortStatisticsSink {
public:
    virtual ~PortStatisticsSink() = default;
    virtual void ShowFrame(bool visible) = 0;
    virtual void SetPortSlot(int listPosition, int slot) = 0;
    virtual void SetPortCount(int count) = 0;
    virtual void CountSucceeded(int slot) = 0;
    virtual void CountFailed(int slot) = 0;
    virtual void SetStartTime(std::time_t start) = 0;
    virtual void SetTotalFaxes(int count) = 0;
};

// What the engine needs of the windows: the main frame's e-mail timer, the statistics
// document, message boxes, the reload progress window, the wait cursor and the message
// pump of the user-interface thread. The shell puts in its widget implementation; without
// one the engine runs headless (no timer, no statistics, message boxes go to stderr).
// The end of a broadcast runs on the scheduler thread: the e-mail timer restart, its message
// box and the statistics calls may come from there, and the implementation re-posts them to
// the user-interface thread.
class BroadcastHost {
public:
    virtual ~BroadcastHost() = default;

    // Stops the e-mail poll timer; true when it was running.
    virtual bool StopEmailTimer() = 0;
    // Starts it again; false when it could not be set up.
    virtual bool RestartEmailTimer() = 0;

    // Opens a new statistics document for a broadcast; null when there is none.
    virtual PortStatisticsSink* OpenPortStatistics() = 0;

    // A message box with the error icon.
    virtual void ShowError(const std::string& text) = 0;

    // The reload progress window (one bar, 0 to 100).
    virtual void ShowReloadProgress() = 0;
    virtual void SetReloadProgress(int percent) = 0;
    virtual void CloseReloadProgress() = 0;

    virtual void SetWaitCursor(bool on) = 0;

    // WM_APP+100 posted to the main frame with the port-opening step.
    virtual void PostPortOpenProgress(int step) = 0;

    // True on the thread that owns the main frame.
    virtual bool IsUiThread() = 0;
    // Dispatches every pending message of the user-interface thread.
    virtual void ProcessEvents() = 0;
};

// The host in use; never null (a headless one until the shell sets its own).
BroadcastHost& Host();
void SetBroadcastHost(BroadcastHost* host);
