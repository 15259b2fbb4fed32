/*
 * Puts the global application object into a known state for a port test and takes it back out
 * afterwards. The fixture empties the port table, points the settings at the test's own ini, and
 * installs a log, a clock and itself as observer; the destructor unhooks these before it empties
 * the table again.
 */
#include "tests/ports/PortsTestSupport.h"

#include "outside/faxline/Calyx.h"

// Static because the clock lambda captures nothing; a test can change it to move the time.
std::time_t PortsFixture::now = 0;

std::time_t At(int year, int month, int day, int hour, int minute)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // timegm() reads the fields as UTC, whatever the machine's time zone.
    return ::timegm(&t);
}

void ResetPortTable()
{
    std::lock_guard lock(theApp.m_PortTableLock);
    for (int s = 0; s < kPortTableSize; ++s) {
        theApp.m_pPorts[s] = nullptr;
        theApp.m_nPortCodes[s] = 0;
        theApp.m_bAutoOpened[s] = false;
        theApp.m_bTestSessionStarted[s] = false;
        theApp.m_bTestAbortSent[s] = false;
    }
    theApp.m_nOpenPorts = 0;
    theApp.m_bTestRunning = false;
    theApp.m_hTestProgressWnd = nullptr;
}

PortsFixture::PortsFixture(const std::string& simulatorLines, const std::string& otherSections, int level)
    : line(simulatorLines, otherSections)
{
    ResetPortTable();
    theApp.m_szIniFile = line.iniFile;
    theApp.m_nMaxComPorts = 8;
    theApp.m_nTroubleshootType = level;
    theApp.m_pTroubleshootLog = log;
    now = At(2026, 12, 21, 12, 0); // a Monday
    SetPortClock([] { return now; });
    SetPortTableObserver(this);
}

PortsFixture::~PortsFixture()
{
    SetPortTableObserver(nullptr);
    SetPortClock(nullptr);
    theApp.m_pTroubleshootLog.reset();
    ResetPortTable();
}

void PortsFixture::PumpIntoLog(std::chrono::milliseconds time)
{
    line.onEvent = [](const CalyxEvent& e) { theApp.LogFaxEvent(e.code, e.object); };
    line.PumpFor(time);
    // Later pumping must not reach the log.
    line.onEvent = nullptr;
}
