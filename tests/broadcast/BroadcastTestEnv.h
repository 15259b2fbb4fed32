#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "ports/TroubleshootingLog.h"
#include "shell/CBroadcastApp.h"

// Time that moves only when the test says so; the engine's pauses move it too.
class VirtualClock final : public BroadcastClock {
public:
    std::atomic<std::time_t> now { 1767225600 }; // 1 January 2026, 00:00 UTC
    std::time_t Now() override { return now; }
    void Sleep(std::chrono::milliseconds) override { }
};

// Records the counts a statistics document receives, by PortTable slot.
class RecordingStatistics final : public PortStatisticsSink {
public:
    std::vector<int> succeeded, failed, slots;
    int portCount = -1;
    void ShowFrame(bool) override { }
    void SetPortSlot(int position, int slot) override
    {
        if (position == 0)
            slots.clear();
        slots.push_back(slot);
    }
    void SetPortCount(int count) override { portCount = count; }
    void CountSucceeded(int slot) override { succeeded.push_back(slot); }
    void CountFailed(int slot) override { failed.push_back(slot); }
    void SetStartTime(std::time_t) override { }
    void SetTotalFaxes(int) override { }
};

// Records what the engine would show in windows.
class RecordingHost final : public BroadcastHost {
public:
    std::vector<std::string> errors;
    std::vector<int> progress;
    bool emailTimerRunning = false;
    bool StopEmailTimer() override { return std::exchange(emailTimerRunning, false); }
    bool RestartEmailTimer() override { return emailTimerRunning = true; }
    PortStatisticsSink* OpenPortStatistics() override { return statistics; }
    PortStatisticsSink* statistics = nullptr;
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowReloadProgress() override { progress.clear(); }
    void SetReloadProgress(int percent) override { progress.push_back(percent); }
    void CloseReloadProgress() override { }
    void SetWaitCursor(bool) override { }
    void PostPortOpenProgress(int) override { }
    bool IsUiThread() override { return QCoreApplication::instance()->thread() == QThread::currentThread(); }
    void ProcessEvents() override
    {
        if (pumpFaxEvents)
            pumpFaxEvents();
        QCoreApplication::processEvents();
    }
    // The main frame's routing of the fax layer's events, when a test has a line.
    std::function<void()> pumpFaxEvents;
};

// Each test gets its own data folder and program ini, the virtual clock and an empty queue.
class BroadcastTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes [section] key = value into the program ini.
    void SetIni(const char* section, const char* key, const std::string& value);
    std::string ReadFile(const std::string& path) const;
    void WriteFile(const std::string& path, const std::string& bytes) const;
    // A queued-to-be broadcast with a folder and n recipients named "Name<i>", numbers "555000<i>".
    CBroadcast* MakeBroadcast(int recipients, std::time_t start);
    // A one-page bilevel docpages.tif in the broadcast's folder, and the page count set.
    void WriteDocumentPage(CBroadcast* b, bool blank = false) const;
    // Black pixels in the first rows of the first page of a received fax.
    static int BlackPixelsInTopRows(const std::string& tiffPath, int rows);

    VirtualClock clock;
    RecordingHost host;
    std::string folder; // the data folder of this test
};
