#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Windows bitmaps: every header version (core 12, info 40, 52/56, 64 (OS/2), V4 108, V5 124),
// 1/4/8 bits with palette, 16/24/32 bits (read as 24), RLE4, RLE8 and bit fields, bottom-up and
// top-down. 1/4/8-bit pages keep their depth. Failures return the null page and set the layer's error.
namespace imaging {

PageImage LoadBmp(const std::string& path);
bool SaveBmp(const std::string& path, const PageImage& page);

// A whole .bmp file in memory (file header first).
PageImage DecodeBmpFile(const std::uint8_t* data, std::size_t size);
// A packed DIB: info header, colour table and pixels in a row (the clipboard's form).
PageImage DecodePackedDib(const std::uint8_t* data, std::size_t size);

// Packed DIB of the page: 40-byte header, colour table, bottom-up rows.
std::vector<std::uint8_t> EncodePackedDib(const PageImage& page);

} // namespace imaging
