// The fax layer against its simulated line: events in order, statuses and durations read
// back, the received faxes, and the layer's duties (copies at the call, lifetimes, closed ports).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tiffio.h>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/HeaderBand.h"
#include "outside/faxline/SimLine.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"

namespace {

// The shared rules for most tests. The digits after the dollar sign are matched at the end of the
// number, so 555-0000 and 5550000 are both busy, while a number that matches no rule is answered.
// Zero seconds for dialling and pages keep the tests fast.
constexpr const char* kRules = "Lines=2\nDialSeconds=0\nSecondsPerPage=0\n"
                               "Busy=$0000\nNoAnswer=$9999\nVoice=$7777\nNoFax=$6666\nPageError=$5555\n"
                               "NoDialtonePorts=COM2\n";

// Leaves displayNumber at its default; a test that needs a shown number different from the dialled
// one sets it afterwards.
TSFaxParam Param(const char* number, int pages)
{
    TSFaxParam p;
    p.totalPages = pages;
    p.compression = 4;
    std::snprintf(p.dialNumber, sizeof p.dialNumber, "%s", number);
    return p;
}

// A folder that does not exist yet gives an empty list, so a count can be taken before the first
// fax arrives.
std::vector<std::string> OutboxFiles(const std::string& outbox)
{
    std::vector<std::string> files;
    if (std::filesystem::is_directory(outbox))
        for (const auto& entry : std::filesystem::directory_iterator(outbox))
            if (entry.path().extension() == ".tif")
                files.push_back(entry.path().string());
    // Directory order is unspecified. Received names carry a zero-padded number, so after sorting
    // the newest fax is the last entry.
    std::sort(files.begin(), files.end());
    return files;
}

// Black pixels of a page's rows [y0, y1) in a TIFF file.
int BlackPixels(const std::string& path, int page, int y0, int y1)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // An unreadable file gives -1, which fails the callers' "greater than 0" checks just as a
    // blank page does.
    if (!tif)
        return -1;
    // The page must be selected before the size is read, because width and length belong to the
    // current TIFF directory.
    TIFFSetDirectory(tif, static_cast<tdir_t>(page));
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    // Top-left orientation makes row 0 the top of the page. The plain libtiff call puts the origin
    // at the bottom left, and the row ranges would then count from the wrong end.
    TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    // Testing the red channel is enough for a black and white page. Rows past the end of the page
    // are left out, so y1 may exceed the height.
    int n = 0;
    for (int y = y0; y < y1 && y < static_cast<int>(h); ++y)
        for (uint32_t x = 0; x < w; ++x)
            n += TIFFGetR(rgba[static_cast<size_t>(y) * w + x]) < 128;
    return n;
}

// Gives each test a fresh layer under kRules and a two-page TIFF to send. A test that needs other
// timings builds a second FaxlineFixture before it opens its port, and then pumps events through
// that one.
class SimulatedLine : public testing::Test {
protected:
    FaxlineFixture env { kRules };
    // Must stay below env: members are initialised in the order they are declared, and this path
    // is built from env.folder.
    std::string pages = env.folder + "/docpages.tif";

    void SetUp() override { WriteTestPages(pages, 2); }

    // The file has two pages, so longer faxes reuse them in turn: three pages take 0, 1, 0. When
    // the layer refuses the fax, the loop is skipped and the null goes back to the test.
    TCFaxNormal* MakeFax(const char* number, int pageCount)
    {
        TSFaxParam param = Param(number, pageCount);
        TCFaxNormal* fax = CreateSendFax('N', &param);
        for (int j = 0; fax && j < pageCount; ++j)
            EXPECT_EQ(SetFaxImagePage(fax, j, FAXIMG_TIFF_G4, pages.c_str(), j % 2), 0);
        return fax;
    }

    // The events seen, as "port:NAME" / "fax:NAME" for the given objects.
    std::vector<std::string> Sequence(const void* port, const void* fax) const
    {
        // The lookup uses at(), which throws for a code not listed here, so an event nobody
        // expected fails the test instead of going unnoticed.
        static const std::map<int, std::string> names = { { 1, "END" }, { 3, "ANSWER" }, { 4, "DIAL" }, { 5, "HANGUP" },
            { 8, "TERMINATE" }, { 12, "START" }, { 15, "NODIALTONE" } };
        std::vector<std::string> out;
        // Events of other objects are left out and the order of arrival is kept. Code 4 on the
        // port becomes "port:DIAL", code 1 on the fax becomes "fax:END".
        for (const auto& s : env.seen)
            if (s.object == port || s.object == fax)
                out.push_back((s.object == port ? "port:" : "fax:") + names.at(s.code));
        return out;
    }
};

// Runs one call for each outcome the rules can give and compares the events, the status seen from
// both the port and the fax, and the number of files received.
TEST_F(SimulatedLine, OutcomesGiveTheirEventsStatusAndOutbox)
{
    struct Case {
        const char* port;
        const char* number;
        int status;
        std::vector<std::string> events;
        size_t received;
    };
    // START appears only where a fax machine answered. A page error therefore has it, yet leaves
    // no received file. Without dial tone there is no DIAL or HANGUP, and the port's event follows
    // the fax's END.
    const std::vector<Case> cases = {
        { "COM1", "555-1234", 0, { "port:DIAL", "port:START", "port:HANGUP", "fax:END" }, 1 },
        { "COM1", "555-0000", 6, { "port:DIAL", "port:HANGUP", "fax:END" }, 0 },
        { "COM1", "555-9999", 9, { "port:DIAL", "port:HANGUP", "fax:END" }, 0 },
        { "COM1", "555-7777", 109, { "port:DIAL", "port:HANGUP", "fax:END" }, 0 },
        { "COM1", "555-6666", 18, { "port:DIAL", "port:HANGUP", "fax:END" }, 0 },
        { "COM1", "555-5555", 21, { "port:DIAL", "port:START", "port:HANGUP", "fax:END" }, 0 },
        { "COM2", "555-1234", 10, { "fax:END", "port:NODIALTONE" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.number);
        // Files from earlier cases stay in the outbox, so each case is judged by the growth and
        // not by the total.
        const size_t before = OutboxFiles(env.outbox).size();
        // The port is opened anew for each case and closed at its end; a second open of a port
        // still in use gives null.
        TCCommPure* port = ConnectPortExt(c.port, nullptr, nullptr);
        ASSERT_NE(port, nullptr);
        TCFaxNormal* fax = MakeFax(c.number, 2);
        ASSERT_NE(fax, nullptr);
        ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
        ASSERT_TRUE(env.PumpUntilEnd(fax));
        env.PumpFor(std::chrono::milliseconds(30)); // an event after the END
        EXPECT_EQ(Sequence(port, fax), c.events);

        TSSessionParameters session;
        ASSERT_EQ(CalyxGetSessionParameters(port, &session), 0);
        EXPECT_EQ(session.terminationStatus, c.status);
        EXPECT_STREQ(session.portName, c.port);
        EXPECT_STREQ(session.lineText, "simulated");
        EXPECT_LT(session.durationMs, 2000u);
        TSSessionParameters own;
        // The fax keeps its own copy of the outcome, which must agree with what the port reports.
        fax->GetSessionParam(&own);
        EXPECT_EQ(own.terminationStatus, c.status);
        EXPECT_EQ(OutboxFiles(env.outbox).size(), before + c.received);

        EXPECT_EQ(ClearFaxObj(fax), 0);
        EXPECT_EQ(CalyxClosePort(port), 0);
        // Sequence tells objects apart by address, and a later fax may be placed where a freed one
        // was. Old events must be gone before that.
        env.seen.clear();
    }
    // The one received fax: both pages, G4, fax width and resolution.
    const auto files = OutboxFiles(env.outbox);
    ASSERT_EQ(files.size(), 1u);
    const std::string report = RunCommand("tiffinfo '" + files[0] + "' 2>&1");
    EXPECT_EQ(CountTiffPages(report), 2) << report;
    EXPECT_NE(report.find("Image Width: 1728"), std::string::npos) << report;
    EXPECT_NE(report.find("Resolution: 204, 196 pixels/inch"), std::string::npos) << report;
    EXPECT_NE(report.find("CCITT Group 4"), std::string::npos) << report;
    // Checks each page in its own band of rows, 150 to 189 on the first and 170 to 209 on the
    // second, so a page that arrived blank is noticed.
    EXPECT_GT(BlackPixels(files[0], 0, 150, 190), 0);
    EXPECT_GT(BlackPixels(files[0], 1, 170, 210), 0);
    const std::string log = RunCommand("cat '" + env.outbox + "/received.log'");
    EXPECT_NE(log.find("\"COM1\",\"555-1234\",2,0"), std::string::npos) << log;
}

TEST_F(SimulatedLine, DurationIsTheRealCallTime)
{
    // Takes the place of the shared rules for this test. The page file still comes from env's
    // folder, which outlives this fixture.
    FaxlineFixture slow("Lines=1\nDialSeconds=1\nSecondsPerPage=0\n");
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    TSFaxParam param = Param("123", 1);
    TCFaxNormal* fax = CreateSendFax('N', &param);
    ASSERT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, pages.c_str(), 0), 0);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    ASSERT_TRUE(slow.PumpUntilEnd(fax));
    TSSessionParameters session;
    CalyxGetSessionParameters(port, &session);
    EXPECT_EQ(session.terminationStatus, 0);
    // One second of dialling must show up as at least 1000 ms. The upper bound is loose to allow
    // for a busy machine.
    EXPECT_GE(session.durationMs, 1000u);
    EXPECT_LT(session.durationMs, 4000u);
    ClearFaxObj(fax);
}

// The line would ring for 30 seconds, but the port's own dial limit ends the call first, and that
// counts as no answer.
TEST_F(SimulatedLine, DialTimeOutGivesNoAnswer)
{
    FaxlineFixture slow("Lines=1\nDialSeconds=30\nSecondsPerPage=0\n");
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    // The limit is in milliseconds, and it is set before the send so that it holds for this call.
    ASSERT_EQ(SetCommandTimeout(port, kCommandTimeoutDial, 200), 0);
    TCFaxNormal* fax = MakeFax("123", 1);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    // Waiting 5 seconds at most is part of the test: a call that ignored the limit would still be
    // dialling.
    ASSERT_TRUE(slow.PumpUntilEnd(fax, std::chrono::seconds(5)));
    TSSessionParameters session;
    fax->GetSessionParam(&session);
    EXPECT_EQ(session.terminationStatus, TS_NO_ANSWER);
    EXPECT_GE(session.durationMs, 200u);
    EXPECT_LT(session.durationMs, 3000u);
    ClearFaxObj(fax);
}

// The port log traces each call with the number a log may show; the driver log each event.
TEST_F(SimulatedLine, PortAndDriverLogsNameTheShownNumber)
{
    const std::string driverLog = env.folder + "/driver.log";
    EnableCalyxDriverDebug(driverLog.c_str(), 1);
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_EQ(CalyxEnablePortLog(port, 1), 0);
    // The dialled string ends in 4444, so the busy rule for 0000 does not apply, although the
    // shown number ends in 0000. The call succeeds.
    TSFaxParam param = Param("9,5550000,,,4444", 1);
    std::snprintf(param.displayNumber, sizeof param.displayNumber, "%s", "5550000");
    TCFaxNormal* fax = CreateSendFax('N', &param);
    ASSERT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, pages.c_str(), 0), 0);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    ASSERT_TRUE(env.PumpUntilEnd(fax));
    // The driver log is not tied to a port, so it is switched off here before its file is read and
    // before other tests run.
    EnableCalyxDriverDebug(nullptr, 0);
    const std::string trace = RunCommand("cat '" + env.folder + "/data/PortLogs/COM1.log'");
    EXPECT_NE(trace.find("DIAL 5550000 -> 0"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("4444"), std::string::npos) << trace;
    const std::string events = RunCommand("cat '" + driverLog + "'");
    // Codes 4 and 1 are the DIAL and END of Sequence's table: the first and last events expected
    // of this call.
    EXPECT_NE(events.find("event 4 "), std::string::npos) << events;
    EXPECT_NE(events.find("event 1 "), std::string::npos) << events;
    ClearFaxObj(fax);
}

// A fax of no pages only dials; the program answers its TERMINATE with an abort.
TEST_F(SimulatedLine, DialOnlyFaxGivesThePhoneBookTestSequence)
{
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    // Counts TERMINATE events over both cases. The abort itself brings a second TERMINATE, which
    // must not be answered, so counts 0 and 2 abort while 1 and 3 do nothing.
    int terminates = 0;
    env.onEvent = [&](const CalyxEvent& e) {
        if (e.code == CALYX_TERMINATE && terminates++ % 2 == 0)
            CalyxAbortFax(static_cast<TCCommPure*>(e.object));
    };
    struct Case {
        const char* number;
        std::vector<std::string> events;
        int lineStatus;
    };
    // An answered call gives START before the first TERMINATE and a busy one does not. From there
    // both run alike: the abort ends the fax, and the port reports once more.
    const std::vector<Case> cases = {
        { "5551234", { "port:DIAL", "port:START", "port:TERMINATE", "fax:END", "port:TERMINATE" }, 0 },
        { "5550000", { "port:DIAL", "port:TERMINATE", "fax:END", "port:TERMINATE" }, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        TSFaxParam param = Param(c.number, 0);
        TCFaxNormal* fax = CreateSendFax('N', &param);
        ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
        ASSERT_TRUE(env.PumpUntilEnd(fax));
        // The second TERMINATE comes after the fax's END, so pumping to the END alone could miss
        // it.
        ASSERT_TRUE(env.PumpUntilCount(CALYX_TERMINATE, 2));
        EXPECT_EQ(Sequence(port, fax), c.events);
        TSSessionParameters session;
        fax->GetSessionParam(&session);
        // Both calls end as aborted by the user, so this status cannot tell them apart. What the
        // line met is kept in lineStatus: 0 when answered, 6 when busy.
        EXPECT_EQ(session.terminationStatus, TS_USER_ABORT);
        EXPECT_EQ(session.lineStatus, c.lineStatus);
        ClearFaxObj(fax);
        env.seen.clear();
    }
}

TEST_F(SimulatedLine, AbortEndsAFaxInProgressWithStatus4)
{
    // A page of 60 seconds keeps the fax in progress while the test looks at the port and aborts.
    FaxlineFixture slow("Lines=1\nDialSeconds=0\nSecondsPerPage=60\n");
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    TCFaxNormal* fax = MakeFax("123", 1);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    // Waiting for START makes sure the port is past dialling, so its state can be checked as
    // sending.
    ASSERT_TRUE(slow.PumpUntilCount(CALYX_START_OF_FAX_SEND, 1));
    TSPortStatus status;
    ASSERT_EQ(GetPortStatus(port, &status), 0);
    EXPECT_EQ(status.state, PORT_SENDING);
    EXPECT_NE(status.faxAssigned, 0);
    TCFaxNormal* second = MakeFax("456", 1);
    // A port takes one fax at a time. The refusal leaves the first fax running, as the abort that
    // follows shows.
    EXPECT_EQ(CalyxSendFax(port, second, 0), FAXERR_PORT_IN_USE);
    EXPECT_EQ(CalyxAbortFax(port), 0);
    ASSERT_TRUE(slow.PumpUntilEnd(fax));
    TSSessionParameters session;
    fax->GetSessionParam(&session);
    EXPECT_EQ(session.terminationStatus, TS_USER_ABORT);
    // Far below the 60 seconds of the page: the abort interrupts the sending and does not wait for
    // the page to finish.
    EXPECT_LT(session.durationMs, 5000u);
    EXPECT_EQ(slow.CodesFor(port).back(), CALYX_HANGUP);
    // Once its END was handled the port is free for the next fax.
    ASSERT_EQ(GetPortStatus(port, &status), 0);
    EXPECT_EQ(status.state, PORT_IDLE);
    EXPECT_EQ(status.faxAssigned, 0);
    EXPECT_EQ(CalyxAbortFax(port), 0); // idle: nothing, no error
    ClearFaxObj(fax);
    // This fax was refused and gets no END, but the test still owns it and has to clear it.
    ClearFaxObj(second);
}

TEST_F(SimulatedLine, PortWithoutModemReportsTerminate53)
{
    FaxlineFixture env2("Lines=1\nNoModemPorts=COM1\n");
    EXPECT_EQ(DetectDialTone("COM1"), -1);
    PortTestInfo info;
    EXPECT_EQ(FaxModemTest("COM1", &info), FAXERR_MODEM_TEST_FAILED);
    // Opening succeeds even without a modem. The failure comes later as a TERMINATE event, so a
    // caller cannot take a non-null port as proof that it works.
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(env2.PumpUntilCount(CALYX_TERMINATE, 1));
    TSSessionParameters session;
    ASSERT_EQ(CalyxGetSessionParameters(port, &session), 0);
    EXPECT_EQ(session.terminationStatus, TS_NO_MODEM);
    EXPECT_STREQ(session.portName, "COM1");
    TCFaxNormal* fax = MakeFax("1", 1);
    // The port object still exists here, so the send is refused for its missing connection and not
    // as an unknown port.
    EXPECT_EQ(CalyxSendFax(port, fax, 0), FAXERR_CONNECTION);
    EXPECT_EQ(port->DisconnectPort(), 0);
    EXPECT_EQ(IsPortOpen(port), 0);
    ClearFaxObj(fax);
}

TEST_F(SimulatedLine, ModemTestAndDialToneOfASimulatedPort)
{
    PortTestInfo info;
    // Neither the modem test nor the dial tone check needs the port to be opened first.
    ASSERT_EQ(FaxModemTest("COM1", &info), 0);
    EXPECT_STREQ(info.classList, "0,1,1.0,2.0");
    EXPECT_STREQ(info.manufacturer, "Simulated");
    EXPECT_STREQ(info.model, "Fax line");
    // Three answers are told apart: 1 for a dial tone, 0 for a port without one, and -1 when there
    // is no usable port of that name.
    EXPECT_EQ(DetectDialTone("COM1"), 1);
    EXPECT_EQ(DetectDialTone("COM2"), 0); // listed without dial tone
    EXPECT_EQ(DetectDialTone("COM7"), -1); // no such port
    EXPECT_EQ(DetectDialTone("nonsense"), -1);
}

TEST_F(SimulatedLine, ClosedAndUnknownPortsGiveTheBadPortCode)
{
    TCCommPure* port = ConnectPortExt("COM1", "Model", "model.ini");
    ASSERT_NE(port, nullptr);
    EXPECT_NE(GetPortID("COM1"), 0);
    // Port names are matched without regard to case.
    EXPECT_NE(GetPortID("com1"), 0);
    EXPECT_EQ(ConnectPortExt("COM1", nullptr, nullptr), nullptr); // a second open
    EXPECT_EQ(IsPortOpen(port), 1);
    EXPECT_EQ(ComBoard(port), BOARD_COM);
    ASSERT_EQ(CalyxClosePort(port), 0);
    EXPECT_EQ(GetPortID("COM1"), 0);

    // A valid fax is passed to the send below, so the bad port is the one reason left for its
    // refusal.
    TCFaxNormal* fax = MakeFax("1", 1);
    EXPECT_EQ(IsPortOpen(port), 0);
    EXPECT_EQ(CalyxClosePort(port), FAXERR_BAD_PORT);
    EXPECT_EQ(CalyxSendFax(port, fax, 0), FAXERR_BAD_PORT);
    EXPECT_EQ(SetSpeaker(port, 1, 1), FAXERR_BAD_PORT);
    EXPECT_EQ(SetStationID(port, "x"), FAXERR_BAD_PORT);
    EXPECT_EQ(SetPortCapabilities(port, CAP_MAX_SPEED, 14), FAXERR_BAD_PORT);
    EXPECT_EQ(CalyxAbortFax(port), FAXERR_BAD_PORT);
    EXPECT_EQ(EnableFaxPort(port, 1), FAXERR_BAD_PORT);
    // Its name stays readable for the port dialogs.
    TSSessionParameters session;
    ASSERT_EQ(CalyxGetSessionParameters(port, &session), 0);
    EXPECT_STREQ(session.portName, "COM1");
    EXPECT_STREQ(session.stateText, "Closed");

    // A reopen gives a new object; pointers the layer never gave out are refused.
    TCCommPure* again = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(again, nullptr);
    // The closed object was just read, so it still exists and the new one must have another
    // address. An old pointer therefore cannot reach the reopened port by chance.
    EXPECT_NE(again, port);
    EXPECT_EQ(IsPortOpen(reinterpret_cast<TCCommPure*>(fax)), 0);
    EXPECT_EQ(CalyxSendFax(nullptr, fax, 0), FAXERR_BAD_PORT);
    // The port is valid here, so the code names the fax as the fault; with a null port the bad
    // port code is given instead.
    EXPECT_EQ(CalyxSendFax(again, nullptr, 0), FAXERR_BAD_FAX_OBJECT);
    // The rules set up two lines, so COM9 does not exist.
    EXPECT_EQ(ConnectPortExt("COM9", nullptr, nullptr), nullptr);
    EXPECT_EQ(ConnectPortExt("", nullptr, nullptr), nullptr);
    EXPECT_EQ(ConnectPortExt("Channel1", nullptr, "btcall.cfg"), nullptr); // no boards
    EXPECT_EQ(ConnectChannel("dxxxB1C1", nullptr, 3), nullptr);
    ClearFaxObj(fax);
}

// Pairs a refused value with an accepted one: speaker 3 against 2, speed 15 against 1, and a
// time-out of -5 against 90000. A refusal is a return code; the port stays usable.
TEST_F(SimulatedLine, SettingsRefuseValuesOutOfRange)
{
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    EXPECT_EQ(SetSpeaker(port, 3, 0), FAXERR_BAD_ARGUMENT);
    EXPECT_EQ(SetSpeaker(port, 2, 2), 0);
    EXPECT_EQ(SetPortCapabilities(port, CAP_MAX_SPEED, 15), FAXERR_BAD_ARGUMENT);
    EXPECT_EQ(SetPortCapabilities(port, CAP_MAX_SPEED, 1), 0);
    EXPECT_EQ(SetPortCapabilities(port, CAP_ECM, 0), FAXERR_BAD_ARGUMENT);
    EXPECT_EQ(SetPortCapabilities(port, CAP_FINE_RESOLUTION, 1), 0);
    EXPECT_EQ(SetCommandTimeout(port, kCommandTimeoutDial, 90000), 0);
    EXPECT_EQ(SetCommandTimeout(port, kCommandTimeoutDial, -5), FAXERR_BAD_ARGUMENT);
    EXPECT_EQ(SetHeader(port, "x"), FAXERR_BAD_ARGUMENT); // board channels only
}

TEST_F(SimulatedLine, DisabledPortRefusesToSend)
{
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    EXPECT_EQ(IsFaxPortEnabled(port), 1);
    EXPECT_EQ(EnableFaxPort(port, 0), 0);
    EXPECT_EQ(IsFaxPortEnabled(port), 0);
    // Fax and pages are complete, so the disabled port is what stops the first send. The same fax
    // then goes out once the port is enabled again.
    TCFaxNormal* fax = MakeFax("1", 1);
    EXPECT_EQ(CalyxSendFax(port, fax, 0), FAXERR_PORT_DISABLED);
    EXPECT_EQ(EnableFaxPort(port, 1), 0);
    EXPECT_EQ(CalyxSendFax(port, fax, 0), 0); // the refused send did not use the fax up
    ASSERT_TRUE(env.PumpUntilEnd(fax));
    EXPECT_EQ(CalyxSendFax(port, fax, 0), FAXERR_BAD_FAX_OBJECT); // sent once already
    ClearFaxObj(fax);
}

// The broadcast reuses its buffers and re-renders its page files for the next recipient
// straight away: what was given at the call is what is sent.
TEST_F(SimulatedLine, ParametersAndPagesAreCopiedAtTheCall)
{
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    TSFaxParam param = Param("555-1234", 1);
    TCFaxNormal* fax = CreateSendFax('N', &param);
    // If the fax still looked at the caller's struct, it would dial this number and end busy
    // instead of with status 0.
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", "555-0000"); // busy
    ASSERT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, pages.c_str(), 0), 0);
    // The file is gone before the send, so the page must have been read when it was set.
    std::filesystem::remove(pages);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    ASSERT_TRUE(env.PumpUntilEnd(fax));
    TSSessionParameters session;
    fax->GetSessionParam(&session);
    EXPECT_EQ(session.terminationStatus, 0);
    const auto files = OutboxFiles(env.outbox);
    ASSERT_EQ(files.size(), 1u);
    // The status alone would not show a lost image; black pixels prove that the content of the
    // deleted file was sent.
    EXPECT_GT(BlackPixels(files[0], 0, 150, 190), 0);
    ClearFaxObj(fax);
}

TEST_F(SimulatedLine, PagesAreFittedToTheFaxWidth)
{
    struct Case {
        int width;
        const char* size; // as tiffinfo reports the received page
    };
    // The narrow page keeps its 400 rows and gains 1728 - 1000 = 728 white columns. The wide one
    // shrinks by 1728 / 2048, so 400 rows become 337.5, rounded to 338.
    const Case cases[] = {
        { 1000, "Image Width: 1728 Image Length: 400" }, // centred on white
        { 2048, "Image Width: 1728 Image Length: 338" }, // scaled down, keeping the proportions
    };
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string odd = env.folder + "/odd" + std::to_string(c.width) + ".tif";
        WriteTestPages(odd, 1, c.width, 400);
        TSFaxParam param = Param("1", 1);
        TCFaxNormal* fax = CreateSendFax('N', &param);
        ASSERT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, odd.c_str(), 0), 0);
        const size_t before = OutboxFiles(env.outbox).size();
        ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
        ASSERT_TRUE(env.PumpUntilEnd(fax));
        const auto files = OutboxFiles(env.outbox);
        ASSERT_EQ(files.size(), before + 1);
        // The outbox list is sorted by number, so the last file is the fax just sent.
        const std::string report = RunCommand("tiffinfo '" + files.back() + "' 2>&1");
        EXPECT_NE(report.find(c.size), std::string::npos) << report;
        // The range covers the longer page; BlackPixels stops at row 338 on the scaled one.
        EXPECT_GT(BlackPixels(files.back(), 0, 0, 400), 0);
        ClearFaxObj(fax);
    }
}

// The program may clear a fax while its END still waits in the queue: the handler can
// still read it, and only then is it freed.
TEST_F(SimulatedLine, FaxClearedBeforeItsEventStaysValidForTheHandler)
{
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    TCFaxNormal* fax = MakeFax("555-0000", 1);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    // No events have been pumped since the send, so the END has not reached the program yet.
    // Clearing is accepted and the release is put off.
    ASSERT_EQ(ClearFaxObj(fax), 0);
    // Starts at a value that is not the expected status, so the check below also proves that the
    // handler ran.
    int status = -1;
    env.onEvent = [&](const CalyxEvent& e) {
        if (e.code == CALYX_END_OF_FAX_SEND) {
            TSSessionParameters session;
            static_cast<TCFaxNormal*>(e.object)->GetSessionParam(&session);
            status = session.terminationStatus;
        }
    };
    ASSERT_TRUE(env.PumpUntilEnd(fax));
    EXPECT_EQ(status, TS_BUSY);
    // Once the END was handled the pointer is no longer known to the layer, and both calls refuse
    // it with a code.
    EXPECT_EQ(ClearFaxObj(fax), FAXERR_BAD_FAX_OBJECT);
    EXPECT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, pages.c_str(), 0), FAXERR_BAD_FAX_OBJECT);
}

TEST_F(SimulatedLine, PageErrorsGiveTheLayersCodes)
{
    const std::string text = env.folder + "/notes.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // layer opens the file.
    std::ofstream(text) << "not an image";
    const std::string jpeg = env.folder + "/page.jpg";
    WriteTestJpeg(jpeg);
    struct Case {
        const char* what;
        int page;
        int type;
        std::string path;
        int inFile;
        int result;
    };
    // Each refused case has a single fault, so the code can be traced to it. The fax has two
    // pages, which makes 2 the first number out of range. The JPEG case passes 7 as the page in
    // the file and succeeds: that index is not used for a JPEG.
    const std::vector<Case> cases = {
        { "bad image type", 0, 17, pages, 0, FAXERR_BAD_IMAGE_TYPE },
        { "empty path", 0, FAXIMG_TIFF_G4, "", 0, FAXERR_BAD_FILE_NAME },
        { "missing file", 0, FAXIMG_TIFF_G4, env.folder + "/none.tif", 0, FAXERR_FILE_NOT_FOUND },
        { "page past the file", 0, FAXIMG_TIFF_G4, pages, 5, FAXERR_BAD_PAGE_NUMBER },
        { "page past the fax", 2, FAXIMG_TIFF_G4, pages, 0, FAXERR_BAD_PAGE_NUMBER },
        { "negative page", -1, FAXIMG_TIFF_G4, pages, 0, FAXERR_BAD_PAGE_NUMBER },
        { "not a TIFF", 0, FAXIMG_TIFF_G3_1D, text, 0, FAXERR_IMAGE_LOAD },
        { "TIFF as JPEG", 0, FAXIMG_JPEG_COLOUR, pages, 0, FAXERR_IMAGE_LOAD },
        { "JPEG page", 1, FAXIMG_JPEG_COLOUR, jpeg, 7, 0 },
        { "TIFF page", 0, FAXIMG_TIFF_G3_2D, pages, 1, 0 },
    };
    // One fax serves all the cases. The two good pages come last and show that the refusals before
    // them did no harm to it.
    TSFaxParam param = Param("1", 2);
    TCFaxNormal* fax = CreateSendFax('N', &param);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetFaxImagePage(fax, c.page, c.type, c.path.c_str(), c.inFile), c.result);
    }
    // Stands outside the table because its path field is a std::string, which cannot hold a null.
    EXPECT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, nullptr, 0), FAXERR_BAD_FILE_NAME);
    ClearFaxObj(fax);

    // A fax whose pages are not all given is refused at the send, not ended later.
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    TSFaxParam three = Param("1", 3);
    TCFaxNormal* partial = CreateSendFax('N', &three);
    // Gives page 0 of three, leaving pages 1 and 2 unset.
    SetFaxImagePage(partial, 0, FAXIMG_TIFF_G4, pages.c_str(), 0);
    EXPECT_EQ(CalyxSendFax(port, partial, 0), FAXERR_BAD_PAGE_NUMBER);
    ClearFaxObj(partial);
    // A negative page count is refused at creation, while 0 is valid and makes a fax that only
    // dials.
    TSFaxParam bad = Param("1", -1);
    EXPECT_EQ(CreateSendFax('N', &bad), nullptr);
    EXPECT_EQ(CreateSendFax('X', &param), nullptr);
    EXPECT_EQ(CreateSendFax('N', nullptr), nullptr);
}

TEST(HeaderCodes, ExpandToNumberPagesDatesAndTimes)
{
    // The fields are the number, the current page, the page count and the time in seconds since
    // 1970.
    const HeaderValues values { "555 1234", 2, 5, 1700000000 }; // 2023-11-14 22:13:20 UTC
    struct Case {
        const char* line;
        const char* expanded;
    };
    // Lower and upper case are different codes: %t gives 10:13 PM where %T gives 22:13. A doubled
    // percent sign prints one, and an unknown code or a percent sign at the end of the line stays
    // as written.
    const Case cases[] = {
        { "To: %f page %c of %p", "To: 555 1234 page 2 of 5" },
        { "%d", "11/14/23" },
        { "%D", "November 14, 2023" },
        { "%t", "10:13 PM" },
        { "%T", "22:13" },
        { "100%% %x", "100% %x" },
        { "end %", "end %" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ExpandHeaderCodes(c.line, values), c.expanded);
    }
}

TEST(DialString, ReachesTheLineAsDigits)
{
    // Commas, dashes, brackets and blanks are dropped and a doubled # becomes one, so "##70,,1-"
    // turns into "#701". Digits and the star pass through.
    EXPECT_EQ(DialledDigits("##70,,1-(555) 123-4567"), "#7015551234567");
    EXPECT_EQ(DialledDigits("*70 555##"), "*70555#");
    EXPECT_EQ(DialledDigits(""), "");
    // A null string is treated like an empty one.
    EXPECT_EQ(DialledDigits(nullptr), "");
}

// With no boards present, the queries answer with zero or null, so a program can ask about them
// without special handling.
TEST(Boards, NoneExistHere)
{
    EXPECT_EQ(GetChannelInfo(), nullptr);
    EXPECT_EQ(CalyxGammaLinkChannelCount(), 0);
    EXPECT_EQ(D_GetBoardNum(), 0);
    EXPECT_EQ(BCM_GetBoardNum(), 0);
    EXPECT_EQ(C_GetChannelNum(), 0);
    EXPECT_EQ(NMS_GetBoardNum(), 0);
    EXPECT_EQ(G_NeedConfig(), 0);
    PortTestInfo info;
    // A result other than 0 means the test failed; FaxModemTest likewise gives 0 for success.
    EXPECT_NE(TestBrooktrout("Channel1", &info), 0);
    EXPECT_NE(TestNms("NMS_B0CH0", &info), 0);
    EXPECT_EQ(B_IsChannelFree(0), 0);
    EXPECT_EQ(GetFaxSystemDialogBox(), nullptr);
    EXPECT_LE(std::strlen(CalyxGetVersion()), 20u);
}

} // namespace
