#pragma once

#include "outside/imaging/PageImage.h"

// Turning, mirroring and cutting pages. Every result keeps the depth and palette of its source;
// a null source or a failed allocation gives the null page (or false).
namespace imaging {

PageImage Rotate90(const PageImage& page); // clockwise
PageImage Rotate180(const PageImage& page);
PageImage Rotate270(const PageImage& page);
PageImage FlipHorizontal(const PageImage& page);
PageImage FlipVertical(const PageImage& page);

// Turns the page by degrees (positive = counter-clockwise). The canvas grows to hold the whole
// turned page unless keepSize; uncovered parts get the fill colour (white by default). Palette
// pages take the nearest source pixel, grey and colour pages are interpolated bilinearly.
PageImage RotateAngle(const PageImage& page, double degrees);
PageImage RotateAngle(const PageImage& page, double degrees, bool keepSize, Rgb fill);

// Splits the page at row y (0 < y < height): second gets rows 0..y-1 (the upper part), first
// rows y..height-1 (the lower part). False when y is outside the page.
bool Cut(const PageImage& page, int y, PageImage& first, PageImage& second);

} // namespace imaging
