#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "ports/PortTableHooks.h"
#include "ports/TroubleshootingLog.h"
#include "shell/CBroadcastApp.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"

// The application object's port members reset, the program ini and the layer pointed at this
// test's own files, a troubleshooting log at the given level, a fixed clock and an observer
// that records what the port table reports.
class PortsFixture : public PortTableObserver {
public:
    PortsFixture(const std::string& simulatorLines, const std::string& otherSections, int level = 1);
    ~PortsFixture() override;

    void PortOpeningProgress(int step, int value) override { progress.emplace_back(step, value); }
    void RefreshCurrentBroadcastPorts() override { ++refreshes; }

    // Pumps the layer's events into CBroadcastApp::LogFaxEvent, as the main frame does.
    void PumpIntoLog(std::chrono::milliseconds time);

    std::vector<std::string> Lines() const { return log->Lines(); }

    FaxlineFixture line;
    std::shared_ptr<TroubleshootingLog> log = std::make_shared<TroubleshootingLog>();
    std::vector<std::pair<int, int>> progress;
    int refreshes = 0;

    static std::time_t now; // what the port clock says
};

// A time of the test's time zone (UTC): year, month, day, hour, minute.
std::time_t At(int year, int month, int day, int hour, int minute);

void ResetPortTable();
