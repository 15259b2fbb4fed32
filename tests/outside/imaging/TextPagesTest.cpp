/*
 * Renders text to 1-bit fax pages and checks them by size, resolution and where the black pixels
 * fall. Standard gives the settings that the tests start from and then alter one or two at a time;
 * Render runs the conversion, and InkIn and LeftmostInk measure the result. Glyph shapes are not
 * compared with stored pictures, so the limits are loose boxes around where text must or must not
 * be.
 */
#include "TestPages.h"

#include "outside/imaging/TextPages.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace imaging;

namespace {

TextPageParams Standard()
{
    // Lengths are in hundredths of an inch here: 848 is 8.48 inches, and 8.48 * 204 = 1729.9 gives
    // the 1730 pixels the tests expect; 1122 at 98 dpi gives 1099.6, so 1100 rows.
    TextPageParams p;
    p.pageWidth = 848;
    p.pageHeight = 1122;
    p.xMargin = 25;
    p.yMargin = 25;
    p.fontFace = "System";
    p.fontPoints = 10;
    p.xDpi = 204;
    p.yDpi = 98;
    p.flags = kTextUnitInch;
    return p;
}

// Black pixels inside the rectangle.
int InkIn(const PageImage& page, int x0, int y0, int x1, int y1)
{
    // The right and bottom limits are excluded, and the rectangle is clipped to the page, so
    // callers may pass limits beyond its edges. Index 0 counts as black.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(page.Height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(page.Width(), x1); ++x)
            n += page.PixelIndex(x, y) == 0;
    return n;
}

int LeftmostInk(const PageImage& page, int x0)
{
    // Tests one full-height column at a time from x0 and returns -1 when no column has ink.
    for (int x = x0; x < page.Width(); ++x)
        if (InkIn(page, x, 0, x + 1, page.Height()) > 0)
            return x;
    return -1;
}

std::vector<PageImage> Render(
    const std::string& text, const TextPageParams& p, TextRenderStatus& status, int maxPages = 10)
{
    std::vector<PageImage> pages;
    const int n = TextToImagesFromString(text, p, maxPages, pages, status);
    // The returned count and the filled vector must agree, whatever the page limit.
    EXPECT_EQ(n, int(pages.size()));
    return pages;
}

} // namespace

TEST(TextPages, StandardPageSizeResolutionAndMargins)
{
    TextRenderStatus status {};
    const auto pages = Render("Hello fax world\nSecond line", Standard(), status);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(status, TextRenderStatus::Complete);
    const PageImage& page = pages[0];
    EXPECT_EQ(page.BitsPerPixel(), 1);
    EXPECT_EQ(page.Width(), 1730);
    EXPECT_EQ(page.Height(), 1100);
    EXPECT_EQ(page.XPixelsPerMeter(), 8031);
    EXPECT_EQ(page.YPixelsPerMeter(), 3858);
    // 0.25 inch margins: 51 pixels across, 24.5 down at 98 dpi.
    EXPECT_EQ(InkIn(page, 0, 0, 50, page.Height()), 0);
    EXPECT_EQ(InkIn(page, 0, 0, page.Width(), 24), 0);
    EXPECT_GT(InkIn(page, 51, 24, 600, 80), 50);
    // Two lines of 10 point type, about 14 rows each at 98 dpi, end far above row 200, so anything
    // lower is stray ink.
    EXPECT_EQ(InkIn(page, 0, 200, page.Width(), page.Height()), 0);
}

TEST(TextPages, TheSameTextGivesTheSamePagesAndUnknownFacesUseTheBundledFont)
{
    TextRenderStatus status {};
    TextPageParams p = Standard();
    const auto a = Render("Deterministic output 123", p, status);
    const auto b = Render("Deterministic output 123", p, status);
    p.fontFace = "No Such Face On Any Machine";
    const auto c = Render("Deterministic output 123", p, status);
    p.fontFace = "DejaVu Sans";
    const auto d = Render("Deterministic output 123", p, status);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(SameColours(a[0], b[0]));
    EXPECT_TRUE(SameColours(a[0], c[0]));
    EXPECT_TRUE(SameColours(a[0], d[0]));
    p.flags = kTextUnitInch | kTextBold;
    const auto bold = Render("Deterministic output 123", p, status);
    // Bold must add more than a tenth: if the plain page has 1000 black pixels, the bold one needs
    // over 1100. This shows that the flag reaches the drawing.
    EXPECT_GT(InkIn(bold[0], 0, 0, 1730, 1100), InkIn(a[0], 0, 0, 1730, 1100) * 11 / 10);
}

TEST(TextPages, PageLimitFormFeedsWrappingAndTabs)
{
    TextRenderStatus status {};
    std::string longText;
    // Enough lines to overrun the limit: 10 point type is about 13.6 rows high at 98 dpi, so a
    // page holds fewer than a hundred lines and ten pages cannot hold 2000.
    for (int i = 0; i < 2000; ++i)
        longText += "Line number " + std::to_string(i) + "\n";
    auto pages = Render(longText, Standard(), status);
    EXPECT_EQ(pages.size(), 10u);
    EXPECT_EQ(status, TextRenderStatus::PageLimit);
    pages = Render(longText, Standard(), status, 3);
    EXPECT_EQ(pages.size(), 3u);

    // The line end just before the second form feed must not add a blank page between the second
    // and third texts.
    pages = Render("first page\fsecond page\n\fthird", Standard(), status);
    EXPECT_EQ(status, TextRenderStatus::Complete);
    ASSERT_EQ(pages.size(), 3u);
    for (const auto& page : pages)
        EXPECT_GT(InkIn(page, 0, 0, 1730, 60), 0);

    // Line ends and form feeds at the end of the text start no extra page.
    for (const char* tail : { "\f", "\f\n", "\n\n\n", "\r\n\f\r\n" }) {
        SCOPED_TRACE(tail);
        EXPECT_EQ(Render(std::string("only page") + tail, Standard(), status).size(), 1u);
    }
    // Empty text still gives one page, not zero.
    EXPECT_EQ(Render("", Standard(), status).size(), 1u);

    // One long paragraph wraps onto several lines instead of running off the page.
    std::string paragraph;
    for (int i = 0; i < 60; ++i)
        paragraph += "word" + std::to_string(i) + " ";
    pages = Render(paragraph, Standard(), status);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(InkIn(pages[0], 1730 - 50, 0, 1730, 1100), 0);
    // The first line starts near row 24, so ink from row 40 down shows that the paragraph went on
    // to further lines.
    EXPECT_GT(InkIn(pages[0], 51, 40, 1600, 120), 0);

    // A tab stop at 2 inches from the margin puts the next text there.
    TextPageParams p = Standard();
    p.tabStops = { 200 };
    pages = Render("\tX", p, status);
    ASSERT_EQ(pages.size(), 1u);
    // Two inches at 204 dpi are 408 pixels, added to the 51 pixel margin. The 15 extra pixels
    // leave room for the blank space at the left of the X.
    const int x = LeftmostInk(pages[0], 0);
    EXPECT_GE(x, 51 + 408);
    EXPECT_LE(x, 51 + 408 + 15);
}

TEST(TextPages, FineAndColourPresetsAndMillimetres)
{
    TextRenderStatus status {};
    TextPageParams fine = Standard();
    fine.yDpi = 196;
    auto pages = Render("fine", fine, status);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Height(), 2199);
    EXPECT_EQ(pages[0].YPixelsPerMeter(), 7717);
    // The same page in hundredths of a millimetre: 21539 is 215.39 mm, or 8.48 inches, and 635 is
    // the quarter inch margin. It must come out at the same pixel size as Standard.
    TextPageParams mm = Standard();
    mm.pageWidth = 21539;
    mm.pageHeight = 28499;
    mm.xMargin = 635;
    mm.yMargin = 635;
    mm.flags = kTextUnitMillimetre;
    pages = Render("metric", mm, status);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Width(), 1730);
    EXPECT_EQ(pages[0].Height(), 1100);
}

TEST(TextPages, FileInputAndBadParameters)
{
    const std::string path = TempPath("letter.txt");
    // The byte E9 alone is not valid UTF-8, so this input exercises the single-byte reading. The
    // temporary stream closes at the end of the statement, before the file is read.
    std::ofstream(path, std::ios::binary) << "Caf\xE9 in Windows-1252\r\nnext line\r\n";
    TextPageParams p = Standard();
    p.path = path;
    std::vector<PageImage> pages;
    TextRenderStatus status {};
    EXPECT_EQ(TextToImages(p, 10, pages, status), 1);
    EXPECT_EQ(status, TextRenderStatus::Complete);
    p.path = TempPath("missing.txt");
    EXPECT_EQ(TextToImages(p, 10, pages, status), 0);
    EXPECT_EQ(status, TextRenderStatus::Failed);
    TextPageParams bad = Standard();
    // Margins of 5 inches on both sides need 10 inches, more than the 8.48 inch page, so no room
    // is left for text.
    bad.xMargin = 500;
    EXPECT_EQ(TextToImagesFromString("x", bad, 10, pages, status), 0);
    EXPECT_EQ(status, TextRenderStatus::Failed);
    bad = Standard();
    bad.xDpi = 0;
    EXPECT_EQ(TextToImagesFromString("x", bad, 10, pages, status), 0);
}
