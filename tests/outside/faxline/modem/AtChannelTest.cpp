/*
 * Checks how AtChannel reads a modem's replies, first by parsing single result lines and then by
 * exchanging commands with a VirtualModem over a real device path. The device tests create the
 * modem, open a SerialLine on its path and build the channel on that line, so the locals are
 * destroyed in the order channel, line, modem. The failure cases also bound the time a command may
 * take.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "outside/faxline/modem/AtChannel.h"
#include "outside/faxline/modem/SerialLine.h"
#include "tests/outside/faxline/modem/VirtualModem.h"
#include "tests/support/TestEnv.h"

using namespace std::chrono_literals;

namespace {

std::unique_ptr<SerialLine> OpenLine(const VirtualModem& modem)
{
    SerialLine::OpenError error {};
    auto line = SerialLine::Open(modem.devicePath(), &error);
    EXPECT_TRUE(line) << static_cast<int>(error);
    return line;
}

TEST(AtChannel, FinalResultsAreRecognised)
{
    using R = AtChannel::Result;
    struct Case {
        const char* line;
        std::optional<R> result;
    };
    // A known word at the start is not enough: "CONNECT 9600" is Connect, but "OKAY" is no result.
    // Both spellings of the missing dial tone give one value, and "BLACKLISTED" is folded into
    // NoCarrier. Information lines and the empty line give nullopt.
    const Case cases[] = {
        { "OK", R::Ok },
        { "CONNECT", R::Connect },
        { "CONNECT 9600", R::Connect },
        { "NO CARRIER", R::NoCarrier },
        { "BUSY", R::Busy },
        { "NO ANSWER", R::NoAnswer },
        { "NO DIALTONE", R::NoDialTone },
        { "NO DIAL TONE", R::NoDialTone },
        { "ERROR", R::Error },
        { "+FCERROR", R::FcError },
        { "VOICE", R::Voice },
        { "BLACKLISTED", R::NoCarrier },
        { "OKAY", std::nullopt },
        { "0,1,1.0", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AtChannel::FinalResult(c.line), c.result);
    }
}

TEST(AtChannel, TalksToTheVirtualModem)
{
    VirtualModem modem(TestTempRoot() + "/unused.tif");
    auto line = OpenLine(modem);
    ASSERT_TRUE(line);
    AtChannel at(*line);
    // Echo is turned off first, so the modem does not send the later commands back among its reply
    // lines.
    EXPECT_EQ(at.command("ATE0", 2000ms).result, AtChannel::Result::Ok);
    const auto classes = at.command("AT+FCLASS=?", 2000ms);
    EXPECT_EQ(classes.result, AtChannel::Result::Ok);
    // One entry means that the final OK is not kept in info. The ASSERT also guards the info[0]
    // access below.
    ASSERT_EQ(classes.info.size(), 1u);
    EXPECT_NE(classes.info[0].find('1'), std::string::npos) << classes.info[0];
    const auto maker = at.command("AT+GMI", 2000ms);
    EXPECT_EQ(maker.result, AtChannel::Result::Ok);
    EXPECT_EQ(maker.info, std::vector<std::string> { "SpanDSP" });
}

TEST(AtChannel, SecondOpenOfAHeldDeviceIsBusy)
{
    VirtualModem modem(TestTempRoot() + "/unused.tif");
    auto line = OpenLine(modem);
    ASSERT_TRUE(line);
    // The first line must still be alive here, as it is what holds the device.
    SerialLine::OpenError error {};
    EXPECT_FALSE(SerialLine::Open(modem.devicePath(), &error));
    EXPECT_EQ(error, SerialLine::OpenError::Busy);
    EXPECT_FALSE(SerialLine::Open("/dev/nonexistent-modem", &error));
    EXPECT_EQ(error, SerialLine::OpenError::Missing);
}

TEST(AtChannel, SilenceGarbageAndUnplugEndInTime)
{
    struct Case {
        const char* name;
        VirtualModem::Answer answer;
        bool unplug;
        AtChannel::Result result;
        bool heard;
    };
    // Mute and garbage both run out the 500 ms and differ only in heardAnything, while a lost
    // device gives Failed.
    const Case cases[] = {
        { "mute", VirtualModem::Answer::Mute, false, AtChannel::Result::TimedOut, false },
        { "garbage", VirtualModem::Answer::Garbage, false, AtChannel::Result::TimedOut, true },
        { "unplugged", VirtualModem::Answer::Fax, true, AtChannel::Result::Failed, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualModem modem(TestTempRoot() + "/unused.tif", c.answer);
        auto line = OpenLine(modem);
        ASSERT_TRUE(line);
        if (c.unplug) {
            modem.unplug();
            std::this_thread::sleep_for(100ms);
        }
        AtChannel at(*line);
        const auto start = std::chrono::steady_clock::now();
        const auto reply = at.command("AT", 500ms);
        EXPECT_EQ(reply.result, c.result);
        EXPECT_EQ(reply.heardAnything, c.heard);
        // The limit is the 500 ms timeout plus one second of slack.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    }
}

} // namespace
