#pragma once

#include "outside/imaging/PageImage.h"

// Resizing pages. The result has the depth of the source: grey and colour pages are resampled
// (the filter widens when shrinking, so nothing aliases), 1-bit pages go through grey and are
// thresholded back, other palette pages take the nearest source pixel to keep their palette.
// The resolution is carried over unchanged.
namespace imaging {

enum class ScaleMethod { Bilinear = 0, Cubic = 1 };

PageImage Scale(const PageImage& page, ScaleMethod method, int width, int height);

// A grey or RGB plane (channels 1 or 3) resampled to the new size.
void ResamplePlane(const std::uint8_t* src, int srcW, int srcH, int channels, std::uint8_t* dst, int dstW, int dstH,
    ScaleMethod method);

} // namespace imaging
