/*
 * Checks the display rules against fixed numbers: how mode bits combine, what the title text
 * shows, how zoom ratios step and shrink, and how page images become QImages and back. Most rule
 * tests run a table of cases through functions that depend on their arguments alone, with a trace
 * naming the failing row. The zoom steps are the exception: SetZoomSteps stores a set that
 * StepZoom falls back on, so the test that replaces it puts the earlier set back. The image tests
 * paint patterns whose averages can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "imaging/DisplayImage.h"
#include "imaging/DisplayMode.h"
#include "imaging/DisplayZoom.h"

using display::ZoomRatio;

TEST(DisplayModeTest, ModeBitsExcludeOneAnotherAndKeepTheRest)
{
    // Choosing kFit takes kScale out, yet kCenter stays, because centring is independent of the
    // size mode.
    const std::uint16_t centred = display::kScale | display::kCenter;
    EXPECT_EQ(display::WithMode(centred, display::kFit), display::kFit | display::kCenter);
    EXPECT_EQ(display::WithMode(display::kFit, display::kNormal), display::kNormal);
    EXPECT_EQ(display::WithMode(display::kNormal | display::kChangedImage, display::kScale),
        display::kScale | display::kChangedImage);
}

TEST(DisplayModeTest, TitleTexts)
{
    struct Case {
        std::uint16_t flags;
        int pages;
        int current;
        ZoomRatio zoom;
        const char* title;
    };
    // The page part appears when there is more than one page and counts from 1, so current 1 of 2
    // pages reads "2 of 2". The ratio follows Scale and Normal but not Preview, FitScreen or
    // FitToWidth. With no mode bit set the separator still stands, followed by nothing.
    const Case cases[] = {
        { display::kScale, 3, 0, { 1, 1, 1, 1 }, "/f/a.tif: 1 of 3 | Scale 1:1" },
        { display::kNormal, 1, 0, { 3, 2, 3, 2 }, "/f/a.tif | Normal 3:2" },
        { display::kFit, 2, 1, { 5, 1, 5, 1 }, "/f/a.tif: 2 of 2 | Preview" },
        { display::kFit | display::kCenter, 1, 0, { 1, 1, 1, 1 }, "/f/a.tif | Preview Center" },
        { display::kNormal | display::kCenter, 1, 0, { 1, 4, 1, 4 }, "/f/a.tif | Normal Center 1:4" },
        { display::kFitScreen, 1, 0, { 1, 1, 1, 1 }, "/f/a.tif | FitScreen" },
        { display::kFitToWidth, 1, 0, { 1, 1, 1, 1 }, "/f/a.tif | FitToWidth" },
        { 0, 1, 0, { 1, 1, 1, 1 }, "/f/a.tif | " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(display::DocumentTitle("/f/a.tif", c.pages, c.current, c.flags, c.zoom), c.title);
    }
}

TEST(DisplayZoomTest, StepsWalkThroughEnlargeAndReduceTables)
{
    // Entries are read against base: enlarge 150 over 100 gives 3:2, while reduce 200 over 100
    // gives 1:2. These steps are passed in, so the stored set plays no part here.
    ZoomSteps steps;
    steps.base = 100;
    steps.enlarge = { 100, 150, 200 };
    steps.reduce = { 100, 200, 400 };
    struct Case {
        ZoomRatio from;
        bool in;
        ZoomRatio to;
    };
    // The last step in either direction repeats itself. A ratio between two steps moves to its
    // neighbour: 7:10 goes in to 1:1 and out to 1:2.
    const Case cases[] = {
        { { 1, 1, 1, 1 }, true, { 3, 2, 3, 2 } },
        { { 3, 2, 3, 2 }, true, { 2, 1, 2, 1 } },
        { { 2, 1, 2, 1 }, true, { 2, 1, 2, 1 } },
        { { 1, 1, 1, 1 }, false, { 1, 2, 1, 2 } },
        { { 1, 2, 1, 2 }, false, { 1, 4, 1, 4 } },
        { { 1, 4, 1, 4 }, false, { 1, 4, 1, 4 } },
        { { 7, 10, 7, 10 }, true, { 1, 1, 1, 1 } },
        { { 7, 10, 7, 10 }, false, { 1, 2, 1, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.hNum) + ":" + std::to_string(c.from.hDen) + (c.in ? " in" : " out"));
        EXPECT_EQ(display::StepZoom(c.from, c.in, steps), c.to);
    }
}

TEST(DisplayZoomTest, StepsFollowTheStoredRules)
{
    // Kept for two uses: each bad set starts from it, so that one change at a time is tested, and
    // it is stored again at the end.
    const ZoomSteps builtIn = display::GetZoomSteps();
    ZoomSteps bad = builtIn;
    bad.enlarge = { 100, 150, 150 };
    EXPECT_FALSE(display::SetZoomSteps(bad));
    bad = builtIn;
    bad.enlarge.front() = 99;
    EXPECT_FALSE(display::SetZoomSteps(bad));
    bad = builtIn;
    bad.reduce.push_back(5000); // an eleventh step
    EXPECT_FALSE(display::SetZoomSteps(bad));
    // A refused set must leave the stored steps untouched.
    EXPECT_EQ(display::GetZoomSteps().enlarge, builtIn.enlarge);

    ZoomSteps good;
    good.base = 10;
    good.enlarge = { 10, 20 };
    good.reduce = { 10, 30 };
    ASSERT_TRUE(display::SetZoomSteps(good));
    // Without a steps argument StepZoom uses the stored set: 30 over base 10 gives 1:3. A failing
    // EXPECT does not leave the test, so the built-in steps are still restored below.
    EXPECT_EQ(display::StepZoom({ 1, 1, 1, 1 }, false), (ZoomRatio { 1, 3, 1, 3 }));
    ASSERT_TRUE(display::SetZoomSteps(builtIn));
}

TEST(DisplayZoomTest, RatioForFactorIsReducedAndBounded)
{
    // Factors become fractions in lowest terms, even 1/3, which a double cannot hold exactly. The
    // limits are 64:1 and 1:64, so a factor of 0 still yields a usable ratio.
    EXPECT_EQ(display::RatioForFactor(2.5), (ZoomRatio { 5, 2, 5, 2 }));
    EXPECT_EQ(display::RatioForFactor(1.0 / 3.0), (ZoomRatio { 1, 3, 1, 3 }));
    EXPECT_EQ(display::RatioForFactor(1000.0), (ZoomRatio { 64, 1, 64, 1 }));
    EXPECT_EQ(display::RatioForFactor(0.0), (ZoomRatio { 1, 64, 1, 64 }));
}

// Halving uses whole numbers and drops the remainder: 96 over 204 goes 48:102, 24:51, 12:25, while
// 196 goes 98, 49, 24. The result is not brought to lowest terms, as 12:12 shows.
TEST(DisplayZoomTest, FrameZoomScalesByDpiAndHalvesLargeNumerators)
{
    // Scale mode: 96 dpi screen over a 204 x 196 dpi page, halved until the numerators are <= 16.
    EXPECT_EQ(display::FrameZoom({ 1, 1, 1, 1 }, true, 96, 96, 204, 196), (ZoomRatio { 12, 25, 12, 24 }));
    // An image without resolution takes the screen's.
    EXPECT_EQ(display::FrameZoom({ 1, 1, 1, 1 }, true, 96, 96, 0, 0), (ZoomRatio { 12, 12, 12, 12 }));
    // Normal mode leaves small ratios as they are.
    EXPECT_EQ(display::FrameZoom({ 3, 2, 3, 2 }, false, 96, 96, 200, 200), (ZoomRatio { 3, 2, 3, 2 }));
    // Halving stops before a denominator would reach 0.
    EXPECT_EQ(display::FrameZoom({ 64, 1, 64, 1 }, false, 96, 96, 200, 200), (ZoomRatio { 64, 1, 64, 1 }));
    // One halving is possible here, since the denominator 2 becomes 1; the next would make it 0,
    // so 32 stays although it is above 16.
    EXPECT_EQ(display::FrameZoom({ 64, 2, 64, 2 }, false, 96, 96, 200, 200), (ZoomRatio { 32, 1, 32, 1 }));
}

TEST(DisplayZoomTest, LensStepsStayBetweenTenAndSixty)
{
    // Passing false raises the ratio and true lowers it, over a fixed denominator of 10. A step is
    // about a tenth of the value: 30 falls to 27.
    ZoomRatio lens = display::kInitialLensRatio;
    lens = display::StepLens(lens, false);
    EXPECT_EQ(lens, (ZoomRatio { 33, 10, 33, 10 }));
    for (int i = 0; i < 40; ++i)
        lens = display::StepLens(lens, false);
    EXPECT_EQ(lens.hNum, 60);
    for (int i = 0; i < 40; ++i)
        lens = display::StepLens(lens, true);
    EXPECT_EQ(lens, (ZoomRatio { 10, 10, 10, 10 }));
    EXPECT_EQ(display::StepLens({ 30, 10, 30, 10 }, true), (ZoomRatio { 27, 10, 27, 10 }));
}

TEST(DisplayImageTest, PagesAreShownInPlaceAndReducedToGrey)
{
    imaging::PageImage lines = imaging::PageImage::Create(64, 64, 1);
    for (int y = 0; y < 64; y += 4) {
        for (int x = 0; x < 64; ++x)
            lines.SetPixelIndex(x, y, 0);
    }
    const QImage shown = DisplayImageOf(lines);
    ASSERT_EQ(shown.format(), QImage::Format_Mono);
    // The QImage points into the page's own bits, so the page has to outlive it.
    EXPECT_EQ(shown.constBits(), lines.Bits()); // no copy
    EXPECT_EQ(qGray(shown.pixel(3, 0)), 0);
    EXPECT_EQ(qGray(shown.pixel(3, 1)), 255);

    // A quarter of the size: each target pixel holds one black row of four.
    const QImage reduced = ReducedDisplayImage(shown, QSize(16, 16));
    ASSERT_EQ(reduced.size(), QSize(16, 16));
    // Each target pixel covers 4 by 4 source pixels, 4 black and 12 white: 255 * 12 / 16 = 191.25,
    // cut to 191.
    for (int y = 0; y < 16; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(qGray(reduced.pixel(5, y)), 191);
    }

    // A fax page is large enough to be reduced in bands on several threads: every band agrees.
    imaging::PageImage fax = imaging::PageImage::Create(1728, 2200, 1);
    for (int y = 0; y < 2200; y += 4) {
        for (int x = 0; x < 1728; ++x)
            fax.SetPixelIndex(x, y, 0);
    }
    const QImage faxReduced = ReducedDisplayImage(DisplayImageOf(fax), QSize(432, 550));
    // Mismatches are counted and checked once, so a broken band does not print up to 237,600
    // failures.
    int wrong = 0;
    for (int y = 0; y < 550; ++y) {
        for (int x = 0; x < 432; ++x)
            wrong += qGray(faxReduced.pixel(x, y)) != 191;
    }
    EXPECT_EQ(wrong, 0);

    imaging::PageImage colour = imaging::PageImage::Create(4, 2, 24);
    colour.SetPixelColor(0, 0, imaging::MakeRgb(200, 0, 0));
    colour.SetPixelColor(1, 0, imaging::MakeRgb(0, 100, 0));
    colour.SetPixelColor(0, 1, imaging::MakeRgb(0, 0, 40));
    colour.SetPixelColor(1, 1, imaging::MakeRgb(0, 0, 0));
    // The left 2 by 2 block averages each channel by itself: 200 / 4 = 50, 100 / 4 = 25, 40 / 4 =
    // 10. The right block was never painted and stays white.
    const QImage half = ReducedDisplayImage(DisplayImageOf(colour), QSize(2, 1));
    EXPECT_EQ(half.pixel(0, 0), qRgb(50, 25, 10));
    EXPECT_EQ(half.pixel(1, 0), qRgb(255, 255, 255));

    imaging::PageImage nibbles = imaging::PageImage::Create(3, 1, 4);
    nibbles.SetPixelIndex(1, 0, 4);
    // QImage has no 4-bit format, so these pixels are widened to one byte each while the palette
    // colours are kept.
    const QImage widened = DisplayImageOf(nibbles);
    EXPECT_EQ(widened.format(), QImage::Format_Indexed8);
    EXPECT_EQ(widened.pixel(1, 0), QRgb(nibbles.Palette()[4]));
}

TEST(DisplayImageTest, ClipboardPicturesKeepDepthAndResolution)
{
    QImage mono(10, 3, QImage::Format_Mono);
    mono.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    mono.fill(1);
    mono.setPixel(2, 1, 0);
    // QImage stores dots per metre: 8031 * 0.0254 rounds to 204 dpi and 7717 * 0.0254 to 196.
    mono.setDotsPerMeterX(8031);
    mono.setDotsPerMeterY(7717);
    const imaging::PageImage page = PageImageFromQImage(mono);
    ASSERT_EQ(page.BitsPerPixel(), 1);
    EXPECT_EQ(page.PixelIndex(2, 1), 0);
    EXPECT_EQ(page.PixelIndex(3, 1), 1);
    EXPECT_EQ(page.XDpi(), 204);
    EXPECT_EQ(page.YDpi(), 196);

    QImage argb(5, 5, QImage::Format_ARGB32);
    argb.fill(qRgb(10, 20, 30));
    const imaging::PageImage colour = PageImageFromQImage(argb);
    ASSERT_EQ(colour.BitsPerPixel(), 24);
    EXPECT_EQ(colour.PixelColor(4, 4), imaging::MakeRgb(10, 20, 30));
    // A null picture gives a null page, which callers can test for.
    EXPECT_TRUE(PageImageFromQImage(QImage()).IsNull());
}
