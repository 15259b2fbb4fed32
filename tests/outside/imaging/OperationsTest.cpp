/*
 * Runs the page operations on small synthetic pages and checks the result by pixel, size, depth
 * and resolution. The helpers supply the input: one page per supported depth, and a page of broken
 * bars whose skew can be measured. Where exact pixels can't be predicted, as in dithering and
 * halftoning, the mean grey of source and result is compared instead. The skew tests turn a level
 * page by a known angle and measure it again with FindSkew. The last test repeats deskewing and
 * cleaning through function pointers resolved from a module loaded at run time.
 */
#include "TestPages.h"

#include "outside/imaging/Cleanup.h"
#include "outside/imaging/Dither.h"
#include "outside/imaging/Geometry.h"
#include "outside/imaging/PixelAccess.h"
#include "outside/imaging/Scale.h"
#include "outside/imaging/Tone.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imaging;

namespace {

// Gives one page each of 1, 4, 8 and 24 bits, in that order. Pushing temporaries lets the vector
// move them, where a braced list would have to copy every page.
std::vector<PageImage> AllDepths()
{
    std::vector<PageImage> pages;
    pages.push_back(MakeBilevelPage());
    pages.push_back(MakePalette4Page());
    pages.push_back(MakeGreyPage());
    pages.push_back(MakeColourPage());
    return pages;
}

// Averages the grey plane on a scale of 0 to 255. The page must have pixels: an empty plane would
// give 0/0, a NaN that fails every comparison made with it.
double MeanGrey(const PageImage& page)
{
    const auto grey = GreyPlane(page);
    double sum = 0;
    for (auto v : grey)
        sum += v;
    return sum / double(grey.size());
}

// A page with thick horizontal black bars, like lines of text.
PageImage LinedPage()
{
    // The bars are 8 rows tall and repeat every 40 rows: 10 to 17, 50 to 57 and so on, ten in all.
    // The term (x / 9) % 5 leaves a 9-pixel gap in every 45 columns, like the spaces between
    // words: columns 54 to 89 are black, 90 to 98 white. The cleaning test below picks its
    // coordinates from this layout.
    PageImage page = PageImage::Create(600, 400, 1);
    for (int y = 0; y < 400; ++y)
        for (int x = 50; x < 550; ++x)
            if (y % 40 >= 10 && y % 40 < 18 && (x / 9) % 5 != 0)
                page.SetPixelIndex(x, y, 0);
    page.SetDpi(200, 200);
    return page;
}

} // namespace

TEST(Operations, QuarterTurnsAndFlipsAreExactAndReversible)
{
    for (const PageImage& page : AllDepths()) {
        SCOPED_TRACE(page.BitsPerPixel());
        PageImage r90 = Rotate90(page);
        ASSERT_FALSE(r90.IsNull());
        EXPECT_EQ(r90.Width(), page.Height());
        EXPECT_EQ(r90.BitsPerPixel(), page.BitsPerPixel());
        // Clockwise: the top-left pixel goes to the top-right corner.
        EXPECT_EQ(r90.PixelColor(page.Height() - 1, 0), page.PixelColor(0, 0));
        // A clockwise turn sends (x, y) to (height - 1 - y, x), so (5, 3) lands in column height -
        // 4, row 5. A point off the corner also catches a turn that mirrors the page.
        EXPECT_EQ(r90.PixelColor(page.Height() - 1 - 3, 5), page.PixelColor(5, 3));
        EXPECT_TRUE(SameColours(Rotate270(r90), page));
        EXPECT_TRUE(SameColours(Rotate180(Rotate180(page)), page));
        EXPECT_TRUE(SameColours(Rotate90(Rotate90(page)), Rotate180(page)));
        EXPECT_TRUE(SameColours(FlipHorizontal(FlipHorizontal(page)), page));
        EXPECT_TRUE(SameColours(FlipVertical(FlipVertical(page)), page));
        EXPECT_TRUE(SameColours(FlipVertical(FlipHorizontal(page)), Rotate180(page)));
        EXPECT_EQ(FlipHorizontal(page).PixelColor(0, 2), page.PixelColor(page.Width() - 1, 2));
    }
    // Uneven resolution shows that a quarter turn swaps the two axes: 204 x 98 dpi is 8031 x 3858
    // pixels per metre and must come back as 3858 x 8031, or the page would change its
    // proportions.
    PageImage fax = MakeBilevelPage();
    fax.SetDpi(204, 98);
    const PageImage turned = Rotate90(fax);
    EXPECT_EQ(turned.XPixelsPerMeter(), 3858);
    EXPECT_EQ(turned.YPixelsPerMeter(), 8031);
    EXPECT_TRUE(Rotate90(PageImage()).IsNull());
}

TEST(Operations, RotateAngleGrowsTheCanvasAndFillsWhite)
{
    for (const PageImage& page : AllDepths()) {
        SCOPED_TRACE(page.BitsPerPixel());
        PageImage turned = RotateAngle(page, 30.0);
        ASSERT_FALSE(turned.IsNull());
        EXPECT_EQ(turned.BitsPerPixel(), page.BitsPerPixel());
        const double r = 30.0 * M_PI / 180;
        // The canvas must hold the whole turned rectangle: width w cos r + h sin r, height w sin r
        // + h cos r. One pixel of slack allows for rounding to whole pixels. The corner checked
        // below lies outside the turned page, so it shows the fill colour.
        EXPECT_NEAR(turned.Width(), page.Width() * std::cos(r) + page.Height() * std::sin(r), 1.0);
        EXPECT_NEAR(turned.Height(), page.Width() * std::sin(r) + page.Height() * std::cos(r), 1.0);
        EXPECT_EQ(turned.PixelColor(0, 0), MakeRgb(255, 255, 255));
        // The centre stays where it was.
        EXPECT_LE(MaxColourDifference(RotateAngle(page, 0.0), page), 0);
    }
    // A full turn by 90 degrees matches the quarter turn (counter-clockwise = 270 clockwise).
    const PageImage grey = MakeGreyPage(20, 20);
    EXPECT_LE(MaxColourDifference(RotateAngle(grey, 90.0), Rotate270(grey)), 1);
}

TEST(Operations, CutSplitsAtTheRowAndRefusesOutsideThePage)
{
    const PageImage page = MakeColourPage(10, 30);
    PageImage first, second;
    // The first 12 rows, 0 to 11, go to second and the other 18 to first, so row 12 of the page
    // becomes row 0 of first. Swapping the two output arguments would swap the halves.
    ASSERT_TRUE(Cut(page, 12, first, second));
    EXPECT_EQ(second.Height(), 12);
    EXPECT_EQ(first.Height(), 18);
    EXPECT_EQ(second.PixelColor(3, 11), page.PixelColor(3, 11));
    EXPECT_EQ(first.PixelColor(3, 0), page.PixelColor(3, 12));
    // Rows 0 and 30 would leave one half empty, and -1 and 31 lie outside the 30 rows, so the
    // valid range is 1 to 29.
    for (int y : { 0, 30, -1, 31 }) {
        SCOPED_TRACE(y);
        EXPECT_FALSE(Cut(page, y, first, second));
    }
}

TEST(Operations, ScaleKeepsDepthSizeAndFlatAreas)
{
    for (const PageImage& page : AllDepths())
        for (ScaleMethod method : { ScaleMethod::Bilinear, ScaleMethod::Cubic })
            for (auto [w, h] : { std::pair { page.Width() * 2, page.Height() * 3 }, std::pair { 7, 5 } }) {
                SCOPED_TRACE(
                    std::to_string(page.BitsPerPixel()) + " bit to " + std::to_string(w) + "x" + std::to_string(h));
                PageImage scaled = Scale(page, method, w, h);
                ASSERT_FALSE(scaled.IsNull());
                EXPECT_EQ(scaled.Width(), w);
                EXPECT_EQ(scaled.Height(), h);
                EXPECT_EQ(scaled.BitsPerPixel(), page.BitsPerPixel());
                // The resolution is carried over unchanged although the pixel count differs, so a
                // caller who wants the same printed size has to set it anew.
                EXPECT_EQ(scaled.XPixelsPerMeter(), page.XPixelsPerMeter());
            }
    PageImage flat = PageImage::Create(50, 40, 24);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            flat.SetPixelColor(x, y, MakeRgb(90, 140, 200));
    // A flat page must keep its exact colour, at the corners too. Filter weights that don't add up
    // to one, or that count samples beyond the edge as black, would shift it.
    for (ScaleMethod method : { ScaleMethod::Bilinear, ScaleMethod::Cubic }) {
        PageImage down = Scale(flat, method, 17, 9);
        PageImage up = Scale(flat, method, 173, 91);
        EXPECT_EQ(down.PixelColor(8, 4), MakeRgb(90, 140, 200));
        EXPECT_EQ(up.PixelColor(0, 0), MakeRgb(90, 140, 200));
        EXPECT_EQ(up.PixelColor(172, 90), MakeRgb(90, 140, 200));
    }
    // Shrinking a fine pattern averages it instead of picking every n-th pixel.
    PageImage stripes = PageImage::Create(400, 10, 8);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 400; ++x)
            stripes.Row(y)[x] = (x % 2) ? 255 : 0;
    // Each output pixel covers ten columns, five of 0 and five of 255, so the average is 127.5.
    // Picking single columns would give 0 or 255, far outside the tolerance of 10.
    EXPECT_NEAR(Scale(stripes, ScaleMethod::Bilinear, 40, 10).Row(5)[20], 128, 10);
    EXPECT_TRUE(Scale(flat, ScaleMethod::Cubic, 0, 10).IsNull());
}

TEST(Operations, DitherKeepsTheMeanToneAtEveryTargetDepth)
{
    // A smooth grey ramp and a colour page.
    const PageImage ramp = MakeGreyPage(256, 64);
    const PageImage colour = MakeColourPage(120, 80);
    for (DitherKernel kernel :
        { DitherKernel::FloydSteinberg, DitherKernel::JarvisJudiceNinke, DitherKernel::Smooth, DitherKernel::Sharp })
        for (int bits : { 1, 4, 8 })
            for (const PageImage* page : { &ramp, &colour }) {
                SCOPED_TRACE("kernel " + std::to_string(int(kernel)) + " to " + std::to_string(bits) + " bits from "
                    + std::to_string(page->BitsPerPixel()));
                PageImage out = Dither(*page, kernel, bits);
                ASSERT_FALSE(out.IsNull());
                EXPECT_EQ(out.BitsPerPixel(), bits);
                EXPECT_EQ(out.XPixelsPerMeter(), page->XPixelsPerMeter());
                // Error diffusion hands the rounding error of a pixel on to its neighbours, so the
                // mean survives even when only black and white are left. The coarser targets get
                // more slack, 5 levels instead of 3.
                EXPECT_NEAR(MeanGrey(out), MeanGrey(*page), bits == 8 ? 3.0 : 5.0);
            }
    // Left end of the ramp is black, right end white, at 1 bit.
    PageImage bw = DitherFloyd(ramp, 1);
    EXPECT_EQ(bw.PixelIndex(0, 10), 0);
    EXPECT_EQ(bw.PixelIndex(255, 10), 1);
    // Two bits is no supported target depth and gives a null page.
    EXPECT_TRUE(Dither(ramp, DitherKernel::FloydSteinberg, 2).IsNull());
}

TEST(Operations, HalftoneMethodsAndIntensity)
{
    const PageImage ramp = MakeGreyPage(256, 64);
    for (HalftoneMethod method :
        { HalftoneMethod::LineArt, HalftoneMethod::ErrorDiffusion, HalftoneMethod::OrderedDither }) {
        SCOPED_TRACE(int(method));
        PageImage out = Halftone(ramp, method, 0);
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(out.BitsPerPixel(), 1);
        EXPECT_NEAR(MeanGrey(out), MeanGrey(ramp), 8.0);
        // Intensity 0 is neutral, a positive value lightens and a negative one darkens. The test
        // fixes the direction and a shift of more than 20 levels, not the exact amount.
        EXPECT_GT(MeanGrey(Halftone(ramp, method, 64)), MeanGrey(out) + 20);
        EXPECT_LT(MeanGrey(Halftone(ramp, method, -64)), MeanGrey(out) - 20);
    }
    // Line art is a plain threshold.
    PageImage art = Halftone(ramp, HalftoneMethod::LineArt, 0);
    // Column x of the ramp has grey x, so the threshold must fall between 127 and 129. Column 128
    // itself is left open.
    EXPECT_EQ(art.PixelIndex(127, 0), 0);
    EXPECT_EQ(art.PixelIndex(129, 0), 1);
}

TEST(Operations, ToneCurvesAndDepthChanges)
{
    const PageImage grey = MakeGreyPage(256, 4);
    const GreyTable identity = MakeGreyTable(0, 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(identity[std::size_t(i)], i);
    // The rows fit 128 + (input - 128) * (1 + value / 256) + dy, limited to 0 to 255. With value
    // 256 the slope is 2: 160 gives 128 + 64 = 192, and 192 gives 256, cut to 255. With value -128
    // the slope is one half, so 0 gives 64.
    const struct {
        int value, dy, input, output;
    } tables[]
        = { { 256, 0, 192, 255 }, { 256, 0, 160, 192 }, { -128, 0, 0, 64 }, { 0, 50, 100, 150 }, { 0, -255, 200, 0 } };
    for (const auto& t : tables) {
        SCOPED_TRACE(std::to_string(t.value) + "," + std::to_string(t.dy));
        EXPECT_EQ(MakeGreyTable(t.value, t.dy)[std::size_t(t.input)], t.output);
    }
    PageImage brighter = BrightnessContrast(grey, 20, 0);
    // Brightness is a percentage of the full range: 20 percent of 255 is 51. Contrast -100 below
    // makes the curve flat, so black and white both end at 128.
    EXPECT_EQ(brighter.Row(0)[100], 100 + 51);
    PageImage flatter = BrightnessContrast(grey, 0, -100);
    EXPECT_EQ(flatter.Row(0)[0], 128);
    EXPECT_EQ(flatter.Row(0)[255], 128);
    EXPECT_TRUE(SameColours(BrightnessContrast(grey, 0, 0), grey));
    // Palette pages keep their pixels and change their palette.
    const PageImage four = MakePalette4Page();
    PageImage darker = BrightnessContrast(four, -30, 0);
    EXPECT_EQ(darker.BitsPerPixel(), 4);
    EXPECT_EQ(darker.PixelIndex(3, 2), four.PixelIndex(3, 2));

    std::vector<PageImage> pages = AllDepths();
    for (PageImage& page : pages) {
        SCOPED_TRACE(page.BitsPerPixel());
        // Invert changes the page in place, so the original is copied first. The depth conversions
        // further down read that copy and not the inverted page.
        const PageImage original = page.Copy();
        ASSERT_TRUE(Invert(page));
        EXPECT_EQ(page.BitsPerPixel(), original.BitsPerPixel());
        const Rgb c = original.PixelColor(4, 3);
        EXPECT_EQ(page.PixelColor(4, 3), MakeRgb(255 - RedOf(c), 255 - GreenOf(c), 255 - BlueOf(c)));
        PageImage rgb = To24Bit(original);
        EXPECT_EQ(rgb.BitsPerPixel(), 24);
        EXPECT_TRUE(SameColours(rgb, original));
        PageImage eight = To8Bit(original);
        EXPECT_EQ(eight.BitsPerPixel(), 8);
        // Pages of up to 8 bits have at most 256 colours and must convert without loss. A 24-bit
        // page may not fit, so only its new depth is checked.
        if (original.BitsPerPixel() != 24) {
            EXPECT_TRUE(SameColours(eight, original));
        }
    }
    PageImage page = MakeBilevelPage();
    EXPECT_TRUE(SetResolution(page, 204, 196));
    EXPECT_EQ(page.YPixelsPerMeter(), 7717);
    EXPECT_FALSE(SetResolution(page, 0, 196));
}

TEST(Operations, DeskewLevelsATurnedPage)
{
    const PageImage level = LinedPage();
    EXPECT_NEAR(FindSkew(level, true), 0.0, 0.1);
    for (double angle : { 3.0, -2.0 }) {
        SCOPED_TRACE(angle);
        const PageImage skewed = RotateAngle(level, angle, true, MakeRgb(255, 255, 255));
        // Absolute values are compared, so this fixes the size of the measured angle but not its
        // sign. The Deskew call below covers the direction: correcting the wrong way would double
        // the skew instead of bringing it under 0.5 degrees.
        EXPECT_NEAR(std::abs(FindSkew(skewed, true)), std::abs(angle), 0.3);
        PageImage straight = Deskew(skewed, true, true);
        ASSERT_FALSE(straight.IsNull());
        EXPECT_EQ(straight.Width(), skewed.Width());
        EXPECT_EQ(straight.BitsPerPixel(), 1);
        EXPECT_LT(std::abs(FindSkew(straight, true)), 0.5);
    }
}

TEST(Operations, CleanRemovesSpecksAndKeepsStrokes)
{
    PageImage page = LinedPage();
    const PageImage clean = page.Copy();
    // Single-pixel specks on paper and holes in a bar.
    for (auto [x, y] : { std::pair { 20, 5 }, std::pair { 300, 30 }, std::pair { 580, 390 } })
        page.SetPixelIndex(x, y, 0);
    // Column 120, row 13 lies inside a bar, so this white pixel is a hole. Cleaning has to work
    // both ways: black specks turn to paper and white holes turn to ink.
    page.SetPixelIndex(120, 13, 1);
    for (bool slow : { true, false }) {
        SCOPED_TRACE(slow);
        // Clean returns a new page and leaves its source alone, so both passes of the loop start
        // from the same specks.
        PageImage cleaned = Clean(page, 80, slow);
        ASSERT_FALSE(cleaned.IsNull());
        EXPECT_EQ(cleaned.PixelIndex(20, 5), 1);
        EXPECT_EQ(cleaned.PixelIndex(300, 30), 1);
        EXPECT_EQ(cleaned.PixelIndex(580, 390), 1);
        EXPECT_EQ(cleaned.PixelIndex(120, 13), 0);
        // The bars themselves stay.
        EXPECT_EQ(cleaned.PixelIndex(60, 14), 0);
        EXPECT_EQ(cleaned.PixelIndex(60, 25), 1);
    }
    // A 24-bit page is refused with a null page, while an 8-bit page is accepted.
    EXPECT_TRUE(Clean(MakeColourPage(), 80, true).IsNull());
    EXPECT_FALSE(Clean(MakeGreyPage(), 80, false).IsNull());
}

#include "outside/imaging/DocImagePlugin.h"

#include <QLibrary>

// The repair module loads at run time and its entry points do what Deskew and Clean do.
TEST(Operations, RepairModuleLoadsAndRuns)
{
    QLibrary module(QString::fromLatin1(SENDWELL_DOCIMG_MODULE));
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    // The casts are unchecked: the pointer types must match the signatures the module was built
    // with. resolve gives null for an unknown symbol, hence the checks before the first call.
    auto deskew = reinterpret_cast<DeskewDibFunction>(module.resolve(kDeskewSymbol));
    auto clean = reinterpret_cast<CleanImageFunction>(module.resolve(kCleanSymbol));
    ASSERT_NE(deskew, nullptr);
    ASSERT_NE(clean, nullptr);
    const PageImage skewed = RotateAngle(LinedPage(), 2.5, true, MakeRgb(255, 255, 255));
    PageImage out;
    // The entry points return 1 for success and 0 for refusal, and hand the page back through the
    // last argument. The same out page is used again for the clean call, which replaces its
    // content.
    ASSERT_EQ(deskew(&skewed, 1, 1, nullptr, 1, &out), 1);
    EXPECT_LT(std::abs(FindSkew(out, true)), 0.5);
    PageImage specks = LinedPage();
    specks.SetPixelIndex(20, 5, 0);
    ASSERT_EQ(clean(&specks, 80, 1, &out), 1);
    EXPECT_EQ(out.PixelIndex(20, 5), 1);
    const PageImage colour = MakeColourPage();
    PageImage untouched = MakeGreyPage();
    // A refused call must leave the output page as it was. The comparison with a second
    // MakeGreyPage needs that helper to give the same page each time.
    EXPECT_EQ(clean(&colour, 80, 0, &untouched), 0);
    EXPECT_TRUE(SameColours(untouched, MakeGreyPage()));
    EXPECT_EQ(deskew(nullptr, 1, 1, nullptr, 1, &out), 0);
    QLibrary missing(QStringLiteral("/nonexistent/libsendwell_docimg"));
    EXPECT_FALSE(missing.load());
}
