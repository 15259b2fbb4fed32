// The troubleshooting log's lines, trimming and saving, and what the fax events add to it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <fstream>

#include "outside/faxline/Calyx.h"
#include "ports/PortIdCode.h"
#include "tests/ports/PortsTestSupport.h"
#include "tests/support/TestFiles.h"

namespace {

// Each kind of port owns a range of codes, and the number printed is the code less the base of its
// range: 297 - 228 gives Channel69, 489 - 426 gives Cmtrx63. Several cases sit on the edges, such
// as 127, the last COM port, and 128, the first BChannel.
TEST(PortIdNames, EachKindPrintsFromItsBase)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "COM0" },
        { 3, "COM3" },
        { 127, "COM127" },
        { 128, "BChannel0" },
        { 130, "BChannel2" },
        { 228, "Channel0" },
        { 297, "Channel69" },
        { 298, "dxxx0" },
        { 362, "BCM_MB0" },
        { 426, "Cmtrx0" },
        { 489, "Cmtrx63" },
        { 490, "NMS_B0" },
        { 500, "NMS_B10" },
    };
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(PortIdName(code), name);
    }
}

// The way back from name to code. Case does not matter for COM names, and COM128 is refused
// because code 128 already belongs to BChannel0. NMS_B0CH4 gives 490 + 4. A Cmtrx number that is
// too high is held at the last code, 489, instead of giving -1.
TEST(PortIdNames, AutomaticNamesGiveTheirCodes)
{
    const std::pair<const char*, int> cases[] = {
        { "COM1", 1 },
        { "com12", 12 },
        { "COM128", -1 },
        { "COMx", -1 },
        { "BChannel2", 130 },
        { "Channel5", 233 },
        { "dxxxB1C3", 301 },
        { "NMS_B0CH4", 494 },
        { "BCM_MB2", 364 },
        { "Cmtrx1", 427 },
        { "Cmtrx999", 489 },
        { "Bogus", -1 },
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PortIdCodeOfName(name), code);
    }
}

TEST(TroubleshootingLines, FormatTrimAndSelection)
{
    // With an empty port name the "name: " part is left out altogether.
    EXPECT_EQ(TroubleshootingLog::FormatLine(At(2026, 1, 2, 3, 4) + 5, "", "Text"), "03:04:05  Text");
    // The carriage return and the line feed each become a space, hence two of them; an entry must
    // stay on one line.
    EXPECT_EQ(TroubleshootingLog::FormatLine(0, "COM3", "a\r\nb"), "00:00:00  COM3: a  b");

    TroubleshootingLog log;
    int changes = 0;
    log.SetListener([&] { ++changes; });
    for (int i = 1; i <= 200; ++i)
        log.AddLine("line " + std::to_string(i));
    // 200 lines still fit: nothing is trimmed and no line is selected.
    EXPECT_EQ(log.Lines().size(), 200u);
    EXPECT_EQ(log.Selection(), -1);
    log.AddLine("line 201");
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 196u);
    EXPECT_EQ(lines.front(), "line 6");
    EXPECT_EQ(lines.back(), "line 201");
    EXPECT_EQ(log.Selection(), 195);
    // One call for each line added, 200 + 1; the trimming does not report a change of its own.
    EXPECT_EQ(changes, 201);
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(log.Selection(), -1);
}

TEST(TroubleshootingLines, SaveWritesEveryLineWithCrLf)
{
    PortsFixture env("", "");
    TroubleshootingLog log;
    log.AddLine("12:00:00  COM1: Port opened.");
    log.AddLine("12:00:01  Stopping broadcasting.");
    const std::string path = env.line.folder + "/events.txt";
    // The old text is longer than the new, so a save that did not cut the file would leave a tail
    // behind.
    std::ofstream(path) << "old content that is longer than the new one, to be replaced\n";
    ASSERT_TRUE(log.SaveTo(path));
    EXPECT_EQ(FileText(path), "12:00:00  COM1: Port opened.\r\n12:00:01  Stopping broadcasting.\r\n");
    EXPECT_FALSE(log.SaveTo(env.line.folder + "/no/such/folder/events.txt"));
}

TEST(ReportPortStatus, NamesThePortBySlotCodeAndFollowsTheLevel)
{
    PortsFixture env("", "");
    // The name comes from the code kept for the slot, not from the slot's index: slot 4 holds 130,
    // and 130 - 128 gives BChannel2.
    theApp.m_nPortCodes[4] = 130;
    theApp.ReportPortStatus(4, "Port opened.");
    theApp.ReportPortStatus(-1, "Background line");
    // An index outside the port table is treated like -1: the text is logged without a port name.
    theApp.ReportPortStatus(618, "Out of range");
    EXPECT_EQ(env.Lines(),
        (std::vector<std::string> {
            "12:00:00  BChannel2: Port opened.", "12:00:00  Background line", "12:00:00  Out of range" }));
    theApp.m_nTroubleshootType = 0;
    theApp.ReportPortStatus(-1, "Not shown");
    // At level 0 the line is dropped, so the count stays at three.
    EXPECT_EQ(env.Lines().size(), 3u);
    theApp.m_pTroubleshootLog.reset(); // no window yet: nothing happens
    theApp.ReportPortStatus(-1, "Nowhere");
}

// The parameter is the troubleshooting level: 0 logs nothing, 1 logs the error, 2 logs the
// operations as well.
class TerminateOnNoModem : public testing::TestWithParam<int> { };

// A port that turns out to have no modem is closed by its TERMINATE, under the table's lock,
// with the port list of the current broadcast rebuilt; the object stays valid and inert.
TEST_P(TerminateOnNoModem, ClosesThePortAtEveryLevel)
{
    const int level = GetParam();
    PortsFixture env("Lines=4\nNoModemPorts=COM4\n", "", level);
    TCCommPure* port = ConnectPortExt("COM4", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    // Sets by hand what an automatically opened port leaves behind: object, code, flag and count.
    // TERMINATE has to undo all of it except the code.
    theApp.m_pPorts[2] = port;
    theApp.m_nPortCodes[2] = 4;
    theApp.m_bAutoOpened[2] = true;
    theApp.m_nOpenPorts = 1;
    env.PumpIntoLog(std::chrono::milliseconds(100));
    EXPECT_EQ(theApp.m_pPorts[2], nullptr);
    EXPECT_FALSE(theApp.m_bAutoOpened[2]);
    // The code outlives the port, so the TERMINATE line expected at level 2 can still say COM4.
    EXPECT_EQ(theApp.m_nPortCodes[2], 4);
    EXPECT_EQ(theApp.m_nOpenPorts, 0);
    EXPECT_EQ(env.refreshes, 1);
    // The old pointer is used on purpose: the closed port's object must still answer, and say that
    // it is not open.
    EXPECT_EQ(IsPortOpen(port), 0);
    const std::string cannot
        = "Cannot open COM4. There is no modem connected to the port or an invalid fax class was specified.";
    std::vector<std::string> expected;
    // The expected lines build up with the level: none at 0, one at 1, two at 2.
    if (level >= 1)
        expected.push_back("12:00:00  COM4: " + cannot);
    if (level == 2)
        expected.push_back("12:00:00  COM4: Operation in progress: TERMINATE"); // the slot's code stays
    EXPECT_EQ(env.Lines(), expected);

    // The same event again finds no slot: no port name, nothing closed twice.
    theApp.LogFaxEvent(CALYX_TERMINATE, port);
    // A second decrease would bring the count to -1.
    EXPECT_EQ(theApp.m_nOpenPorts, 0);
    if (level >= 1) {
        ASSERT_GT(env.Lines().size(), expected.size());
        // The first new line is the same message without "COM4: ", because the port is no longer
        // in any slot.
        EXPECT_EQ(env.Lines()[expected.size()], "12:00:00  " + cannot);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, TerminateOnNoModem, testing::Values(0, 1, 2));

TEST(FaxEventLines, AllEventsLevelShowsTheOperations)
{
    PortsFixture env("Lines=1\nDialSeconds=0\nSecondsPerPage=0\n", "", 2);
    const std::string page = env.line.folder + "/page.tif";
    WriteTestPages(page, 1);
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    theApp.m_pPorts[0] = port;
    theApp.m_nPortCodes[0] = 1;
    TSFaxParam param;
    param.totalPages = 1;
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", "5551234");
    TCFaxNormal* fax = CreateSendFax('N', &param);
    ASSERT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, page.c_str(), 0), 0);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    // Set after the fax is started, yet no event is missed: events are delivered while the line is
    // pumped, and DIAL is still the first line logged.
    env.line.onEvent = [](const CalyxEvent& e) { theApp.LogFaxEvent(e.code, e.object); };
    ASSERT_TRUE(env.line.PumpUntilEnd(fax));
    // The first three operations are logged under COM1, while END OF FAX SEND carries no port
    // name.
    EXPECT_EQ(env.Lines(),
        (std::vector<std::string> {
            "12:00:00  COM1: Operation in progress: DIAL",
            "12:00:00  COM1: Operation in progress: START OF FAX SEND",
            "12:00:00  COM1: Operation in progress: HANGUP",
            "12:00:00  Operation in progress: END OF FAX SEND",
        }));
    theApp.LogFaxEvent(15, port); // no name: not logged
    theApp.LogFaxEvent(204, nullptr);
    EXPECT_EQ(env.Lines().size(), 4u);
    ClearFaxObj(fax);
}

// Takes the place of the test's progress window and counts the abort events sent to it. Those are
// consumed here; other events go on to QObject.
class AbortCounter : public QObject {
public:
    int aborts = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User + 111) {
            ++aborts;
            return true;
        }
        return QObject::event(e);
    }
};

// Two ports testing numbers at once: each fax's verdict comes from its own port's call.
TEST(PhoneBookTest, MarksAreKeptPerPort)
{
    // The three ports get three outcomes: COM1 answers, the number 5550000 is busy, and COM3 has
    // no dial tone. No dialling time is set, so the calls overlap closely.
    PortsFixture env("Lines=3\nDialSeconds=0\nBusy=$0000\nNoDialtonePorts=COM3\n", "", 1);
    TCCommPure* answering = ConnectPortExt("COM1", nullptr, nullptr);
    TCCommPure* busy = ConnectPortExt("COM2", nullptr, nullptr);
    theApp.m_pPorts[0] = answering;
    theApp.m_nPortCodes[0] = 1;
    theApp.m_pPorts[1] = busy;
    theApp.m_nPortCodes[1] = 2;
    TCCommPure* deadLine = ConnectPortExt("COM3", nullptr, nullptr);
    theApp.m_pPorts[2] = deadLine;
    theApp.m_nPortCodes[2] = 3;
    // The test state and the progress window must be in place before the events are pumped, since
    // the verdicts are given while LogFaxEvent handles them.
    theApp.m_bTestRunning = true;
    AbortCounter progress;
    theApp.m_hTestProgressWnd = &progress;

    // Makes a fax with a number and no pages. The tag starts at 100, not tested; it becomes 101
    // for a good number and 102 for a wrong one.
    auto dialOnly = [](const char* number) {
        TSFaxParam param;
        std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", number);
        TCFaxNormal* fax = CreateSendFax('N', &param);
        fax->userTag = 100;
        return fax;
    };
    TCFaxNormal* good = dialOnly("5551234");
    TCFaxNormal* wrong = dialOnly("5550000");
    // The faxes start in another order than their slots, so a verdict given by order instead of by
    // port would land on the wrong fax.
    ASSERT_EQ(CalyxSendFax(busy, wrong, 0), 0);
    TCFaxNormal* untested = dialOnly("5559876");
    ASSERT_EQ(CalyxSendFax(answering, good, 0), 0);
    ASSERT_EQ(CalyxSendFax(deadLine, untested, 0), 0);
    env.line.onEvent = [](const CalyxEvent& e) { theApp.LogFaxEvent(e.code, e.object); };
    ASSERT_TRUE(env.line.PumpUntilEnd(good));
    ASSERT_TRUE(env.line.PumpUntilEnd(wrong));
    ASSERT_TRUE(env.line.PumpUntilEnd(untested));
    // Two TERMINATE events for each of three ports make six; the checks below need all of them
    // handled.
    ASSERT_TRUE(env.line.PumpUntilCount(CALYX_TERMINATE, 6)); // the second TERMINATE of each
    EXPECT_EQ(good->userTag, 101);
    EXPECT_EQ(wrong->userTag, 102);
    EXPECT_EQ(untested->userTag, 100); // no dial tone on our own line: not a wrong number
    // After the second TERMINATE no port may still be marked as having an abort under way.
    EXPECT_FALSE(theApp.m_bTestAbortSent[0]);
    EXPECT_FALSE(theApp.m_bTestAbortSent[1]);
    EXPECT_FALSE(theApp.m_bTestAbortSent[2]);
    // Lets events still queued for the progress object arrive before they are counted: one abort
    // for each port.
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.aborts, 3);
    TSSessionParameters session;
    wrong->GetSessionParam(&session);
    // Confirms that the verdict 102 came from a busy line and not from some other failure.
    EXPECT_EQ(session.lineStatus, TS_BUSY);
    ClearFaxObj(good);
    ClearFaxObj(wrong);
    ClearFaxObj(untested);
}

} // namespace
