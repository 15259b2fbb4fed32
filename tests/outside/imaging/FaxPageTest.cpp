// Pages brought to a fax form keep their physical size, and colour stays legible in black and white.
#include <gtest/gtest.h>

#include <cstring>

#include "outside/imaging/FaxPage.h"
#include "tests/support/FaxPageTable.h"

namespace {

TEST(FaxPage, EveryPageReachesBothFormsAtItsTrueSize)
{
    for (const SourcePage& source : SourcePageTable())
        for (imaging::FaxForm form : { imaging::FaxForm::Standard, imaging::FaxForm::Fine }) {
            SCOPED_TRACE(source.name + (form == imaging::FaxForm::Fine ? " fine" : " standard"));
            const imaging::PageImage out = imaging::ToFaxPage(source.page, form);
            const ::testing::AssertionResult trueSize = IsTrueSizeFaxPage(out, source.heightInches);
            RecordProperty(source.name + (form == imaging::FaxForm::Fine ? " fine" : " standard"), trueSize.message());
            EXPECT_TRUE(trueSize);
            EXPECT_EQ(out.YDpi(), form == imaging::FaxForm::Fine ? 196 : 98);
        }
}

TEST(FaxPage, PageAlreadyInItsFormIsLeftAsItIs)
{
    const std::vector<SourcePage> table = SourcePageTable();
    const imaging::PageImage& fine = table[3].page;
    const imaging::PageImage out = imaging::ToFaxPage(fine, imaging::FaxForm::Fine);
    ASSERT_EQ(out.Height(), fine.Height());
    for (int y = 0; y < fine.Height(); ++y)
        ASSERT_EQ(std::memcmp(out.Row(y), fine.Row(y), 1728 / 8), 0) << y;
}

TEST(FaxPage, UntaggedPagesTakeTheFormTheirShapeSuggests)
{
    imaging::PageImage wide = imaging::PageImage::Create(1728, 1100, 1);
    imaging::PageImage tall = imaging::PageImage::Create(1728, 2200, 1);
    EXPECT_EQ(imaging::NearestBilevelForm(wide), imaging::FaxForm::Standard);
    EXPECT_EQ(imaging::NearestBilevelForm(tall), imaging::FaxForm::Fine);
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
        auto share = [&](const ColourTestPage::Area& a, double inset) {
            return BlackShare(out, a.x / 200.0 + shift + inset, a.y / 200.0 + inset, a.width / 200.0 - 2 * inset,
                a.height / 200.0 - 2 * inset);
        };
        const double box = share(colour.box, 0.05);
        // The blue band above the box, inside the blue area.
        const ColourTestPage::Area band { colour.blueArea.x, colour.blueArea.y, colour.blueArea.width,
            colour.box.y - colour.blueArea.y };
        const double blue = share(band, 0.05);
        const double orange = share({ colour.orangeArea.x, colour.orangeArea.y, colour.orangeArea.width, 80 }, 0.05);
        const double strokes = share(colour.strokes, 0.05);
        RecordProperty(form == imaging::FaxForm::Fine ? "fine" : "standard",
            "box " + std::to_string(box) + " blue " + std::to_string(blue) + " strokes " + std::to_string(strokes)
                + " orange " + std::to_string(orange));
        EXPECT_GT(box, 0.95);
        EXPECT_GT(blue, 0.2);
        EXPECT_LT(blue, 0.75) << "the box must stand out of its area";
        EXPECT_GT(box - blue, 0.3);
        EXPECT_LT(orange, 0.6);
        EXPECT_GT(strokes - orange, 0.15) << "strokes " << strokes << " on orange " << orange;
        EXPECT_EQ(BlackShare(out, 0, 4, 8, 6), 0.0) << "white paper stays white";
    }
    for (imaging::FaxForm form : { imaging::FaxForm::Standard, imaging::FaxForm::Fine })
        EXPECT_LT(BlackShare(imaging::ToFaxPage(MakePaleBackgroundPage(), form)), 0.02);
}

} // namespace
