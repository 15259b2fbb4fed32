/*
 * Sends one page with a header through ClassOneBackend and looks for the header's ink in the TIFF
 * the far end wrote. The line is opened and set up first, then the document and its header are
 * built and sent with a control that never aborts. Counting dark pixels in the top band shows that
 * the header travelled as part of the page image.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <tiffio.h>
#include <vector>

#include "outside/faxline/modem/ClassOneBackend.h"
#include "tests/outside/faxline/modem/FaxPages.h"
#include "tests/outside/faxline/modem/VirtualModem.h"
#include "tests/support/TestEnv.h"

namespace {

class QuietControl : public CallControl {
public:
    void Dialing() override { }
    void FaxSessionStarted() override { }
    void PageSent(int) override { }
    bool AbortRequested() const override { return false; }
    // Returns at once without sleeping; true reports that no abort came.
    bool WaitUnlessAborted(std::chrono::milliseconds) override { return true; }
};

// Black pixels in rows [from, to) of the first page of a TIFF.
int BlackPixels(const std::string& path, uint32_t from, uint32_t to)
{
    // A file that can't be opened gives -1 and one that can't be decoded gives 0, so both fail the
    // caller's check for more than 100 pixels.
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return -1;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint32_t> rgba(static_cast<size_t>(width) * height);
    int black = 0;
    // The top-left orientation puts the page's first row at index 0, so from and to count down
    // from the top edge.
    if (TIFFReadRGBAImageOriented(tif, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0))
        for (uint32_t y = from; y < std::min(to, height); ++y)
            for (uint32_t x = 0; x < width; ++x)
                black += TIFFGetR(rgba[static_cast<size_t>(y) * width + x]) < 128 ? 1 : 0;
    TIFFClose(tif);
    return black;
}

// The header band is drawn into the page before it goes on the line: the far end prints it.
TEST(HeaderOverModem, TheReceivedPageCarriesTheHeader)
{
    const std::string received = TestTempRoot() + "/header-received.tif";
    VirtualModem modem(received);
    ClassOneBackend backend;
    int error = 0;
    auto line = backend.Open({ "COM1", modem.devicePath() }, &error);
    ASSERT_TRUE(line);
    LineOptions options;
    options.dialTimeoutMs = 20000;
    ASSERT_EQ(line->SetUp(options), TS_SENT);

    SendDocument document;
    document.param.totalPages = 1;
    std::snprintf(document.param.dialNumber, sizeof document.param.dialNumber, "%s", "5550105");
    // The test page has nothing in its top 40 rows: what is there comes from the header.
    document.pages.push_back({ MakeFaxPages(1, true).front(), {} });
    auto header = std::make_shared<TSHeaderContext>();
    std::snprintf(header->lines[0], sizeof header->lines[0], "%s", "FROM SENDWELL");
    // Copied through "%s", so %c and %p reach the header as literal text and are not taken as
    // printf conversions.
    std::snprintf(header->lines[2], sizeof header->lines[2], "%s", "PAGE %c OF %p");
    for (auto& font : header->fonts) {
        std::snprintf(font.face, sizeof font.face, "%s", "DejaVu Sans");
        font.size = 24;
        font.weight = 400;
    }
    header->height = 36;
    // The move empties the local pointer, so the header must be complete by now.
    document.header = std::move(header);
    QuietControl control;
    const CallResult result = line->Send(document, options, control);
    ASSERT_EQ(result.terminationStatus, TS_SENT);
    // Lets the modem's thread finish its side before its record and the received file are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(modem.received().pages, 1);
    // The band is the header's own height, 36 rows, and stops short of the page's frame at row 40.
    EXPECT_GT(BlackPixels(received, 0, 36), 100);
}

} // namespace
