#pragma once

#include "outside/imaging/PageImage.h"

#include <cstdint>
#include <vector>

// Row-level conversions shared by the image operations.
namespace imaging {

// The page's pixels as 8-bit grey rows (width bytes a row, no padding).
std::vector<std::uint8_t> GreyPlane(const PageImage& page);
// The page's pixels as RGB triples (3 x width bytes a row, no padding).
std::vector<std::uint8_t> RgbPlane(const PageImage& page);

// True when the page's colours are all greys (1-bit black/white, grey palettes).
bool IsGreyPage(const PageImage& page);

// 1-bit page from a grey plane: values below threshold become black.
PageImage ThresholdToBilevel(const std::vector<std::uint8_t>& grey, int width, int height, int threshold);
// 8-bit grey page from a grey plane.
PageImage GreyPageFromPlane(const std::vector<std::uint8_t>& grey, int width, int height);
// 24-bit page from an RGB plane.
PageImage RgbPageFromPlane(const std::vector<std::uint8_t>& rgb, int width, int height);

// Copies the resolution of one page to another.
void CopyResolution(const PageImage& from, PageImage& to);

} // namespace imaging
