/*
 * Places whole calls through ClassOneBackend and compares what both ends recorded: the CallResult
 * and the control callbacks on the sending side, the pages, dialled numbers and AT commands on the
 * modem's. SendVia does this for several tests: it opens and sets up a line, sends one document
 * and copies the modem's records into a Sent before the modem is destroyed. Other tests cover the
 * dial string, the modem test and dial tone detection. The calls run in real time, hence the long
 * timeouts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include <QBuffer>
#include <QPainter>

extern "C" {
#include <spandsp.h>
}

#include "outside/faxline/modem/ClassOneBackend.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "tests/outside/faxline/modem/FaxPages.h"
#include "tests/outside/faxline/modem/VirtualModem.h"
#include "tests/support/FaxPageTable.h"
#include "tests/support/TestEnv.h"

using namespace std::chrono_literals;

namespace {

// Notes the callbacks and never aborts: WaitUnlessAborted sleeps the full time and returns true,
// which tells the sender to go on.
class RecordingControl : public CallControl {
public:
    void Dialing() override { dialing = true; }
    void FaxSessionStarted() override { started = true; }
    void PageSent(int page) override { lastPage = page; }
    bool AbortRequested() const override { return false; }
    bool WaitUnlessAborted(std::chrono::milliseconds time) override
    {
        std::this_thread::sleep_for(time);
        return true;
    }
    bool dialing = false;
    bool started = false;
    // Pages are numbered from 0, so -1 means that none was sent and 0 that the first one was.
    int lastPage = -1;
};

// With pages at 0 the document has a number but no images, which makes a dial-only call.
SendDocument Document(int pages, bool fine, const char* number)
{
    SendDocument document;
    document.param.totalPages = pages;
    // snprintf cuts a number that is too long for the field and still terminates it.
    std::snprintf(document.param.dialNumber, sizeof document.param.dialNumber, "%s", number);
    for (const QImage& page : MakeFaxPages(pages, fine))
        document.pages.push_back({ page, {} });
    return document;
}

struct Sent {
    CallResult result;
    VirtualModem::Received received;
    RecordingControl control;
    std::vector<std::string> dialled;
    std::vector<std::string> commands;
};

// The name selects the TIFF file the far end writes. That file outlives the modem, so a caller can
// load the received page afterwards. If the line does not open, the Sent comes back with its
// defaults and the test is already marked as failed.
Sent SendVia(VirtualModem::Answer answer, const SendDocument& document, const std::string& name)
{
    Sent sent;
    VirtualModem modem(TestTempRoot() + "/" + name + ".tif", answer);
    ClassOneBackend backend;
    int error = 0;
    auto line = backend.Open({ "COM1", modem.devicePath() }, &error);
    EXPECT_TRUE(line) << error;
    if (!line)
        return sent;
    LineOptions options;
    options.stationId = "BACKEND TEST";
    options.speakerMode = 2;
    options.speakerVolume = 1;
    options.dialTimeoutMs = 20000;
    EXPECT_EQ(line->SetUp(options), TS_SENT);
    sent.result = line->Send(document, options, sent.control);
    // Send reports on the sending side only; the pause gives the far end time to finish its own
    // record before it is copied.
    std::this_thread::sleep_for(200ms);
    sent.received = modem.received();
    sent.dialled = modem.dialled();
    sent.commands = modem.commands();
    return sent;
}

TEST(ClassOneBackend, DialStringsAsTheModemTakesThem)
{
    // Brackets, spaces and hyphens are dropped, while digits, commas and the star stay. A doubled
    // "#" shrinks to one, but the two commas remain two.
    EXPECT_EQ(ModemDialString("1 (555) 123-4567"), "15551234567");
    EXPECT_EQ(ModemDialString("9,,555##12*3"), "9,,555#12*3");
}

TEST(ClassOneBackend, SendsOneStandardPage)
{
    const Sent sent = SendVia(VirtualModem::Answer::Fax, Document(1, false, "555-0101"), "standard1");
    EXPECT_EQ(sent.result.terminationStatus, TS_SENT);
    EXPECT_EQ(sent.result.lineStatus, TS_SENT);
    EXPECT_EQ(sent.result.pagesSent, 1);
    EXPECT_TRUE(sent.control.dialing);
    EXPECT_TRUE(sent.control.started);
    // This is a page index, whereas pagesSent above is a count, so a single page gives 0 here and
    // 1 there.
    EXPECT_EQ(sent.control.lastPage, 0);
    EXPECT_EQ(sent.received.pages, 1);
    EXPECT_EQ(sent.received.yResolution, T4_Y_RESOLUTION_STANDARD);
    EXPECT_TRUE(sent.received.errorCorrection); // both ends can, so it is used
    EXPECT_EQ(sent.received.remoteIdent, "BACKEND TEST");
    ASSERT_EQ(sent.dialled.size(), 1u);
    EXPECT_EQ(sent.dialled[0], "5550101");
    // The speaker is set for the call, before the dial, tone dialling.
    const auto& c = sent.commands;
    // The searches below end at the dial command, so a speaker command sent after it would not
    // count.
    const auto dial = std::find(c.begin(), c.end(), "ATDT5550101");
    EXPECT_NE(std::find(c.begin(), dial, "ATM2"), dial);
    EXPECT_NE(std::find(c.begin(), dial, "ATL1"), dial);
}

// A modem without V.17 is asked for the speeds it has.
TEST(ClassOneBackend, OlderModemTrainsAtTheSpeedsItHas)
{
    VirtualModem modem(TestTempRoot() + "/v29.tif");
    // Set before the line is opened, so that the modem already lacks V.17 when it is asked for its
    // speeds.
    modem.setWithoutV17(true);
    ClassOneBackend backend;
    int error = 0;
    auto line = backend.Open({ "COM1", modem.devicePath() }, &error);
    ASSERT_TRUE(line);
    LineOptions options;
    options.dialTimeoutMs = 20000;
    ASSERT_EQ(line->SetUp(options), TS_SENT);
    RecordingControl control;
    const CallResult result = line->Send(Document(1, false, "5550106"), options, control);
    EXPECT_EQ(result.terminationStatus, TS_SENT);
    const auto commands = modem.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "AT+FTM=96"), commands.end());
    // Reads the number after the 7-character prefix and leaves out the query form. The +FTM values
    // above 96 belong to V.17, while 96 itself is V.29 at 9600 bit/s.
    for (const std::string& c : commands)
        EXPECT_FALSE(c.compare(0, 7, "AT+FTM=") == 0 && c != "AT+FTM=?" && std::atoi(c.c_str() + 7) > 96) << c;
}

// Pages are checked and brought to the fax form before the dial, not refused mid-call.
TEST(ClassOneBackend, PageOfAnotherWidthIsFittedBeforeTheCall)
{
    SendDocument document = Document(1, true, "5550107");
    // The cut leaves 1700 dots, 28 short of the 1728 of a fax line. The receiver must still see
    // 1728, and 200 lines per inch is close enough to 196 to arrive as fine.
    QImage narrow = document.pages[0].bilevel.copy(0, 0, 1700, 1100);
    narrow.setDotsPerMeterY(7874); // 200 lines per inch
    document.pages[0].bilevel = narrow;
    const Sent sent = SendVia(VirtualModem::Answer::Fax, document, "narrow");
    EXPECT_EQ(sent.result.terminationStatus, TS_SENT);
    EXPECT_EQ(sent.received.pages, 1);
    EXPECT_EQ(sent.received.width, 1728);
    EXPECT_EQ(sent.received.yResolution, T4_Y_RESOLUTION_FINE);
}

// The modem sends black and white only: a colour page arrives as a fine bilevel page at its
// physical size, the dark box on its blue area and the white paper as they were.
TEST(ClassOneBackend, ColourPagesGoAsFineBilevel)
{
    const ColourTestPage colour = MakeColourTestPage();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(imaging::EncodeJpeg(colour.page, 90, bytes));
    SendDocument document;
    document.colour = true;
    document.param.totalPages = 1;
    std::snprintf(document.param.dialNumber, sizeof document.param.dialNumber, "%s", "5550104");
    // A colour page travels as JPEG bytes beside a null image, the reverse of the bilevel pages
    // above. QByteArray makes its own copy of the bytes.
    document.pages.push_back({ QImage(), QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())) });
    const Sent sent = SendVia(VirtualModem::Answer::Fax, document, "colour");
    EXPECT_EQ(sent.result.terminationStatus, TS_SENT);
    EXPECT_EQ(sent.received.pages, 1);
    EXPECT_EQ(sent.received.yResolution, T4_Y_RESOLUTION_FINE);
    EXPECT_EQ(sent.received.width, 1728);

    const imaging::PageImage page = imaging::TiffLoadPage(TestTempRoot() + "/colour.tif", 0);
    ASSERT_FALSE(page.IsNull());
    // Fine resolution has 196 lines per inch, so an 11 inch page should come to about 2156 lines,
    // give or take 21.
    EXPECT_NEAR(page.Height() / 196.0, 11.0, 0.11);
    // The page is 1700 dots at 200 per inch, which makes 1734 dots at 204 per inch, 6 more than
    // the line holds. Centred, it loses 3 dots on each side, so positions move by -3/204 inch.
    const double shift = (1728 - 1700 * 204 / 200.0) / 2 / 204;
    const auto& box = colour.box;
    // The sample is drawn in by 0.05 inch on every side, so that blurred or shifted edges do not
    // count.
    const double inBox = BlackShare(
        page, box.x / 200.0 + shift + 0.05, box.y / 200.0 + 0.05, box.width / 200.0 - 0.1, box.height / 200.0 - 0.1);
    // This sample ends above the top of the box, so the dark box does not add to the share of the
    // blue area.
    const double blue = BlackShare(page, colour.blueArea.x / 200.0 + shift + 0.05, colour.blueArea.y / 200.0 + 0.05,
        colour.blueArea.width / 200.0 - 0.1, (box.y - colour.blueArea.y) / 200.0 - 0.1);
    // Blue can come out partly black in a bilevel page, so the two shares are compared with each
    // other instead of with fixed values.
    EXPECT_GT(inBox - blue, 0.3) << "box " << inBox << ", blue area " << blue;
    EXPECT_EQ(BlackShare(page, 0, 4, 8, 6), 0.0);
}

TEST(ClassOneBackend, CallsThatFailEndWithTheirStatus)
{
    struct Case {
        const char* name;
        VirtualModem::Answer answer;
        int pages;
        int status;
        bool started;
    };
    // Started is false where the call ends before a fax session begins. With no pages the session
    // still starts, and an answering fax is enough for TS_SENT.
    const Case cases[] = {
        { "busy", VirtualModem::Answer::Busy, 1, TS_BUSY, false },
        { "no answer", VirtualModem::Answer::NoAnswer, 1, TS_NO_ANSWER, false },
        { "no dial tone", VirtualModem::Answer::NoDialTone, 1, TS_NO_DIALTONE, false },
        { "hang-up during the second page", VirtualModem::Answer::HangUpMidPage, 3, TS_NO_CARRIER, true },
        { "dial only, a fax answers", VirtualModem::Answer::Fax, 0, TS_SENT, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const Sent sent = SendVia(c.answer, Document(c.pages, true, "5550102"), "fail");
        EXPECT_EQ(sent.result.terminationStatus, c.status);
        EXPECT_EQ(sent.control.started, c.started);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 90s);
        // The page cut off halfway counts on neither side, so both report one page although three
        // were to be sent.
        if (c.answer == VirtualModem::Answer::HangUpMidPage) {
            EXPECT_EQ(sent.result.pagesSent, 1);
            EXPECT_EQ(sent.received.pages, 1);
        }
    }
}

TEST(ClassOneBackend, ModemTestAndDialTone)
{
    ClassOneBackend backend;
    {
        // Each modem has its own scope, so it is gone before the next one is created with the same
        // file name.
        VirtualModem modem(TestTempRoot() + "/t.tif");
        PortTestInfo info;
        EXPECT_EQ(backend.FaxModemTest({ "COM1", modem.devicePath() }, &info), 0);
        EXPECT_STREQ(info.classList, "0,1,1.0");
        EXPECT_STREQ(info.manufacturer, "SpanDSP");
        EXPECT_STREQ(info.model, "Virtual class 1 modem");
        // DetectDialTone has three answers: 1 for a tone, 0 for a working modem without one, and
        // -1 when no modem responds or the device is missing.
        EXPECT_EQ(backend.DetectDialTone({ "COM1", modem.devicePath() }), 1);
    }
    {
        VirtualModem modem(TestTempRoot() + "/t.tif", VirtualModem::Answer::NoDialTone);
        EXPECT_EQ(backend.DetectDialTone({ "COM1", modem.devicePath() }), 0);
    }
    // A device that never answers and one that answers line noise are no modem.
    for (const auto answer : { VirtualModem::Answer::Mute, VirtualModem::Answer::Garbage }) {
        SCOPED_TRACE(answer == VirtualModem::Answer::Mute ? "mute" : "garbage");
        VirtualModem modem(TestTempRoot() + "/t.tif", answer);
        PortTestInfo info;
        EXPECT_EQ(backend.FaxModemTest({ "COM1", modem.devicePath() }, &info), FAXERR_MODEM_TEST_FAILED);
        EXPECT_EQ(backend.DetectDialTone({ "COM1", modem.devicePath() }), -1);
        int error = 0;
        auto line = backend.Open({ "COM1", modem.devicePath() }, &error);
        // Opening succeeds even though nothing sensible answers; only SetUp, which needs replies,
        // finds that there is no modem. The line stays in scope, which keeps the device held for
        // the second Open below.
        ASSERT_TRUE(line);
        EXPECT_EQ(line->SetUp(LineOptions {}), TS_NO_MODEM);
        // A device another opener holds is refused without touching it.
        EXPECT_FALSE(backend.Open({ "COM1", modem.devicePath() }, &error));
        EXPECT_EQ(error, FAXERR_PORT_IN_USE);
    }
    EXPECT_EQ(backend.DetectDialTone({ "COM1", "/dev/nonexistent-modem" }), -1);
}

} // namespace
