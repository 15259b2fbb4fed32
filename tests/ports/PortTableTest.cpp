// The port table: automatic ports and their list, the opening and closing with their log
// lines, the capabilities given at the open, the time window and the menu rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/PortBackend.h"
#include "outside/faxline/PortProbe.h"
#include "outside/platform/IniFile.h"
#include "tests/ports/PortsTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

// Takes the waiting out of the simulated ports; each test adds its own Lines value to it where
// needed.
constexpr const char* kFast = "DialSeconds=0\nSecondsPerPage=0\n";

TEST(AutoPorts, OpenLogsEachPortAndClosesThemAgain)
{
    // The simulator has one line, so COM1 exists and COM5 does not.
    PortsFixture env(std::string("Lines=1\n") + kFast,
        "[Fax]\nNumber Of Auto Ports=2\n[Auto Ports]\nPORTNAME0=COM1\nPORTNAME1=COM5\n");
    EXPECT_EQ(theApp.CountAutoComPorts(), 1); // COM5 does not exist
    // Every port that exists opened: the result is 1.
    EXPECT_EQ(theApp.OpenAutoPorts(), 1);
    EXPECT_EQ(env.Lines(),
        (std::vector<std::string> {
            "12:00:00  COM1: Port opened.",
            "12:00:00  COM5: The specified port is used by another application or doesn't exist.",
        }));
    // After the first two steps, every listed port gives a 3 and then a 4 with its index, so COM5
    // reports both although it never opens.
    const std::vector<std::pair<int, int>> steps = { { 0, 0 }, { 2, 1 }, { 3, 0 }, { 4, 0 }, { 3, 1 }, { 4, 1 } };
    EXPECT_EQ(env.progress, steps);
    ASSERT_NE(theApp.m_pPorts[0], nullptr);
    // For a COM port the code is its number.
    EXPECT_EQ(theApp.m_nPortCodes[0], 1);
    EXPECT_TRUE(theApp.m_bAutoOpened[0]);
    EXPECT_EQ(theApp.m_nOpenPorts, 1);
    // Kept so that the layer can still be asked about the port once the slot has been cleared.
    TCCommPure* port = theApp.m_pPorts[0];

    // Drops the opening lines, so the comparison below sees only what closing logs.
    env.log->Clear();
    theApp.CloseAutoOpenedPorts();
    EXPECT_EQ(env.Lines(), std::vector<std::string> { "12:00:00  COM1: Port closed." });
    EXPECT_EQ(theApp.m_pPorts[0], nullptr);
    EXPECT_EQ(theApp.m_nPortCodes[0], 1); // the code stays
    EXPECT_EQ(theApp.m_nOpenPorts, 0);
    EXPECT_EQ(IsPortOpen(port), 0);
}

TEST(AutoPorts, OnlyAutomaticallyOpenedPortsAreClosed)
{
    PortsFixture env(std::string("Lines=2\n") + kFast, "[Fax]\nNumber Of Auto Ports=1\n[Auto Ports]\nPORTNAME0=COM2\n");
    // Put into the table without its automatic mark, as a port the user opened would be. The slot,
    // the code and the count are set together because the table rules read all three.
    TCCommPure* manual = ConnectPortExt("COM1", nullptr, nullptr);
    theApp.m_pPorts[0] = manual;
    theApp.m_nPortCodes[0] = 1;
    theApp.m_nOpenPorts = 1;
    EXPECT_EQ(theApp.OpenAutoPorts(), 1);
    ASSERT_NE(theApp.m_pPorts[1], nullptr); // the next free slot
    EXPECT_EQ(theApp.m_nPortCodes[1], 2);
    // Only slot 1 carries the mark, so the manual port keeps its slot, stays open in the layer and
    // remains in the count.
    theApp.CloseAutoOpenedPorts();
    EXPECT_EQ(theApp.m_pPorts[0], manual);
    EXPECT_EQ(theApp.m_pPorts[1], nullptr);
    EXPECT_EQ(theApp.m_nOpenPorts, 1);
    EXPECT_EQ(IsPortOpen(manual), 1);
}

TEST(AutoPorts, DialToneCheckDecidesTheOpen)
{
    struct Case {
        const char* what;
        const char* simulator;
        int check;
        std::string line;
        bool opened;
    };
    // The first and last cases use the same simulated line and differ only in the check setting,
    // which shows that the missing tone matters only while the check is on.
    const std::vector<Case> cases = {
        { "no dial tone", "NoDialtonePorts=COM1\n", 1, "12:00:00  COM1: Unable to open port.", false },
        { "no modem", "NoModemPorts=COM1\n", 1, "12:00:00  COM1: No Dialtone Detected.", false },
        { "check off", "NoDialtonePorts=COM1\n", 0, "12:00:00  COM1: Port opened.", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case gives it its own ini and simulator settings.
        PortsFixture env(std::string("Lines=1\n") + kFast + c.simulator,
            "[Fax]\nNumber Of Auto Ports=1\n[Auto Ports]\nPORTNAME0=COM1\n[Methods_Settings]\nCheck_Dialtone="
                + std::to_string(c.check) + "\n");
        // COM1 exists here, so its failure turns the result to 0, unlike a listed port that does
        // not exist.
        EXPECT_EQ(theApp.OpenAutoPorts(), c.opened ? 1 : 0);
        ASSERT_FALSE(env.Lines().empty());
        // Only the first line is compared, so the test does not depend on what may be logged after
        // it.
        EXPECT_EQ(env.Lines().front(), c.line);
        EXPECT_EQ(theApp.m_pPorts[0] != nullptr, c.opened);
        EXPECT_EQ(theApp.m_nOpenPorts, c.opened ? 1 : 0);
    }
}

TEST(AutoPorts, NoneListedOpensNothingAndReportsNoProgress)
{
    // PORTNAME0 is there, but the count of 0 decides: the names are not looked at beyond it.
    // Having nothing to open still counts as success.
    PortsFixture env("Lines=2\n", "[Fax]\nNumber Of Auto Ports=0\n[Auto Ports]\nPORTNAME0=COM1\n");
    EXPECT_EQ(theApp.OpenAutoPorts(), 1);
    EXPECT_TRUE(env.progress.empty());
    EXPECT_TRUE(env.Lines().empty());
    EXPECT_EQ(theApp.m_nOpenPorts, 0);
}

TEST(AutoPorts, OddSettingsDoNotOpenAnything)
{
    // A negative count is taken as 0, so COM1 is not treated as automatic either, although its key
    // exists.
    PortsFixture env("Lines=2\n", "[Fax]\nNumber Of Auto Ports=-3\n[Auto Ports]\nPORTNAME0=COM1\n");
    EXPECT_EQ(theApp.OpenAutoPorts(), 1);
    EXPECT_EQ(theApp.m_nAutoPorts, 0);
    EXPECT_EQ(theApp.IsAutoPort("COM1"), 0);
}

TEST(AutoPorts, BoardNamesWithoutTheirBoardLogCardNotFound)
{
    // One name for each kind of board. The start of the name picks the board, and BChannel1 must
    // go to Brooktrout although it contains the GammaLink form "Channel1".
    PortsFixture env("Lines=1\n",
        "[Fax]\nNumber Of Auto Ports=6\n[Auto Ports]\nPORTNAME0=dxxxB1C1\nPORTNAME1=BChannel1\n"
        "PORTNAME2=Channel2\nPORTNAME3=NMS_B0CH1\nPORTNAME4=BCM_MB1\nPORTNAME5=Cmtrx2\n");
    // A missing board makes the result 0, whereas a missing COM port is passed over.
    EXPECT_EQ(theApp.OpenAutoPorts(), 0);
    // Each name gives two lines, first the missing card and then the channel, and one failure does
    // not stop the names after it.
    const std::vector<std::string> expected = {
        "12:00:00  No Dialogic card found.",
        "12:00:00  dxxxB1C1: Unable to open channel.",
        "12:00:00  No Brooktrout card found.",
        "12:00:00  BChannel1: Unable to open channel.",
        "12:00:00  No GammaLink card found.",
        "12:00:00  Channel2: Unable to open channel.",
        "12:00:00  No NMS card found.",
        "12:00:00  NMS_B0CH1: Unable to open channel.",
        "12:00:00  No Bicom card found.",
        "12:00:00  BCM_MB1: Unable to open channel.",
        "12:00:00  No Commetrex card found.",
        "12:00:00  Cmtrx2: Unable to open channel.",
    };
    EXPECT_EQ(env.Lines(), expected);
}

TEST(AutoPorts, AModemThisUserMayNotOpenSaysWhichGroupToJoin)
{
    // The slave side of a pseudo-terminal serves as the modem device. The master stays open until
    // the end of the test because the slave's path goes away with it.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // Copied into a string at once, since ptsname returns a buffer that a later call may
    // overwrite.
    const std::string pty = ::ptsname(master);
    PortsFixture env(
        "", "[Fax]\nNumber Of Auto Ports=1\n[Auto Ports]\nPORTNAME0=COM1\n[Port Devices]\nCOM1=" + pty + "\n");
    // Returns the log as text because under root it runs in a child process, whose changes to env
    // the parent cannot see.
    auto openLines = [&env] {
        theApp.OpenAutoPorts();
        std::string lines;
        for (const std::string& line : env.Lines())
            lines += line + "\n";
        return lines;
    };
    std::string lines;
    std::string user = "nobody";
    // Root passes permission checks whatever the mode, so the refusal can only be seen by running
    // the open as another user.
    if (::geteuid() == 0) {
        const struct group* dialout = ::getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        // The device's group is the one the message tells the user to join, so it is set to a
        // known name before the exact text is compared.
        ASSERT_EQ(::chown(pty.c_str(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(pty.c_str(), 0600), 0);
        ASSERT_EQ(::chmod(TestTempRoot().c_str(), 0755), 0); // the child reads the test's ini
        const auto seen = RunAsUser(65534, 65534, openLines);
        ASSERT_TRUE(seen);
        lines = *seen;
        EXPECT_EQ(lines,
            "12:00:00  COM1: No permission to open " + pty
                + ": add the user nobody to the group \"dialout\" (sudo adduser nobody dialout), then log in "
                  "again.\n");
    } else {
        // Mode 0 shuts out even the owner, so an ordinary user needs no second account. The
        // expected text is built by the same helper because the user and the group depend on the
        // machine.
        ASSERT_EQ(::chmod(pty.c_str(), 0), 0);
        lines = openLines();
        EXPECT_EQ(lines, "12:00:00  COM1: " + NoPermissionText(pty) + "\n");
    }
    // A refused permission must not be reported as a busy or missing port, which would send the
    // user after the wrong cause.
    EXPECT_EQ(lines.find("used by another application"), std::string::npos);
    ::close(master);
}

TEST(AutoPortList, AddAndRemoveKeepTheKeysInOrder)
{
    PortsFixture env(
        "", "[Fax]\nNumber Of Auto Ports=3\n[Auto Ports]\nPORTNAME0=COM1\nPORTNAME1=COM2\nPORTNAME2=COM3\n");
    // Port names are compared without regard to case.
    EXPECT_EQ(theApp.IsAutoPort("com2"), 1);
    EXPECT_EQ(theApp.IsAutoPort("COM4"), 0);
    // Removing the middle entry moves COM3 from PORTNAME2 down to PORTNAME1, deletes the last key
    // and lowers the count to 2. The keys have to stay without gaps from 0, since they are read by
    // index up to the count.
    theApp.SetAutoPort("COM2", 0);
    const std::string& ini = env.line.iniFile;
    EXPECT_EQ(ini::ReadValue(ini, "Auto Ports", "PORTNAME0"), "COM1");
    EXPECT_EQ(ini::ReadValue(ini, "Auto Ports", "PORTNAME1"), "COM3");
    EXPECT_EQ(ini::ReadValue(ini, "Auto Ports", "PORTNAME2"), std::nullopt);
    EXPECT_EQ(ini::ReadInt(ini, "Fax", "Number Of Auto Ports", -1), 2);

    theApp.SetAutoPort("COM1", 1); // already automatic: nothing
    EXPECT_EQ(ini::ReadInt(ini, "Fax", "Number Of Auto Ports", -1), 2);
    // With two ports listed, the new one goes to index 2, the end of the list, and the count
    // becomes 3.
    theApp.SetAutoPort("COM7", 1);
    EXPECT_EQ(ini::ReadValue(ini, "Auto Ports", "PORTNAME2"), "COM7");
    EXPECT_EQ(ini::ReadInt(ini, "Fax", "Number Of Auto Ports", -1), 3);
    theApp.SetAutoPort("COM9", 0); // not automatic: nothing
    EXPECT_EQ(ini::ReadInt(ini, "Fax", "Number Of Auto Ports", -1), 3);
    // Nothing has to move down for the last entry; its key is deleted and the count drops.
    theApp.SetAutoPort("COM7", 0); // the last one
    EXPECT_EQ(ini::ReadValue(ini, "Auto Ports", "PORTNAME2"), std::nullopt);
    EXPECT_EQ(ini::ReadInt(ini, "Fax", "Number Of Auto Ports", -1), 2);
}

// A serial back end that records what the port was given.
class RecordingLine : public FaxLine {
public:
    // Writes into an object owned by the test, because the line itself belongs to the port and
    // cannot be reached from outside. The object must outlive the line.
    explicit RecordingLine(LineOptions* seen)
        : m_seen(seen)
    {
    }
    int SetUp(const LineOptions&) override { return TS_SENT; }
    // Copies the options at the moment of sending, so the test sees what really reached the device
    // side and not just what was asked for at the open.
    CallResult Send(const SendDocument& document, const LineOptions& options, CallControl& control) override
    {
        *m_seen = options;
        control.Dialing();
        return { TS_SENT, TS_SENT, static_cast<int>(document.pages.size()) };
    }
    std::string DeviceText() const override { return "pts"; }

private:
    LineOptions* m_seen;
};

// Reports a dial tone and a passed modem test for every device, so an open cannot fail here and
// only the options matter. Each line it opens gets the same pointer, so the last send wins.
class RecordingBackend : public PortBackend {
public:
    explicit RecordingBackend(LineOptions* seen)
        : m_seen(seen)
    {
    }
    int DetectDialTone(const PortTarget&) override { return 1; }
    int FaxModemTest(const PortTarget&, PortTestInfo*) override { return 0; }
    std::unique_ptr<FaxLine> Open(const PortTarget&, int* error) override
    {
        *error = 0;
        return std::make_unique<RecordingLine>(m_seen);
    }

private:
    LineOptions* m_seen;
};

TEST(PortCapabilities, EveryOpenGivesTheSettingsOfTheIni)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    // Outlives the back end that holds its address: the back end is taken out again at the end of
    // the test, before this goes out of scope.
    LineOptions seen;
    InstallDeviceBackend(std::make_unique<RecordingBackend>(&seen));
    struct Case {
        const char* what;
        std::string fax;
        int speed;
        bool ecm;
    };
    // A missing or out-of-range speed falls back to 14. ECM is on when its key is missing, and
    // both 1 and 5 turn it off.
    const std::vector<Case> cases = {
        { "defaults", "", 14, true },
        // The stored value is the speed code the configuration sheet wrote (1 = 2400 bit/s).
        { "code 3", "MaxBaud=3\n", 3, true },
        { "code 1", "MaxBaud=1\n", 1, true },
        { "out of range", "MaxBaud=20\nEnable ECM Send=5\n", 14, false },
        { "ECM off", "Enable ECM Send=1\n", 14, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's own keys are inserted ahead of the Auto Ports heading, so that they still
        // fall into the Fax section.
        PortsFixture env("",
            "[Port Devices]\nCOM3=" + device + "\n[Fax]\nNumber Of Auto Ports=1\nPulse=1\nSpeaker Mode=2\n"
                + "Speaker Volume=1\nIdentification String=ACME FAX\nIniFile=models.ini\nFaxName=Fax1\n" + c.fax
                + "[Auto Ports]\nPORTNAME0=COM3\n");
        // The ini names the model file without a folder, so the data folder has to point at the
        // test's folder before the port is opened.
        g_szDataFolder = env.line.folder;
        // The unnamed stream is closed at the end of the statement, so the file is complete when
        // the open reads it.
        std::ofstream(g_szDataFolder + "/models.ini") << "[Fax1]\nReset String=AT&F\n";
        ASSERT_EQ(theApp.OpenAutoPorts(), 1);
        ASSERT_NE(theApp.m_pPorts[0], nullptr);
        TSFaxParam param;
        // A fax without pages is enough: the job is only there to make the line's Send run and
        // record its options.
        param.totalPages = 0;
        TCFaxNormal* fax = CreateSendFax('N', &param);
        // The event's object is the port when the code is CALYX_TERMINATE, which is why it can be
        // cast and passed on.
        env.line.onEvent = [](const CalyxEvent& e) {
            if (e.code == CALYX_TERMINATE)
                CalyxAbortFax(static_cast<TCCommPure*>(e.object));
        };
        ASSERT_EQ(CalyxSendFax(theApp.m_pPorts[0], fax, 0), 0);
        // The recorded options are read only after the fax has ended, because they are filled in
        // while the job runs.
        ASSERT_TRUE(env.line.PumpUntilEnd(fax));
        EXPECT_EQ(seen.maxSpeedCode, c.speed);
        EXPECT_EQ(seen.ecm, c.ecm);
        EXPECT_EQ(seen.stationId, "ACME FAX");
        EXPECT_EQ(seen.speakerMode, 2);
        EXPECT_EQ(seen.speakerVolume, 1);
        EXPECT_TRUE(seen.pulseDial);
        // Section and file name are passed on as the Fax section gives them, while the reset
        // string below is looked up in that file under Fax1.
        EXPECT_EQ(seen.modelSection, "Fax1");
        EXPECT_EQ(seen.modelFile, "models.ini");
        EXPECT_EQ(seen.resetString, "AT&F");
        ClearFaxObj(fax);
    }
    // Takes out the recording back end, so that later tests do not open their ports through it.
    InstallDeviceBackend(nullptr);
    ::close(master);
}

TEST(PortTimeWindow, FollowsTheScheduleWithAFakeClock)
{
    // The weekday window runs over midnight, from 22:00 to 6:00, and the weekend window starts and
    // ends at 9:30.
    PortsFixture env("",
        "[Port Scheduling]\nWholeWeekdays=0\nWeekdaysFromHour=22\nWeekdaysFromMinute=0\n"
        "WeekdaysToHour=6\nWeekdaysToMinute=0\nWholeWeekends=0\nWeekendsFromHour=9\n"
        "WeekendsFromMinute=30\nWeekendsToHour=9\nWeekendsToMinute=30\n");
    // The schedule is read into the application here; later changes to the ini have no effect
    // until it is loaded again.
    theApp.LoadPortSchedule();
    struct Case {
        std::time_t when;
        int open;
    };
    // 21 December 2026 is a Monday; the 26th a Saturday.
    const Case cases[] = {
        { At(2026, 12, 21, 23, 0), 1 },
        { At(2026, 12, 21, 12, 0), 0 },
        { At(2026, 12, 21, 21, 59), 0 },
        { At(2026, 12, 21, 22, 0), 1 },
        { At(2026, 12, 22, 5, 59), 1 },
        { At(2026, 12, 22, 6, 0), 0 },
        { At(2026, 12, 26, 9, 30), 0 }, // from equal to to: never on weekends
        { At(2026, 12, 27, 3, 0), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // The clock is a static member of the fixture, so it is set anew before each question. At
        // 22:00 the window is open and at 6:00 it is already closed, so 5:59 is its last minute.
        PortsFixture::now = c.when;
        EXPECT_EQ(theApp.IsInPortTimeWindow(), c.open);
    }

    // A whole day keeps the hours read before, and opens all day.
    ini::WriteInt(env.line.iniFile, "Port Scheduling", "WholeWeekdays", 1);
    // Written only to show that it is not read: with whole weekdays the load leaves the earlier 22
    // in place.
    ini::WriteInt(env.line.iniFile, "Port Scheduling", "WeekdaysFromHour", 3);
    theApp.LoadPortSchedule();
    EXPECT_EQ(theApp.m_PortSchedule[2], 22);
    PortsFixture::now = At(2026, 12, 21, 12, 0);
    // Noon was outside the window above; the whole-day flag alone now lets it in.
    EXPECT_EQ(theApp.IsInPortTimeWindow(), 1);

    // A day window: from inclusive, to exclusive.
    ini::WriteInt(env.line.iniFile, "Port Scheduling", "WholeWeekdays", 0);
    ini::WriteInt(env.line.iniFile, "Port Scheduling", "WeekdaysFromHour", 9);
    // The minutes are still 0 from the first ini, so the window is 9:00 to 17:00.
    ini::WriteInt(env.line.iniFile, "Port Scheduling", "WeekdaysToHour", 17);
    theApp.LoadPortSchedule();
    // 23 December 2026 is a Wednesday. The times lie on both sides of each edge: 8:59 is out and
    // 9:00 in, 16:59 is in and 17:00 out.
    const Case day[] = {
        { At(2026, 12, 23, 8, 59), 0 },
        { At(2026, 12, 23, 9, 0), 1 },
        { At(2026, 12, 23, 16, 59), 1 },
        { At(2026, 12, 23, 17, 0), 0 },
    };
    for (const Case& c : day) {
        SCOPED_TRACE(c.when);
        PortsFixture::now = c.when;
        EXPECT_EQ(theApp.IsInPortTimeWindow(), c.open);
    }
}

TEST(PortTimeWindow, MissingKeysMeanWholeDays)
{
    PortsFixture env("", "");
    theApp.LoadPortSchedule();
    // A Monday and then a Saturday, so the defaults of both groups are checked.
    PortsFixture::now = At(2026, 12, 21, 3, 0);
    EXPECT_EQ(theApp.IsInPortTimeWindow(), 1);
    PortsFixture::now = At(2026, 12, 26, 3, 0);
    EXPECT_EQ(theApp.IsInPortTimeWindow(), 1);
}

TEST(OpenMenu, EnableRules)
{
    PortsFixture env("Lines=1\n", "");
    // COM ports need no board, so their entry is enabled from the start; each board entry waits
    // for its own count or channel list.
    EXPECT_TRUE(theApp.IsOpenComPortEnabled());
    EXPECT_FALSE(theApp.IsOpenBrooktroutEnabled());
    EXPECT_FALSE(theApp.IsOpenGammaLinkEnabled());
    EXPECT_FALSE(theApp.IsOpenDialogicEnabled());
    EXPECT_FALSE(theApp.IsOpenNmsEnabled());
    theApp.m_nDialogicBoards = 1;
    // One channel followed by the closing 0. The application keeps only the pointer, so the array
    // has to live until the pointer is reset below.
    const unsigned char channels[] = { 1, 0 };
    theApp.m_pBrooktroutInfo = channels;
    EXPECT_TRUE(theApp.IsOpenDialogicEnabled());
    EXPECT_TRUE(theApp.IsOpenBrooktroutEnabled());
    // Every slot taken by an open port: nothing more can be opened.
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    // The same port in every slot will do, since the rule asks only whether each slot's port is
    // open.
    for (int s = 0; s < kPortTableSize; ++s)
        theApp.m_pPorts[s] = port;
    // Set to match the table filled by hand. Both a COM port and a board channel need a free slot,
    // so both entries go off.
    theApp.m_nOpenPorts = kPortTableSize;
    EXPECT_FALSE(theApp.IsOpenComPortEnabled());
    EXPECT_FALSE(theApp.IsOpenDialogicEnabled());
    // A slot whose port the layer reports closed counts as free.
    theApp.m_nOpenPorts = kPortTableSize - 1;
    // Closes the port behind every slot without clearing any pointer, so the entry comes back only
    // because the layer is asked for the port's state.
    CalyxClosePort(port);
    EXPECT_TRUE(theApp.IsOpenComPortEnabled());
    // The application is global and outlives this test, while the channels array does not, so the
    // pointer and the board count are put back.
    theApp.m_nDialogicBoards = 0;
    theApp.m_pBrooktroutInfo = nullptr;
}

} // namespace
