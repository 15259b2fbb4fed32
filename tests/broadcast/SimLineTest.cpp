/*
 * Runs broadcasts against a simulated fax line, with a virtual clock that TickUntil advances by
 * one second per tick. SetUp writes the line settings before the driver starts; a test then opens
 * ports, calls Start and lets TickUntil alternate scheduler ticks with the handling of their
 * results. TearDown waits for faxes in progress, then resets the ports kept in the global theApp.
 */
#include "tests/broadcast/SimLineTest.h"

#include <chrono>

#include "broadcast/SchedulerThreads.h"
#include "outside/faxline/LineSettings.h"

using namespace std::chrono_literals;

void SimLineTest::ConfigureLines()
{
    SetIni("Simulator", "Lines", "8");
    SetIni("Simulator", "DialSeconds", "0");
    SetIni("Simulator", "SecondsPerPage", "0");
}

void SimLineTest::SetUp()
{
    BroadcastTest::SetUp();
    ConfigureLines();
    SetIni("Fax", "Header", "0"); // the header band needs a GUI application (see HeaderOnLineTest)
    SetIni("Port Scheduling", "WholeWeekdays", "1");
    SetIni("Port Scheduling", "WholeWeekends", "1");
    theApp.LoadPortSchedule();
    SetFaxLineSettings({ theApp.m_szIniFile, folder });
    ASSERT_EQ(CalyxInitDriver(0), 0);
    ASSERT_EQ(CalyxSetNotifyWindow(&events), 0);
    theApp.m_bPortsOpenedBySchedule = true; // the test opens its ports itself
    // The object is cast to TCFaxNormal only for the end-of-send code; events with other codes are
    // ignored.
    host.pumpFaxEvents = [this] {
        events.Pump([](const CalyxEvent& e) {
            if (e.code == CALYX_END_OF_FAX_SEND)
                RouteFaxSendEnd(static_cast<TCFaxNormal*>(e.object));
        });
    };
}

void SimLineTest::TearDown()
{
    AwaitResults();
    BroadcastTest::TearDown();
    KillFaxMessage(&events);
    CalyxReleaseDriver(1);
    // Leftover events go to an empty handler, because the broadcast environment they would be
    // routed to is already torn down.
    events.Pump([](const CalyxEvent&) {});
    for (auto& port : theApp.m_pPorts)
        port = nullptr;
    theApp.m_nOpenPorts = 0;
    theApp.m_bPortsOpenedBySchedule = false;
}

// With n = 2, COM1 goes to slot 0 and COM2 to slot 1. Each call starts again at slot 0 while the
// open count keeps growing, so call it once per test.
void SimLineTest::OpenPorts(int n)
{
    for (int s = 0; s < n; ++s) {
        const std::string name = "COM" + std::to_string(s + 1);
        theApp.m_pPorts[s] = ConnectPortExt(name.c_str(), "", "");
        ASSERT_NE(theApp.m_pPorts[s], nullptr) << name;
        ++theApp.m_nOpenPorts;
    }
}

void SimLineTest::SetOutcome(const char* rule, const std::string& numbers)
{
    SetIni("Simulator", rule, numbers);
}

void SimLineTest::Start(CBroadcast* b)
{
    if (b->m_nDocPages == 0)
        WriteDocumentPage(b);
    // Needs the page counts settled above: 2 document pages and 1 cover page give a total of 3 and
    // a limit of 1800.
    b->m_FaxParam.totalPages = b->m_nDocPages + b->m_nCoverPages;
    b->m_nMaxSendTime = b->m_FaxParam.totalPages * 600;
    b->WriteBroadcastLog();
    b->RefreshPorts();
    b->SaveOriginalLog();
    ASSERT_TRUE(EnqueueBroadcast(b));
    theApp.SaveBroadcastEntry(b);
    MakeFirstQueuedCurrent();
}

void SimLineTest::SettleResults()
{
    // The limit is real time, since the virtual clock stands still during this wait.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        host.ProcessEvents();
        CBroadcast* b = g_pCurrentBroadcast.load();
        // The pointer is read again in each round because a handled result can end the broadcast
        // and leave it null.
        if ((!b || !b->IsBusy()) && events.Pending() == 0)
            return;
        events.WaitForEvent(5ms);
    }
    ADD_FAILURE() << "fax results did not arrive";
}

bool SimLineTest::TickUntil(const std::function<bool()>& done, int maxTicks)
{
    for (int t = 0; t < maxTicks; ++t) {
        // Tested before each tick, so a predicate that already holds costs no tick and leaves the
        // clock alone.
        if (done())
            return true;
        SchedulerTick();
        SettleResults();
        clock.now += 1;
    }
    return done();
}

std::vector<std::string> SimLineTest::LogLines() const
{
    return theApp.m_pTroubleshootLog->Lines();
}

bool SimLineTest::LogHas(const std::string& text) const
{
    for (const std::string& line : LogLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}
