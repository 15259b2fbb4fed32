#pragma once

#include "imaging/DisplayMode.h"
#include "shell/ZoomSteps.h"

// Zoom arithmetic of the image display: the zoom steps every view shares, stepping between
// them, ratios for a rubber band, the frame-fitting ratio and the magnifier's lens steps.
namespace display {

// The steps the display starts with until the program hands it the stored ones.
ZoomSteps BuiltInZoomSteps();
const ZoomSteps& GetZoomSteps();
// Takes the steps when they follow the rules of [BZOOM] (base 1..1000, 1..10 steps per table,
// each table starting at the base and rising strictly); false leaves the steps as they were.
bool SetZoomSteps(const ZoomSteps& steps);
bool ZoomStepsValid(const ZoomSteps& steps);

// The next zoom level above (zoomIn) or below the horizontal ratio, among base:base, the
// enlarge steps e:base and the reduce steps base:r, as a reduced fraction on both axes. At the
// last level the ratio stays.
ZoomRatio StepZoom(const ZoomRatio& ratio, bool zoomIn, const ZoomSteps& steps = GetZoomSteps());

// The fraction nearest to factor with a denominator up to 100, both axes, kept between the
// smallest and largest zoom the display allows (1:64 .. 64:1).
ZoomRatio RatioForFactor(double factor);

// The ratio the frame is sized by: in Scale mode each numerator is multiplied by the screen's
// dpi and each denominator by the image's (the screen's when the image has none); then all
// four are halved while a numerator exceeds 16, keeping the last values whose denominators
// stay above 0.
ZoomRatio FrameZoom(
    const ZoomRatio& ratio, bool scaleMode, int screenDpiX, int screenDpiY, int imageDpiX, int imageDpiY);

// Magnification of the lens (numerators over denominators); Shift-dragging down multiplies the
// numerators by 10/11 (not below 10), up by 11/10 (not above 60).
ZoomRatio StepLens(const ZoomRatio& lens, bool down);

constexpr ZoomRatio kInitialLensRatio { 30, 10, 30, 10 };

// num / den as a factor (1 for a zero denominator).
constexpr double Factor(int num, int den)
{
    return den > 0 ? double(num) / double(den) : 1.0;
}

} // namespace display
