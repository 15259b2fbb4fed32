/*
 * Sends fax pages through ClassOneCall to a VirtualModem and compares what the two ends report.
 * SendThrough writes the pages to a TIFF, opens the modem's device, sends ATE0 and runs one call,
 * then gathers the sender's outcome and the far end's record into a CallRun. The test works on
 * that copy alone, since the modem is destroyed when SendThrough returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

extern "C" {
#include <spandsp.h>
}

#include "outside/faxline/modem/AtChannel.h"
#include "outside/faxline/modem/ClassOneCall.h"
#include "outside/faxline/modem/PageTiff.h"
#include "outside/faxline/modem/SerialLine.h"
#include "tests/outside/faxline/modem/FaxPages.h"
#include "tests/outside/faxline/modem/VirtualModem.h"
#include "tests/support/TestEnv.h"

using namespace std::chrono_literals;

namespace {

struct CallRun {
    ClassOneCall::Outcome outcome;
    VirtualModem::Received received;
    std::vector<std::string> dialled;
    bool answered = false;
    std::chrono::milliseconds took { 0 };
};

CallRun SendThrough(VirtualModem::Answer answer, int pages, bool fine, const std::string& name)
{
    CallRun run;
    const std::string tiff = TestTempRoot() + "/" + name + "-out.tif";
    EXPECT_TRUE(WriteFaxTiff(tiff, MakeFaxPages(pages, fine)));
    VirtualModem modem(TestTempRoot() + "/" + name + "-in.tif", answer);
    SerialLine::OpenError error {};
    auto line = SerialLine::Open(modem.devicePath(), &error);
    // A non-fatal check with an early return, because a fatal ASSERT needs a function returning
    // void. The caller then gets a CallRun with nothing dialled.
    EXPECT_TRUE(line);
    if (!line)
        return run;
    AtChannel at(*line);
    EXPECT_EQ(at.command("ATE0", 2s).result, AtChannel::Result::Ok);
    ClassOneCall::Setup setup;
    setup.dialString = "5551234";
    setup.dialTimeout = 20s;
    setup.tiffPath = tiff;
    setup.totalPages = pages;
    setup.stationId = "SENDWELL TEST";
    setup.supportedModems = T30_SUPPORT_V27TER | T30_SUPPORT_V29 | T30_SUPPORT_V17;
    setup.faxAnswered = [&] { run.answered = true; };
    const auto start = std::chrono::steady_clock::now();
    ClassOneCall call(at, setup);
    run.outcome = call.run();
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The call has ended for the sender, but the modem's own thread may still be finishing its
    // side. The pause lets it store its last results before they are copied.
    std::this_thread::sleep_for(200ms);
    run.received = modem.received();
    run.dialled = modem.dialled();
    return run;
}

TEST(ClassOneCall, SendsTwoFinePages)
{
    const CallRun run = SendThrough(VirtualModem::Answer::Fax, 2, true, "fine2");
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(run.outcome.pagesSent, 2);
    EXPECT_TRUE(run.answered);
    EXPECT_EQ(run.received.pages, 2);
    // MakeFaxPages gives a fine page 7700 lines per metre and 1728 dots per row, and both must
    // survive the trip.
    EXPECT_EQ(run.received.yResolution, T4_Y_RESOLUTION_FINE);
    EXPECT_EQ(run.received.width, 1728);
    EXPECT_FALSE(run.received.errorCorrection); // not offered by this call
    EXPECT_EQ(run.received.remoteIdent, "SENDWELL TEST");
    EXPECT_EQ(run.outcome.remoteIdent, "VIRTUAL FAX");
    ASSERT_EQ(run.dialled.size(), 1u);
    EXPECT_EQ(run.dialled[0], "5551234");
}

} // namespace
