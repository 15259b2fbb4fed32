#pragma once

#include "outside/imaging/PageImage.h"

#include <array>
#include <cstdint>

// Depth changes, inversion and tone curves.
namespace imaging {

// Inverts every colour in place (palette pages: the palette; 24 bits: the pixels). False on a null page.
bool Invert(PageImage& page);

// 1/4-bit pages widen to 8 bits with the same colours; 8-bit pages are copied; 24-bit pages
// become 8-bit grey.
PageImage To8Bit(const PageImage& page);
// Any page as 24-bit colour.
PageImage To24Bit(const PageImage& page);

// brightness and contrast -100..100 (0 leaves the page as it is). Palette pages change their
// palette and keep their pixels; grey-palette and colour pages change their pixels.
PageImage BrightnessContrast(const PageImage& page, int brightness, int contrast);

// The grey look-up table of the view's drag: clamp((i - 128) * (256 + value) / 256 + 128 + dy).
using GreyTable = std::array<std::uint8_t, 256>;
GreyTable MakeGreyTable(int value, int dy);
// Applies the table to every sample (through the palette for palette pages). False on a null page.
bool ApplyGreyTable(PageImage& page, const GreyTable& table);

// Sets the resolution in dots per inch; false for values outside 1..65535 or a null page.
bool SetResolution(PageImage& page, int xDpi, int yDpi);

} // namespace imaging
