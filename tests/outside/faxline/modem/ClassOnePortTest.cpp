/*
 * Drives whole fax calls through the port layer, from connecting a named port to reading the
 * session result, with a VirtualModem behind the COM name. The settings text maps the name to the
 * modem's pseudo-terminal, and an installed ClassOneBackend makes the layer use it. A test
 * connects, builds a fax, sends it and then pumps events until the fax ends, because results
 * arrive as events and session parameters and not from the send call itself. The modem runs in
 * real time, so the time limits are real seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

extern "C" {
#include <spandsp.h>
}

#include "outside/faxline/Calyx.h"
#include "outside/faxline/PortBackend.h"
#include "outside/faxline/modem/ClassOneBackend.h"
#include "outside/imaging/TiffFormat.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"
#include "tests/outside/faxline/modem/VirtualModem.h"
#include "tests/support/FaxPageTable.h"
#include "tests/support/TestEnv.h"

using namespace std::chrono_literals;

namespace {

// Builds a send fax whose page j is image j of one shared TIFF, both counted from zero. The file
// must hold at least pageCount images, and the caller releases the fax with ClearFaxObj.
TCFaxNormal* MakeFaxOf(const std::string& pages, const char* number, int pageCount)
{
    TSFaxParam param;
    param.totalPages = pageCount;
    param.compression = 4;
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", number);
    TCFaxNormal* fax = CreateSendFax('N', &param);
    for (int j = 0; j < pageCount; ++j)
        EXPECT_EQ(SetFaxImagePage(fax, j, FAXIMG_TIFF_G4, pages.c_str(), j), 0);
    return fax;
}

// The layer's own calls, as the program makes them, on COM1 mapped to the virtual modem.
class ClassOnePort : public testing::Test {
protected:
    // The modem must exist before env, whose settings text contains its device path. Members are
    // initialised in the order they are declared, so modem has to stay declared above env.
    ClassOnePort()
        : modem(TestTempRoot() + "/port-received.tif")
        , env("Lines=0\n", "[Port Devices]\nCOM1=" + modem.devicePath() + "\n")
    {
        InstallDeviceBackend(std::make_unique<ClassOneBackend>());
        pages = env.folder + "/pages.tif";
        WriteTestPages(pages, 2);
    }
    // Runs before the members are destroyed, so the backend is uninstalled while the port mapping
    // and the modem's device still exist.
    ~ClassOnePort() override { InstallDeviceBackend(nullptr); }

    TCFaxNormal* MakeFax(const char* number, int pageCount) { return MakeFaxOf(pages, number, pageCount); }

    VirtualModem modem;
    FaxlineFixture env;
    std::string pages;
};

TEST_F(ClassOnePort, TestAndDialToneBeforeTheOpen)
{
    PortTestInfo info;
    // Both calls take the port name, so neither needs a connected port.
    EXPECT_EQ(FaxModemTest("COM1", &info), 0);
    EXPECT_STREQ(info.classList, "0,1,1.0");
    EXPECT_EQ(DetectDialTone("COM1"), 1);
}

TEST_F(ClassOnePort, ClosedPortFreesItsDeviceForTheNextOpen)
{
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    // Gives the events of the first open time to arrive before the port is closed.
    env.PumpFor(200ms);
    ASSERT_EQ(CalyxClosePort(port), 0);
    // As a reopen after a failed send does: the same device at once.
    TCCommPure* again = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(again, nullptr);
    env.PumpFor(200ms);
    EXPECT_EQ(env.CountOf(CALYX_TERMINATE), 0u); // no "no modem": the device answered
    EXPECT_EQ(CalyxClosePort(again), 0);
}

TEST_F(ClassOnePort, SendsTwoFinePagesWithStatusAndDuration)
{
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    env.PumpFor(200ms);
    EXPECT_EQ(env.CountOf(CALYX_TERMINATE), 0u);
    TCFaxNormal* fax = MakeFax("555 0199", 2);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    ASSERT_TRUE(env.PumpUntilEnd(fax, 120s));
    TSSessionParameters session;
    ASSERT_EQ(CalyxGetSessionParameters(port, &session), 0);
    EXPECT_EQ(session.terminationStatus, 0);
    // The modem waits a second before it connects and then passes audio at real speed, so two
    // pages cannot take only a moment. The upper bound equals the 120 s limit of the wait above,
    // in milliseconds.
    EXPECT_GT(session.durationMs, 5000u);
    EXPECT_LT(session.durationMs, 120000u);
    const auto received = modem.received();
    EXPECT_EQ(received.pages, 2);
    EXPECT_EQ(received.yResolution, T4_Y_RESOLUTION_FINE);
    const auto codes = env.CodesFor(port);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CALYX_START_OF_FAX_SEND), codes.end());
    ClearFaxObj(fax);
}

// Pages of any shape reach the far end's T.30 engine as fax pages at their physical size.
TEST_F(ClassOnePort, PagesReachTheFarEndAtTheirTrueSize)
{
    const std::vector<SourcePage> table = SourcePageTable();
    const std::string tablePages = env.folder + "/table.tif";
    ASSERT_TRUE(WriteSourcePages(tablePages, table));
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    TCFaxNormal* fax = MakeFaxOf(tablePages, "555 0199", int(table.size()));
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    // The limit is longer than for two pages because every page of the table crosses the line in
    // real time.
    ASSERT_TRUE(env.PumpUntilEnd(fax, 280s));
    TSSessionParameters session;
    fax->GetSessionParam(&session);
    EXPECT_EQ(session.terminationStatus, 0);
    ClearFaxObj(fax);
    const std::string received = TestTempRoot() + "/port-received.tif";
    // Fatal on a mismatch, because the loop below loads one received page for each table entry by
    // index.
    ASSERT_EQ(imaging::TiffGetPageCount(received), int(table.size()));
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_TRUE(IsTrueSizeFaxPage(imaging::TiffLoadPage(received, int(i)), table[i].heightInches)) << table[i].name;
}

TEST_F(ClassOnePort, BusyNumberEndsWithItsStatus)
{
    // Set before the send because the modem looks up its answer when the number is dialled. BUSY
    // then follows after 50 blocks of 20 ms, one second, well inside the 30 s limit.
    modem.setAnswer(VirtualModem::Answer::Busy);
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    TCFaxNormal* fax = MakeFax("5550100", 1);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    ASSERT_TRUE(env.PumpUntilEnd(fax, 30s));
    TSSessionParameters session;
    fax->GetSessionParam(&session);
    EXPECT_EQ(session.terminationStatus, TS_BUSY);
    ClearFaxObj(fax);
}

// An abort from the program, and a modem pulled out during the call, both end the fax in
// time with their status.
TEST(ClassOnePortCalls, AbortAndUnplugDuringTheCall)
{
    struct Case {
        const char* name;
        bool unplug;
        int status;
    };
    const Case cases[] = {
        { "abort", false, TS_USER_ABORT },
        { "unplugged", true, TS_NO_MODEM },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own modem and fixture, because an unplugged modem has closed its
        // device and ended its thread. The modem comes first here too, since the settings need its
        // path.
        VirtualModem own(TestTempRoot() + "/abort-received.tif");
        FaxlineFixture line("Lines=0\n", "[Port Devices]\nCOM3=" + own.devicePath() + "\n");
        InstallDeviceBackend(std::make_unique<ClassOneBackend>());
        const std::string pages = line.folder + "/pages.tif";
        WriteTestPages(pages, 2);
        TCCommPure* port = ConnectPortExt("COM3", nullptr, nullptr);
        ASSERT_NE(port, nullptr);
        TCFaxNormal* fax = MakeFaxOf(pages, "5550103", 2);
        ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
        // The call must be up before it is disturbed; otherwise the case would test a failed dial
        // and not a broken call.
        ASSERT_TRUE(line.PumpUntilCount(CALYX_START_OF_FAX_SEND, 1, 30s));
        line.PumpFor(2s); // into the training
        const auto start = std::chrono::steady_clock::now();
        if (c.unplug)
            own.unplug();
        else
            ASSERT_EQ(CalyxAbortFax(port), 0);
        ASSERT_TRUE(line.PumpUntilEnd(fax, 30s));
        // Stricter than the wait above: a fax that ends after 20 s passes the 30 s wait but fails
        // here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
        TSSessionParameters session;
        fax->GetSessionParam(&session);
        EXPECT_EQ(session.terminationStatus, c.status);
        ClearFaxObj(fax);
        // Uninstalled while this case's modem and settings still exist, and before the next case
        // installs its own backend.
        InstallDeviceBackend(nullptr);
    }
}

TEST_F(ClassOnePort, PortWithoutAModemTerminates)
{
    // A mute modem reads commands and sends nothing back. Connecting still returns a port, as the
    // next check requires; the failure arrives later as a CALYX_TERMINATE event, with the reason
    // in the session parameters.
    modem.setAnswer(VirtualModem::Answer::Mute);
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(env.PumpUntilCount(CALYX_TERMINATE, 1, 10s));
    TSSessionParameters session;
    CalyxGetSessionParameters(port, &session);
    EXPECT_EQ(session.terminationStatus, TS_NO_MODEM);
}

} // namespace
