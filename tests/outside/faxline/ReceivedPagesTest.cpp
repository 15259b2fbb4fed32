// What the simulated line's receiver prints: the header band drawn on every bilevel page
// (read back by OCR), and colour faxes as JPEG pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "outside/faxline/Calyx.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"

namespace {

// Gives an empty string both when no TIFF is there and when there are several, so one check for
// empty in the caller covers a lost fax and a doubled one. The log kept in the same folder is
// passed over by its extension.
std::string OnlyFile(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".tif")
            files.push_back(entry.path().string());
    return files.size() == 1 ? files[0] : std::string();
}

// The text of a band of one page, read by OCR, with runs of blanks made one.
std::string ReadBand(const std::string& tiff, int page, int height, const std::string& work)
{
    // The page number is part of the name, so the bands of one fax do not overwrite each other in
    // the work folder.
    const std::string png = work + "/band" + std::to_string(page) + ".png";
    // The index in brackets picks the page, counted from 0. The crop keeps the top rows at full
    // fax width, and doubling the size gives the OCR larger letters to read.
    RunCommand("gm convert '" + tiff + "[" + std::to_string(page) + "]' -crop 1728x" + std::to_string(height)
        + "+0+0 -scale 200% '" + png + "'");
    // One thread: OpenMP's worker threads made tesseract crawl on a loaded machine.
    std::string text = RunCommand("OMP_THREAD_LIMIT=1 tesseract '" + png + "' - --psm 6 2>/dev/null");
    // Line ends and tabs count as blanks, so a phrase is found wherever the OCR broke it: "PAGE
    // 1\n\nOF 2" becomes "PAGE 1 OF 2".
    std::string out;
    for (char c : text) {
        const char d = (c == '\n' || c == '\t') ? ' ' : c;
        if (!(d == ' ' && !out.empty() && out.back() == ' '))
            out += d;
    }
    return out;
}

// Sends two pages with a three-part header, then checks the received file twice: its format
// through tiffinfo, and the words in each page's band through OCR.
TEST(ReceivedPages, EveryBilevelPageCarriesTheHeader)
{
    FaxlineFixture env("Lines=1\nDialSeconds=0\nSecondsPerPage=0\n");
    const std::string pages = env.folder + "/docpages.tif";
    WriteTestPages(pages, 2, 1728, 400);
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);

    TSFaxParam param;
    param.totalPages = 2;
    param.compression = 4;
    // A calling card in the dial string: the header shows the number alone.
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", "9,,5551234,,,987654");
    // This is the number that the header's %f and the log are expected to show, while the longer
    // dial string above must appear in neither.
    std::snprintf(param.displayNumber, sizeof param.displayNumber, "%s", "5551234");
    TCFaxNormal* fax = CreateSendFax('N', &param);
    TSHeaderContext header;
    std::snprintf(header.lines[0], sizeof header.lines[0], "%s", "FROM ACME");
    std::snprintf(header.lines[1], sizeof header.lines[1], "%s", "TO %f");
    std::snprintf(header.lines[2], sizeof header.lines[2], "%s", "PAGE %c OF %p");
    for (auto& font : header.fonts) {
        std::snprintf(font.face, sizeof font.face, "%s", "DejaVu Sans");
        font.size = 30;
        font.weight = 400;
    }
    header.height = 50;
    ASSERT_EQ(SetFaxHeader(fax, &header), 0);
    header = TSHeaderContext {}; // the layer kept its own copy
    ASSERT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, pages.c_str(), 0), 0);
    ASSERT_EQ(SetFaxImagePage(fax, 1, FAXIMG_TIFF_G4, pages.c_str(), 1), 0);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    ASSERT_TRUE(env.PumpUntilEnd(fax));
    TSSessionParameters session;
    fax->GetSessionParam(&session);
    ASSERT_EQ(session.terminationStatus, 0);
    ClearFaxObj(fax);

    const std::string file = OnlyFile(env.outbox);
    ASSERT_FALSE(file.empty());
    const std::string report = RunCommand("tiffinfo '" + file + "' 2>&1");
    EXPECT_EQ(CountTiffPages(report), 2) << report;
    // The length is still the 400 rows of the source page, so the band of 50 rows takes its place
    // within the page and does not lengthen it.
    EXPECT_NE(report.find("Image Width: 1728 Image Length: 400"), std::string::npos) << report;
    EXPECT_NE(report.find("CCITT Group 4"), std::string::npos) << report;
    EXPECT_NE(report.find("Resolution: 204, 196 pixels/inch"), std::string::npos) << report;

    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        // The height read equals header.height, so text found here comes from the band and not
        // from the page below it.
        const std::string text = ReadBand(file, page, 50, env.folder);
        EXPECT_NE(text.find("FROM ACME"), std::string::npos) << text;
        EXPECT_NE(text.find("TO 5551234"), std::string::npos) << text;
        // The loop counts pages from 0 but %c prints from 1: page 0 must read "PAGE 1 OF 2".
        EXPECT_NE(text.find("PAGE " + std::to_string(page + 1) + " OF 2"), std::string::npos) << text;
        EXPECT_EQ(text.find("987654"), std::string::npos) << text;
    }
    const std::string log = RunCommand("cat '" + env.outbox + "/received.log'");
    // The row gives the port and the shown number, then 2 for the pages and 0 for the status.
    EXPECT_NE(log.find("\"COM1\",\"5551234\",2,0"), std::string::npos) << log;
    EXPECT_EQ(log.find("987654"), std::string::npos) << log;
}

// Faxes built side by side share a header only where it is the same: each receives its own.
TEST(ReceivedPages, FaxesBuiltTogetherEachCarryTheirOwnHeader)
{
    FaxlineFixture env("Lines=1\nDialSeconds=0\nSecondsPerPage=0\n");
    const std::string pages = env.folder + "/docpages.tif";
    WriteTestPages(pages, 1, 1728, 400);
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    TSFaxParam param;
    param.totalPages = 1;
    param.compression = 4;
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", "5551234");
    // Builds a one-page fax that differs from its siblings in the sender's name alone. It uses
    // EXPECT because ASSERT returns without a value, which a lambda returning the fax cannot do.
    const auto faxWithHeader = [&](const char* from) {
        TCFaxNormal* fax = CreateSendFax('N', &param);
        TSHeaderContext header;
        std::snprintf(header.lines[0], sizeof header.lines[0], "%s", from);
        for (auto& font : header.fonts) {
            std::snprintf(font.face, sizeof font.face, "%s", "DejaVu Sans");
            font.size = 30;
            font.weight = 400;
        }
        header.height = 50;
        EXPECT_EQ(SetFaxHeader(fax, &header), 0);
        EXPECT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, pages.c_str(), 0), 0);
        return fax;
    };
    // The first and third headers are equal and the second differs, so a header shared too widely
    // shows up as the wrong name on some page. All three faxes exist before the first is sent.
    const char* senders[] = { "FROM ACME", "FROM ZENITH", "FROM ACME" };
    std::vector<TCFaxNormal*> faxes;
    for (const char* from : senders)
        faxes.push_back(faxWithHeader(from));
    // Each fax is pumped to its end before the next is sent, so the numbers in the received file
    // names follow the order of senders.
    for (TCFaxNormal* fax : faxes) {
        ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
        ASSERT_TRUE(env.PumpUntilEnd(fax));
        ClearFaxObj(fax);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        char name[32];
        // Received files are numbered from 1 with six digits: i = 0 reads /fax000001.tif.
        std::snprintf(name, sizeof name, "/fax%06d.tif", i + 1);
        const std::string text = ReadBand(env.outbox + name, 0, 50, env.folder);
        EXPECT_NE(text.find(senders[i]), std::string::npos) << text;
        // Finding the right name is not enough, since two headers might be drawn over each other.
        // The other sender's name must be absent as well.
        EXPECT_EQ(text.find(i == 1 ? "ACME" : "ZENITH"), std::string::npos) << text;
    }
}

// Sends two JPEG files as one colour fax and checks that they arrive as two JPEG pages of a single
// TIFF, with size and colour kept.
TEST(ReceivedPages, ColourFaxIsKeptAsJpegPages)
{
    FaxlineFixture env("Lines=1\nDialSeconds=0\nSecondsPerPage=0\n");
    const std::string first = env.folder + "/docpages00001.jpg";
    const std::string second = env.folder + "/docpages00002.jpg";
    WriteTestJpeg(first, 320, 200);
    WriteTestJpeg(second, 320, 200);
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    TSFaxParam param;
    param.totalPages = 2;
    param.compression = 1;
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", "5551234");
    TCFaxNormal* fax = CreateSendFax('C', &param);
    ASSERT_EQ(SetFaxImagePage(fax, 0, FAXIMG_JPEG_COLOUR, first.c_str(), 0), 0);
    ASSERT_EQ(SetFaxImagePage(fax, 1, FAXIMG_JPEG_COLOUR, second.c_str(), 1), 0);
    ASSERT_EQ(CalyxSendFax(port, fax, 0), 0);
    ASSERT_TRUE(env.PumpUntilEnd(fax));
    ClearFaxObj(fax);
    const std::string file = OnlyFile(env.outbox);
    ASSERT_FALSE(file.empty());
    const std::string report = RunCommand("tiffinfo '" + file + "' 2>&1");
    EXPECT_EQ(CountTiffPages(report), 2) << report;
    EXPECT_NE(report.find("Compression Scheme: JPEG"), std::string::npos) << report;
    EXPECT_NE(report.find("Samples/Pixel: 3"), std::string::npos) << report;
    // A colour page keeps its own 320 by 200 size; it is not brought to the 1728 width of the
    // bilevel pages.
    EXPECT_NE(report.find("Image Width: 320 Image Length: 200"), std::string::npos) << report;
    // The colour survives: the page reads back red.
    const std::string pixel
        = RunCommand("gm convert '" + file + "[0]' -crop 1x1+160+100 -depth 8 txt:- 2>/dev/null | tail -1");
    EXPECT_NE(pixel.find("(2"), std::string::npos) << pixel; // red channel near 200
}

} // namespace
