/*
 * Table tests for the page rules of text documents and for the checks on zoom step entries, with
 * no window involved. The text half follows a fax setting to a resolution, from there to the first
 * page size, and ends with the adjustment of a drawn page. The zoom half starts from one valid
 * entry, spoils it in one way or two per case, and compares the problem that is reported first.
 * Each row runs under a scoped trace, so a failure names the row it came from.
 */
#include <gtest/gtest.h>

#include "imaging/TextDocument.h"
#include "imaging/ZoomStepsEntry.h"

namespace {

TEST(TextDocumentRules, PresetsFollowTheFaxConversionSetting)
{
    struct Case {
        int setting;
        int xDpi, yDpi, width, height;
    };
    const Case cases[] = {
        { 1, 204, 98, 848, 1122 },
        { 2, 204, 196, 848, 1122 },
        { 3, 200, 200, 850, 1100 },
        { 0, 204, 98, 848, 1122 }, // other values: standard
        { 7, 204, 98, 848, 1122 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const textdoc::Resolution r = textdoc::PresetResolution(c.setting);
        EXPECT_EQ(r.xDpi, c.xDpi);
        EXPECT_EQ(r.yDpi, c.yDpi);
        // The page size is taken from the vertical resolution alone: 98 and 196 both give 848 x
        // 1122, while 200 gives 850 x 1100.
        EXPECT_EQ(textdoc::InitialPageWidth(r.yDpi), c.width);
        EXPECT_EQ(textdoc::InitialPageHeight(r.yDpi), c.height);
    }
    // A resolution that matches no preset box.
    EXPECT_EQ(textdoc::InitialPageWidth(100), 847);
    // 100 dpi still gets a usable size: the width is 847, one less than the 848 of the 204 dpi
    // presets, and the height is the same 1122.
    EXPECT_EQ(textdoc::InitialPageHeight(100), 1122);
    // The return value says whether a preset matched and the preset itself comes back through the
    // reference, so its value is compared only after the ASSERT_TRUE.
    textdoc::Preset preset {};
    EXPECT_FALSE(textdoc::PresetForYDpi(100, preset));
    ASSERT_TRUE(textdoc::PresetForYDpi(196, preset));
    EXPECT_EQ(preset, textdoc::Preset::Fine);
}

TEST(TextDocumentRules, TabStopsAreCommaSeparatedDecimalsUpToSixteen)
{
    struct Case {
        const char* text;
        std::vector<int> stops;
    };
    // An empty text gives no stops, but an empty field beside a comma counts as a stop at 0, as
    // the trailing comma of "-20,30," shows. Reading ends at the first character that is not part
    // of the number, so 75mm gives 75 and x gives 0. The row of 18 numbers is cut off after 16.
    const Case cases[] = {
        { "", {} },
        { "100", { 100 } },
        { "100,250, 400", { 100, 250, 400 } },
        { "50,,x,75mm", { 50, 0, 0, 75 } },
        { "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { "-20,30,", { -20, 30, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textdoc::ParseTabStops(c.text), c.stops);
    }
}

TEST(TextDocumentRules, PagesAreAdjustedForTheFax)
{
    // The page size changes only for 848 x 1122 in inch units or 21539 x 28499 in millimetre
    // units, at 204 dpi across and 98 or 196 down. The result is 1728 wide with 1100 or 2200
    // lines. Rows that want 300 x 200 expect the source size to be left alone.
    struct Case {
        const char* what;
        int width, height, flags, xDpi, yDpi;
        int wantWidth, wantHeight, wantBits;
    };
    // Pixel sizes of the source stand in for what the renderer draws.
    const Case cases[] = {
        { "standard letter", 848, 1122, imaging::kTextUnitInch, 204, 98, 1728, 1100, 1 },
        { "fine letter", 848, 1122, imaging::kTextUnitInch, 204, 196, 1728, 2200, 1 },
        { "letter in millimetres", 21539, 28499, imaging::kTextUnitMillimetre, 204, 196, 1728, 2200, 1 },
        { "848 x 1122 millimetres stay", 848, 1122, imaging::kTextUnitMillimetre, 204, 98, 300, 200, 1 },
        { "other vertical resolution", 848, 1122, imaging::kTextUnitInch, 204, 150, 300, 200, 1 },
        { "200 across is colour", 848, 1122, imaging::kTextUnitInch, 200, 98, 300, 200, 24 },
        { "other page", 850, 1100, imaging::kTextUnitInch, 204, 98, 300, 200, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imaging::TextPageParams params;
        params.pageWidth = c.width;
        params.pageHeight = c.height;
        params.flags = c.flags;
        params.xDpi = c.xDpi;
        params.yDpi = c.yDpi;
        // The source has 1 bit per pixel and none of the adjusted sizes, so a wanted 24 proves a
        // colour conversion and a wanted 1728 proves a resize.
        imaging::PageImage page = imaging::PageImage::Create(300, 200, 1);
        ASSERT_FALSE(page.IsNull());
        page.SetPixelIndex(10, 10, 0);
        page.SetDpi(c.xDpi, c.yDpi);
        textdoc::AdjustTextPage(page, params);
        EXPECT_EQ(page.Width(), c.wantWidth);
        EXPECT_EQ(page.Height(), c.wantHeight);
        EXPECT_EQ(page.BitsPerPixel(), c.wantBits);
        // Resizing and converting must carry the resolution over, because it was set on the page
        // before the call.
        EXPECT_EQ(page.XDpi(), c.xDpi);
        EXPECT_EQ(page.YDpi(), c.yDpi);
    }
    // A null page must come through the call still null.
    imaging::PageImage none;
    textdoc::AdjustTextPage(none, {});
    EXPECT_TRUE(none.IsNull());
}

TEST(TextDocumentRules, AnUnreadableTextFileGivesNoPages)
{
    // The page size is a valid one, so the path is the only cause of failure. The failure is
    // reported in the result, with no pages beside it.
    imaging::TextPageParams params;
    params.path = "/nonexistent/never.txt";
    params.pageWidth = 848;
    params.pageHeight = 1122;
    const textdoc::RenderedText rendered = textdoc::RenderTextFile(params);
    EXPECT_TRUE(rendered.failed);
    EXPECT_TRUE(rendered.pages.empty());
}

TEST(ZoomStepsEntryRules, ChecksInTheDialogsOrder)
{
    // Builds a new entry for each case, so one row's change cannot reach the next. The counts say
    // how many slots of each list are in use, and both lists begin with the base value.
    const auto valid = [] {
        ZoomStepsEntry e;
        e.base = 100;
        e.enlargeCount = 3;
        e.reduceCount = 2;
        e.enlarge = { 100, 150, 200 };
        e.reduce = { 100, 300 };
        return e;
    };
    // step is the zero-based slot of the first wrong value in a progression and stays 0 for the
    // other problems.
    struct Case {
        const char* what;
        std::function<void(ZoomStepsEntry&)> change;
        ZoomStepsField field;
        int step;
        std::string message;
    };
    // A first step that differs from the base is reported on the base field, even with a base of
    // 100, which is in range. Enlarge steps must rise strictly: 100, 150, 150 fails at slot 2.
    const std::vector<Case> cases = {
        { "valid", [](ZoomStepsEntry&) {}, ZoomStepsField::None, 0, "" },
        { "base 1001 before a bad count",
            [](ZoomStepsEntry& e) {
                // Both values are out of range here, and only the base may be reported.
                e.base = 1001;
                e.enlargeCount = 0;
            },
            ZoomStepsField::Base, 0, "Bad base value (1..1000)" },
        { "enlarge count 0", [](ZoomStepsEntry& e) { e.enlargeCount = 0; }, ZoomStepsField::EnlargeCount, 0,
            "Bad enlarge number (1..10)" },
        { "reduce count 11", [](ZoomStepsEntry& e) { e.reduceCount = 11; }, ZoomStepsField::ReduceCount, 0,
            "Bad reduce number (1..10)" },
        { "enlarge starts off the base", [](ZoomStepsEntry& e) { e.enlarge[0] = 90; }, ZoomStepsField::Base, 0,
            "Bad base value (1..1000)" },
        { "enlarge 100 150 150", [](ZoomStepsEntry& e) { e.enlarge[2] = 150; }, ZoomStepsField::EnlargeStep, 2,
            "Bad enlarge progression" },
        { "reduce starts off the base", [](ZoomStepsEntry& e) { e.reduce[0] = 0; }, ZoomStepsField::Base, 0,
            "Bad base value (1..1000)" },
        { "reduce falls", [](ZoomStepsEntry& e) { e.reduce[1] = 50; }, ZoomStepsField::ReduceStep, 1,
            "Bad reduce progression" },
        { "steps past the count are not read", [](ZoomStepsEntry& e) { e.enlarge[5] = 1; }, ZoomStepsField::None, 0,
            "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZoomStepsEntry entry = valid();
        c.change(entry);
        const ZoomStepsProblem problem = CheckZoomStepsEntry(entry);
        EXPECT_EQ(problem.field, c.field);
        EXPECT_EQ(problem.step, c.step);
        EXPECT_EQ(problem.message, c.message);
    }
    // Converting to steps copies just the counted slots, giving lists of 3 and 2. Converting back
    // takes the counts from the list lengths and leaves the slots behind them at 0.
    const ZoomSteps steps = ZoomStepsOf(valid());
    EXPECT_EQ(steps.base, 100);
    EXPECT_EQ(steps.enlarge, (std::vector<int> { 100, 150, 200 }));
    EXPECT_EQ(steps.reduce, (std::vector<int> { 100, 300 }));
    const ZoomStepsEntry back = EntryOf(steps);
    EXPECT_EQ(back.enlargeCount, 3);
    EXPECT_EQ(back.reduce[1], 300);
    EXPECT_EQ(back.reduce[2], 0);
}

} // namespace
