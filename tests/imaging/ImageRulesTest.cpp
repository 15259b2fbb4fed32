/*
 * Checks four small rule sets: mapping file type codes, judging a page's width and resolution for
 * fax, switching tool modes, and turning a mouse drag into grey levels. The tool mode test is a
 * sequence in which each step starts from the flags the step before left in the app object. The
 * other tests are independent cases, mostly tables at the edges of the accepted ranges.
 */
#include <gtest/gtest.h>

#include "imaging/FaxFormatCheck.h"
#include "imaging/GreyDrag.h"
#include "imaging/ImageFileType.h"
#include "imaging/ToolModes.h"
#include "shell/CBroadcastApp.h"

TEST(ImageFileTypeTest, DetectionCodesMapToTypes)
{
    // Codes without a type of their own, such as 4, 9 and 11, give 0, as do codes out of range.
    const std::pair<int, int> codes[]
        = { { 1, kFileTypeTiff }, { 2, kFileTypePcx }, { 3, kFileTypeDcx }, { 5, kFileTypeTga }, { 6, kFileTypeBmp },
              { 7, kFileTypeMetafile }, { 8, kFileTypeClipboard }, { 10, kFileTypeText }, { 12, kFileTypeCals },
              { 13, kFileTypeJpeg }, { 14, kFileTypePng }, { 4, 0 }, { 9, 0 }, { 11, 0 }, { 0, 0 }, { 99, 0 } };
    for (const auto& [code, type] : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(FileTypeFromDetectionCode(code), type);
    }
    EXPECT_EQ(ExtensionOfFileType(kFileTypeTiff), ".tif");
    EXPECT_EQ(ExtensionOfFileType(kFileTypeText), "");
    // Detection codes and file types are separate numberings: 12 is a valid code above but not a
    // known type.
    EXPECT_FALSE(IsKnownFileType(12));
    EXPECT_FALSE(IsKnownFileType(0));
    EXPECT_TRUE(IsKnownFileType(kFileTypeText));
}

TEST(FaxFormatCheckTest, WidthAndResolutionRules)
{
    struct Case {
        int width, bpp, xDpi, yDpi;
        bool wrongWidth, wrongResolution;
    };
    // The accepted width depends on depth: 1728 passes at 1 bit but not at 8, and 1700 passes at
    // 24 bits but not at 1. Resolution has lower limits, so 300 by 300 passes while 199 across or
    // 97 down fails.
    const Case cases[] = {
        { 1700, 24, 200, 200, false, false },
        { 1700, 1, 200, 200, true, false },
        { 1728, 1, 204, 98, false, false },
        { 1694, 8, 204, 196, false, false },
        { 1728, 8, 204, 196, true, false },
        { 1728, 1, 199, 196, false, true },
        { 1728, 1, 204, 97, false, true },
        { 2550, 24, 300, 300, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.bpp));
        const FaxFormatFindings f = CheckFaxPage(c.width, c.bpp, c.xDpi, c.yDpi);
        EXPECT_EQ(f.wrongWidth, c.wrongWidth);
        EXPECT_EQ(f.wrongResolution, c.wrongResolution);
    }
}

TEST(ToolModesTest, AtMostOneModeAndAnnotationModeWhenNone)
{
    CBroadcastApp app;
    ASSERT_TRUE(app.m_bAnnotationMode);

    ToolModeEffects e = SetToolMode(app, ToolMode::Magnify, true);
    EXPECT_TRUE(e.showLenses);
    EXPECT_TRUE(app.m_bMagnifyGlass);
    EXPECT_FALSE(app.m_bAnnotationMode);

    e = SetToolMode(app, ToolMode::Zoom, true); // takes the magnifier's place
    EXPECT_TRUE(e.hideLenses);
    EXPECT_FALSE(app.m_bMagnifyGlass);
    EXPECT_TRUE(app.m_bZoomMode);
    EXPECT_FALSE(app.m_bAnnotationMode);

    e = SetToolMode(app, ToolMode::Cut, true);
    // The magnifier was already off, so there are no lenses to hide this time.
    EXPECT_FALSE(e.hideLenses);
    EXPECT_FALSE(app.m_bZoomMode);
    EXPECT_TRUE(app.m_bCutMode);

    e = SetToolMode(app, ToolMode::Magnify, true);
    EXPECT_FALSE(app.m_bCutMode);
    e = SetToolMode(app, ToolMode::Magnify, false);
    EXPECT_TRUE(e.hideLenses);
    EXPECT_FALSE(app.m_bMagnifyGlass || app.m_bZoomMode || app.m_bCutMode);
    EXPECT_TRUE(app.m_bAnnotationMode);

    // Switching off a mode that is not on changes nothing else.
    SetToolMode(app, ToolMode::Zoom, true);
    // Cut is not the active mode, so Zoom stays on and annotation mode must not come back.
    e = SetToolMode(app, ToolMode::Cut, false);
    EXPECT_TRUE(app.m_bZoomMode);
    EXPECT_FALSE(app.m_bAnnotationMode);
}

TEST(GreyDragTest, ContrastValueStretchesLongDrags)
{
    // Drags up to 256 count as they are, 300 and 384 are doubled, and 512 gives 3072, which is
    // also the ceiling. To the left the value stops at -255.
    const std::pair<int, int> cases[] = { { 0, 0 }, { -100, -100 }, { -400, -255 }, { 256, 256 }, { 300, 600 },
        { 384, 768 }, { 512, 3072 }, { 900, 3072 } };
    for (const auto& [dx, value] : cases) {
        SCOPED_TRACE(dx);
        EXPECT_EQ(greydrag::ContrastValue(dx), value);
    }
    EXPECT_EQ(greydrag::ClampBrightness(300), 256);
    EXPECT_EQ(greydrag::ClampBrightness(-300), -255);
}

TEST(GreyDragTest, TableTurnsTheGreyPalette)
{
    const greydrag::GreyTable same = greydrag::AdjustmentTable(0, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(same[std::size_t(i)], i);
    const greydrag::GreyTable brighter = greydrag::AdjustmentTable(0, 50);
    // Brightness is added to each level and held at 255: 250 + 50 would be 300.
    EXPECT_EQ(brighter[0], 50);
    EXPECT_EQ(brighter[250], 255);
    // The lowest contrast draws black and white together at the middle grey, 128.
    const greydrag::GreyTable flat = greydrag::AdjustmentTable(-255, 0);
    EXPECT_EQ(flat[0], 128);
    EXPECT_EQ(flat[255], 128);

    imaging::PageImage page = imaging::PageImage::Create(4, 4, 8);
    ASSERT_FALSE(page.IsNull());
    const auto original = page.Palette();
    // The table is applied to the palette passed in, so entry 10 becomes 10 + 50 = 60 in all three
    // channels. A bilevel page is refused below.
    ASSERT_TRUE(greydrag::ApplyTable(page, brighter, original));
    EXPECT_EQ(page.Palette()[10], imaging::MakeRgb(60, 60, 60));
    imaging::PageImage bilevel = imaging::PageImage::Create(4, 4, 1);
    EXPECT_FALSE(greydrag::ApplyTable(bilevel, brighter, bilevel.Palette()));
}
