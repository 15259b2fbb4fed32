#pragma once

#include <array>
#include <cstdint>

#include "outside/imaging/PageImage.h"

// Brightness and contrast of a grey page by dragging the mouse: the horizontal distance sets
// the contrast, the vertical one the brightness.
namespace greydrag {

using GreyTable = std::array<std::uint8_t, 256>;

// dx is clamped to -255..512; beyond 256 it is stretched so that a long drag reaches far
// (300 gives 600, 512 gives 3072).
int ContrastValue(int dx);
int ClampBrightness(int dy); // -255..256

// Grey level of each palette entry: contrast around the middle grey, then brightness.
GreyTable AdjustmentTable(int contrast, int brightness);

// Colour table entry i becomes the grey table[i]. False for pages without a 256-entry palette.
bool ApplyTable(imaging::PageImage& page, const GreyTable& table, const std::vector<imaging::Rgb>& original);

} // namespace greydrag
