#include <gtest/gtest.h>

#include "imaging/DisplayMode.h"
#include "imaging/DisplayZoom.h"

using display::ZoomRatio;

TEST(DisplayModeTest, ModeBitsExcludeOneAnotherAndKeepTheRest)
{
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
    ZoomSteps steps;
    steps.base = 100;
    steps.enlarge = { 100, 150, 200 };
    steps.reduce = { 100, 200, 400 };
    struct Case {
        ZoomRatio from;
        bool in;
        ZoomRatio to;
    };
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
    EXPECT_EQ(display::GetZoomSteps().enlarge, builtIn.enlarge);

    ZoomSteps good;
    good.base = 10;
    good.enlarge = { 10, 20 };
    good.reduce = { 10, 30 };
    ASSERT_TRUE(display::SetZoomSteps(good));
    EXPECT_EQ(display::StepZoom({ 1, 1, 1, 1 }, false), (ZoomRatio { 1, 3, 1, 3 }));
    ASSERT_TRUE(display::SetZoomSteps(builtIn));
}

TEST(DisplayZoomTest, RatioForFactorIsReducedAndBounded)
{
    EXPECT_EQ(display::RatioForFactor(2.5), (ZoomRatio { 5, 2, 5, 2 }));
    EXPECT_EQ(display::RatioForFactor(1.0 / 3.0), (ZoomRatio { 1, 3, 1, 3 }));
    EXPECT_EQ(display::RatioForFactor(1000.0), (ZoomRatio { 64, 1, 64, 1 }));
    EXPECT_EQ(display::RatioForFactor(0.0), (ZoomRatio { 1, 64, 1, 64 }));
}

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
    EXPECT_EQ(display::FrameZoom({ 64, 2, 64, 2 }, false, 96, 96, 200, 200), (ZoomRatio { 32, 1, 32, 1 }));
}

TEST(DisplayZoomTest, LensStepsStayBetweenTenAndSixty)
{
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
