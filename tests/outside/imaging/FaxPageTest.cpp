// Pages brought to a fax form keep their physical size, and colour stays legible in black and white.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "outside/imaging/FaxPage.h"
#include "outside/imaging/ImageFile.h"
#include "outside/imaging/TiffFormat.h"
#include "tests/support/FaxPageTable.h"

namespace {

TEST(FaxPage, EveryPageReachesBothFormsAtItsTrueSize)
{
    for (const SourcePage& source : SourcePageTable())
        for (imaging::FaxForm form : { imaging::FaxForm::Standard, imaging::FaxForm::Fine }) {
            SCOPED_TRACE(source.name + (form == imaging::FaxForm::Fine ? " fine" : " standard"));
            const imaging::PageImage out = imaging::ToFaxPage(source.page, form);
            const ::testing::AssertionResult trueSize = IsTrueSizeFaxPage(out, source.heightInches);
            // The measured result is recorded before it is checked, so the test report holds the
            // figures of passing pages too.
            RecordProperty(source.name + (form == imaging::FaxForm::Fine ? " fine" : " standard"), trueSize.message());
            EXPECT_TRUE(trueSize);
            EXPECT_EQ(out.YDpi(), form == imaging::FaxForm::Fine ? 196 : 98);
        }
}

TEST(FaxPage, PageAlreadyInItsFormIsLeftAsItIs)
{
    // Relies on the order of the shared table: entry 3 must be a page that already is 1728 dots
    // wide, one bit deep and in the fine form.
    const std::vector<SourcePage> table = SourcePageTable();
    const imaging::PageImage& fine = table[3].page;
    const imaging::PageImage out = imaging::ToFaxPage(fine, imaging::FaxForm::Fine);
    ASSERT_EQ(out.Height(), fine.Height());
    // At one bit per dot a row is 1728 / 8 = 216 bytes, and these must match bit for bit, so any
    // resampling or dithering of a finished page would show.
    for (int y = 0; y < fine.Height(); ++y)
        ASSERT_EQ(std::memcmp(out.Row(y), fine.Row(y), 1728 / 8), 0) << y;
}

// With no resolution set, the row count has to decide. On a fax page, 1100 rows at 98 dpi and 2200
// rows at 196 dpi are both 11.2 inches long, so the wide page is taken for standard and the tall
// one for fine.
TEST(FaxPage, UntaggedPagesTakeTheFormTheirShapeSuggests)
{
    imaging::PageImage wide = imaging::PageImage::Create(1728, 1100, 1);
    imaging::PageImage tall = imaging::PageImage::Create(1728, 2200, 1);
    EXPECT_EQ(imaging::NearestBilevelForm(wide), imaging::FaxForm::Standard);
    EXPECT_EQ(imaging::NearestBilevelForm(tall), imaging::FaxForm::Fine);
    // Now the pages carry resolutions that match neither form exactly: 300 rows an inch is nearer
    // to 196 and 100 rows an inch is nearer to 98.
    tall.SetDpi(300, 300);
    wide.SetDpi(200, 100);
    EXPECT_EQ(imaging::NearestBilevelForm(tall), imaging::FaxForm::Fine);
    EXPECT_EQ(imaging::NearestBilevelForm(wide), imaging::FaxForm::Standard);
}

TEST(FaxPage, ColourFormResamplesTo200DotsAndTheFaxWidth)
{
    imaging::PageImage a4 = imaging::PageImage::Create(2480, 3508, 24);
    a4.SetDpi(300, 300);
    const imaging::PageImage out = imaging::ToFaxPage(a4, imaging::FaxForm::Colour);
    EXPECT_EQ(out.BitsPerPixel(), 24);
    EXPECT_EQ(out.Width(), 1728);
    EXPECT_EQ(out.XDpi(), 200);
    EXPECT_EQ(out.YDpi(), 200);
    // The height must stay 11.69 inches, about 2339 rows at 200 dpi, give or take 23. Scaling the
    // page up until its width filled 1728 dots would give about 2444 rows and fail.
    EXPECT_NEAR(out.Height() / 200.0, 3508 / 300.0, 0.01 * 3508 / 300.0);
}

// Dark content on mid-tone areas stays visible; light backgrounds go white.
TEST(FaxPage, ColourGoesToBlackAndWhiteLegibly)
{
    const ColourTestPage colour = MakeColourTestPage();
    for (imaging::FaxForm form : { imaging::FaxForm::Standard, imaging::FaxForm::Fine }) {
        SCOPED_TRACE(form == imaging::FaxForm::Fine ? "fine" : "standard");
        const imaging::PageImage out = imaging::ToFaxPage(colour.page, form);
        ASSERT_EQ(out.BitsPerPixel(), 1);
        // Areas in inches of the 200 dpi source, shifted by the centring on 1728 dots.
        const double shift = (1728 - 1700 * 204 / 200.0) / 2 / 204;
        // Turns an area in source dots into inches on the fax page and returns how much of it is
        // black. The 1700 source dots become 1734 at 204 dpi, 6 more than fit, so the shift is -3
        // dots, about -0.015 inch. The inset is taken off all four sides, which keeps the blurred
        // edges out of the share.
        auto share = [&](const ColourTestPage::Area& a, double inset) {
            return BlackShare(out, a.x / 200.0 + shift + inset, a.y / 200.0 + inset, a.width / 200.0 - 2 * inset,
                a.height / 200.0 - 2 * inset);
        };
        const double box = share(colour.box, 0.05);
        // The blue band above the box, inside the blue area.
        const ColourTestPage::Area band { colour.blueArea.x, colour.blueArea.y, colour.blueArea.width,
            colour.box.y - colour.blueArea.y };
        const double blue = share(band, 0.05);
        // Only the top 80 source rows, 0.4 inch, of the orange area are measured.
        const double orange = share({ colour.orangeArea.x, colour.orangeArea.y, colour.orangeArea.width, 80 }, 0.05);
        // One stroke, inside its edges.
        const double stroke = share({ colour.strokes.x + 120, colour.strokes.y, 4, colour.strokes.height }, 0.005);
        // The shares go into the report before the limits are applied, so a change in the
        // dithering can be followed even while the test passes.
        RecordProperty(form == imaging::FaxForm::Fine ? "fine" : "standard",
            "box " + std::to_string(box) + " blue " + std::to_string(blue) + " stroke " + std::to_string(stroke)
                + " orange " + std::to_string(orange));
        EXPECT_GT(box, 0.95);
        EXPECT_GT(blue, 0.2);
        EXPECT_LT(blue, 0.75) << "the box must stand out of its area";
        // The limits on each share are not enough by themselves: a box of 0.96 on a blue of 0.70
        // would meet both, yet stand only 0.26 apart.
        EXPECT_GT(box - blue, 0.3);
        EXPECT_LT(orange, 0.6);
        EXPECT_GT(stroke, 0.95) << "a stroke on orange " << orange;
        EXPECT_EQ(BlackShare(out, 0, 4, 8, 6), 0.0) << "white paper stays white";
    }
    // A page with a pale background must come out almost white as a whole, because a light tint
    // turned into dots would make the text hard to read.
    for (imaging::FaxForm form : { imaging::FaxForm::Standard, imaging::FaxForm::Fine })
        EXPECT_LT(BlackShare(imaging::ToFaxPage(MakePaleBackgroundPage(), form)), 0.02);
}

} // namespace

namespace {

// The page the program opens on first start: its text within the margins, and on a black and
// white fax its panels' text still set apart from their dotted panels.
TEST(FaxPage, ShippedSamplePageKeepsToItsMarginsAndReadsOnAFax)
{
    // SENDWELL_SOURCE_DIR must be set when the tests run, as a string cannot be built from a null
    // pointer.
    const std::string path
        = std::string(std::getenv("SENDWELL_SOURCE_DIR")) + "/resources/shell/program/color broadcast sample.jpg";
    const imaging::PageImage sample = imaging::LoadImagePage(path);
    // The loop below reads fixed positions up to column 1699 and row 2119, and its inches hold
    // only at 200 dpi, so the size and resolution are settled first.
    ASSERT_EQ(sample.Width(), 1700);
    ASSERT_EQ(sample.Height(), 2200);
    ASSERT_EQ(sample.XDpi(), 200);
    int darkInMargin = 0; // right of 7.6 inches, between the top and bottom bands
    for (int y = 80; y < 2120; ++y)
        for (int x = 1520; x < 1700; ++x)
            darkInMargin += imaging::GreyOf(sample.PixelColor(x, y)) < 160;
    EXPECT_EQ(darkInMargin, 0);
    for (imaging::FaxForm form : { imaging::FaxForm::Standard, imaging::FaxForm::Fine }) {
        const imaging::PageImage fax = imaging::ToFaxPage(sample, form);
        ASSERT_EQ(fax.Width(), 1728);
        std::vector<std::uint8_t> coded;
        // Coding the page as Group 4 must succeed, but the size it reaches is only recorded and
        // has no limit.
        ASSERT_TRUE(imaging::EncodeGroup4(fax, coded));
        const std::string name = form == imaging::FaxForm::Fine ? "sample fine" : "sample standard";
        RecordProperty(
            name, "black " + std::to_string(BlackShare(fax)) + ", Group 4 bytes " + std::to_string(coded.size()));
        EXPECT_LT(BlackShare(fax), 0.2) << name;
        // The strip starts 0.2 inch from the left and 7.6 inches down, and is 8 inches wide and
        // 0.3 inch high. Not a single black dot is allowed in it.
        EXPECT_EQ(BlackShare(fax, 0.2, 7.6, 8.0, 0.3), 0.0) << name << ": the paper below the text is white";
    }
}

} // namespace
