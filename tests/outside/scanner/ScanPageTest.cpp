// The page a device's bytes make, and the parameters that describe no readable page.
#include <gtest/gtest.h>

#include "outside/scanner/ScanPage.h"

namespace {

SANE_Parameters Frame(SANE_Frame format, int depth, int pixelsPerLine, int bytesPerLine)
{
    SANE_Parameters p {};
    p.format = format;
    p.last_frame = SANE_TRUE;
    p.depth = depth;
    p.pixels_per_line = pixelsPerLine;
    p.bytes_per_line = bytesPerLine;
    p.lines = -1;
    return p;
}

TEST(ScanPage, LinesAreReadAsTheParametersSay)
{
    // Two grey lines of three pixels, each padded to four bytes.
    const std::vector<uint8_t> data = { 10, 20, 30, 99, 40, 50, 60, 99 };
    std::string why;
    const imaging::PageImage page = scanner::PageOf(Frame(SANE_FRAME_GRAY, 8, 3, 4), data, 150, &why);
    ASSERT_FALSE(page.IsNull()) << why;
    EXPECT_EQ(page.Width(), 3);
    EXPECT_EQ(page.Height(), 2);
    EXPECT_EQ(page.Row(1)[2], 60);
}

TEST(ScanPage, LinesShorterThanTheirPixelsAreRefused)
{
    const struct {
        const char* name;
        SANE_Parameters frame;
    } cases[] = {
        { "grey, 8 bits", Frame(SANE_FRAME_GRAY, 8, 100, 50) },
        { "grey, 16 bits", Frame(SANE_FRAME_GRAY, 16, 100, 150) },
        { "colour", Frame(SANE_FRAME_RGB, 8, 100, 200) },
        { "line art", Frame(SANE_FRAME_GRAY, 1, 100, 12) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Four lines as long as the device says they are.
        const std::vector<uint8_t> data(size_t(c.frame.bytes_per_line) * 4, 0x55);
        std::string why;
        EXPECT_TRUE(scanner::PageOf(c.frame, data, 200, &why).IsNull());
        EXPECT_EQ(why, "The scanner sent its page in a form Sendwell cannot read.");
    }
}

} // namespace
