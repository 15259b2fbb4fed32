/*
 * Checks the page type itself: resolution conversion, creation and its limits, the byte layout of
 * pixels at each depth, and explicit copy and move. It then covers two neighbours that produce or
 * take pages: text rendering, which must refuse without a GUI application, and the conversion to
 * and from QImage.
 */
#include "outside/imaging/PageImage.h"

#include <gtest/gtest.h>

using namespace imaging;

TEST(PageImage, ResolutionRoundsLikeThePageFiles)
{
    const struct {
        int dpi;
        int ppm;
    } cases[] = { { 204, 8031 }, { 98, 3858 }, { 196, 7717 }, { 200, 7874 }, { 300, 11811 }, { 72, 2835 } };
    // Both directions round to the nearest whole number. 196 / 0.0254 is 7716.5, stored as 7717;
    // 3858 * 0.0254 is 97.99 and must read as 98, where cutting off would give 97.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(DpiToPixelsPerMeter(c.dpi), c.ppm);
        EXPECT_EQ(PixelsPerMeterToDpi(c.ppm), c.dpi);
    }
}

TEST(PageImage, CreateGivesWhitePageWithDefaultPalette)
{
    for (int bpp : { 1, 4, 8, 24 }) {
        SCOPED_TRACE(bpp);
        PageImage page = PageImage::Create(13, 5, bpp);
        ASSERT_FALSE(page.IsNull());
        // Rows are padded to a multiple of 4 bytes: 13 pixels of 24 bits need 39 bytes, so the
        // stride is at least 40.
        EXPECT_EQ(page.Stride() % 4, 0u);
        EXPECT_GE(page.Stride() * 8, size_t(13 * bpp));
        EXPECT_EQ(page.PixelColor(12, 4), MakeRgb(255, 255, 255));
        EXPECT_EQ(page.Palette().size(), bpp == 24 ? 0u : size_t(1) << bpp);
    }
}

TEST(PageImage, RefusesBadOrHugeSizesWithoutAllocating)
{
    EXPECT_TRUE(PageImage::Create(0, 10, 1).IsNull());
    EXPECT_TRUE(PageImage::Create(10, -1, 8).IsNull());
    EXPECT_TRUE(PageImage::Create(10, 10, 2).IsNull());
    // This page would need about 12.7 billion bytes, more than 32-bit arithmetic can hold, so the
    // size must be worked out in a wider type before it is refused.
    EXPECT_TRUE(PageImage::Create(65000, 65000, 24).IsNull());
    EXPECT_TRUE(PageImage::Create(PageImage::kMaxDimension + 1, 1, 1).IsNull());
}

TEST(PageImage, PixelAccessAtEveryDepthAndExplicitCopy)
{
    PageImage one = PageImage::Create(17, 2, 1);
    one.SetPixelIndex(9, 1, 0);
    // The leftmost pixel is the highest bit. Pixel 9 is the second bit of byte 1, and clearing it
    // turns 0xFF into 0xBF.
    EXPECT_EQ(one.Row(1)[1], 0xBF);
    PageImage four = PageImage::Create(5, 1, 4);
    four.SetPixelIndex(1, 0, 3);
    four.SetPixelIndex(2, 0, 9);
    // The left pixel of a pair takes the high half of the byte. Pixels 0 and 3 keep the white
    // index 15, which gives F3 and 9F.
    EXPECT_EQ(four.Row(0)[0], 0xF3);
    EXPECT_EQ(four.Row(0)[1], 0x9F);
    PageImage rgb = PageImage::Create(2, 2, 24);
    rgb.SetPixelColor(1, 1, MakeRgb(10, 20, 30));
    rgb.SetDpi(204, 98);
    PageImage copy = rgb.Copy();
    EXPECT_EQ(copy.PixelColor(1, 1), MakeRgb(10, 20, 30));
    // Byte 3 starts the second pixel, so red is stored first.
    EXPECT_EQ(copy.Row(1)[3], 10);
    EXPECT_EQ(copy.XPixelsPerMeter(), 8031);
    EXPECT_EQ(copy.YPixelsPerMeter(), 3858);
    PageImage moved = std::move(copy);
    EXPECT_TRUE(copy.IsNull());
    EXPECT_FALSE(moved.IsNull());
}

#include "outside/imaging/TextPages.h"

// This program runs with a QCoreApplication only: text pages must refuse, not crash.
TEST(PageImage, TextPagesWithoutAGuiApplicationFailCleanly)
{
    std::vector<PageImage> pages;
    // Starts as Complete so that Failed below proves the call has set it.
    TextRenderStatus status = TextRenderStatus::Complete;
    TextPageParams params;
    params.pageWidth = 848;
    params.pageHeight = 1122;
    EXPECT_EQ(TextToImagesFromString("text", params, 10, pages, status), 0);
    EXPECT_EQ(status, TextRenderStatus::Failed);
    EXPECT_TRUE(pages.empty());
}

#include "outside/imaging/QImageBridge.h"

#include "TestPages.h"

TEST(PageImage, QImageBridgeKeepsColoursResolutionAndDepth)
{
    const struct {
        PageImage page;
        QImage::Format format;
        // QImage has no 4-bit format, so such a page travels as 8 bits and comes back at that
        // depth.
        int backBits;
    } cases[] = { { MakeBilevelPage(), QImage::Format_Mono, 1 }, { MakePalette4Page(), QImage::Format_Indexed8, 8 },
        { MakeGreyPage(), QImage::Format_Indexed8, 8 }, { MakeColourPage(), QImage::Format_RGB888, 24 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.BitsPerPixel());
        const QImage image = ToQImage(c.page);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.dotsPerMeterX(), c.page.XPixelsPerMeter());
        for (int y = 0; y < c.page.Height(); ++y)
            for (int x = 0; x < c.page.Width(); ++x)
                ASSERT_EQ(image.pixel(x, y) | 0xFF000000u, c.page.PixelColor(x, y)) << x << "," << y;
        const PageImage back = FromQImage(image);
        EXPECT_EQ(back.BitsPerPixel(), c.backBits);
        EXPECT_TRUE(SameColours(back, c.page));
        EXPECT_EQ(back.YPixelsPerMeter(), c.page.YPixelsPerMeter());
    }
    // Transparent images are laid on white paper.
    QImage argb(4, 4, QImage::Format_ARGB32);
    // Transparent pixels are black with zero alpha, so dropping the alpha would give black paper.
    argb.fill(Qt::transparent);
    argb.setPixel(1, 1, qRgba(255, 0, 0, 255));
    const PageImage flat = FromQImage(argb);
    EXPECT_EQ(flat.BitsPerPixel(), 24);
    EXPECT_EQ(flat.PixelColor(0, 0), MakeRgb(255, 255, 255));
    EXPECT_EQ(flat.PixelColor(1, 1), MakeRgb(255, 0, 0));
    EXPECT_TRUE(ToQImage(PageImage()).isNull());
}
