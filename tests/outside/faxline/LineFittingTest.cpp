// Pages handed to the line in any shape go out as valid fax pages at their physical size: what
// the simulated line's receiver prints, checked by tiffinfo and taken by SpanDSP's receiver.
#include <gtest/gtest.h>

#include <filesystem>

#include "outside/faxline/Calyx.h"
#include "outside/imaging/TiffFormat.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"
#include "tests/support/FaxPageTable.h"
#include "tests/support/SpanDspTransfer.h"

namespace {

// Sends one fax with a page for each entry of the source page table, then judges the TIFF left in
// the outbox in three independent ways. Each page is loaded and measured against its table entry,
// tiffinfo's report is searched for page count, errors and resolutions, and the same file is sent
// once more through SpanDSP. The outbox is read only after the END was pumped.
TEST(LineFitting, OutboxPagesAreTrueSizeFaxPagesThatSpanDspTakes)
{
    FaxlineFixture env("Lines=1\nDialSeconds=0\nSecondsPerPage=0\n");
    const std::vector<SourcePage> table = SourcePageTable();
    const std::string pages = env.folder + "/table.tif";
    ASSERT_TRUE(WriteSourcePages(pages, table));
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    TSFaxParam param;
    param.totalPages = int(table.size());
    param.compression = 4;
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", "5551234");
    TCFaxNormal* fax = CreateSendFax('N', &param);
    // Page i of the fax is page i of the file, so the checks below can pair outbox page i with
    // table[i].
    for (int i = 0; i < param.totalPages; ++i)
        ASSERT_EQ(SetFaxImagePage(fax, i, FAXIMG_TIFF_G4, pages.c_str(), i), 0) << table[i].name;
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    ASSERT_TRUE(env.PumpUntilEnd(fax));
    ClearFaxObj(fax);

    std::string outbox;
    // The receiver picks the file name, so it is looked up by extension; one fax was sent, so one
    // TIFF is expected.
    for (const auto& entry : std::filesystem::directory_iterator(env.outbox))
        if (entry.path().extension() == ".tif")
            outbox = entry.path().string();
    ASSERT_FALSE(outbox.empty());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_TRUE(IsTrueSizeFaxPage(imaging::TiffLoadPage(outbox, int(i)), table[i].heightInches)) << table[i].name;

    const std::string report = TiffInfoReport(outbox);
    EXPECT_EQ(CountTiffPages(report), int(table.size())) << report;
    // Without its first letter the word matches both "Error" and "error".
    EXPECT_EQ(report.find("rror"), std::string::npos) << report;
    size_t faxResolutions = 0;
    for (const char* resolution : { "Resolution: 204, 98 pixels/inch", "Resolution: 204, 196 pixels/inch" })
        for (size_t at = report.find(resolution); at != std::string::npos; at = report.find(resolution, at + 1))
            ++faxResolutions;
    // A page with any other resolution adds nothing to the sum, which then falls short of the
    // table's size.
    EXPECT_EQ(faxResolutions, table.size()) << report;

    const SpanDspTransfer transfer = SendThroughSpanDsp(outbox, env.folder + "/spandsp-received.tif");
    EXPECT_EQ(transfer.completion, 0) << transfer.completionText;
    EXPECT_EQ(transfer.pagesReceived, int(table.size()));
}

} // namespace
