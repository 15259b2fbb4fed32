// Pages are decoded once and kept for the next fax; a page file rewritten for the next
// recipient (a cover page) must reach that recipient, never the one before.
#include <gtest/gtest.h>

#include <filesystem>

#include "outside/faxline/Calyx.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"

namespace {

// Sends one single-page fax of the file and returns the tiffinfo report of what arrived.
std::string SendAndReceive(FaxlineFixture& env, TCCommPure* port, const std::string& page)
{
    TSFaxParam param;
    param.totalPages = 1;
    param.compression = 4;
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", "5551234");
    TCFaxNormal* fax = CreateSendFax('N', &param);
    EXPECT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, page.c_str(), 0), 0);
    EXPECT_EQ(CalyxSendFax(port, fax, 0), 0);
    EXPECT_TRUE(env.PumpUntilEnd(fax));
    env.PumpFor(std::chrono::milliseconds(30)); // the port is free once the events after the END are handled
    ClearFaxObj(fax);
    std::string report;
    for (const auto& entry : std::filesystem::directory_iterator(env.outbox))
        if (entry.path().extension() == ".tif") {
            report = RunCommand("tiffinfo '" + entry.path().string() + "' 2>&1");
            std::filesystem::remove(entry.path());
        }
    return report;
}

TEST(PageCache, RewrittenPageFileIsReadAgain)
{
    FaxlineFixture env("Lines=1\nDialSeconds=0\nSecondsPerPage=0\n");
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    const std::string cover = env.folder + "/coverpage.tif";
    const std::string next = env.folder + "/coverpage.new.tif";

    WriteTestPages(cover, 1, 1728, 400);
    EXPECT_NE(SendAndReceive(env, port, cover).find("Image Length: 400"), std::string::npos);
    EXPECT_NE(SendAndReceive(env, port, cover).find("Image Length: 400"), std::string::npos); // kept

    // Replaced at once, as the cover page filler does for the next recipient.
    WriteTestPages(next, 1, 1728, 300);
    std::filesystem::rename(next, cover);
    EXPECT_NE(SendAndReceive(env, port, cover).find("Image Length: 300"), std::string::npos);
}

} // namespace
