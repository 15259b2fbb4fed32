#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Truevision TGA: colour-mapped (types 1 and 9, 8-bit pages), true-colour 15/16/24/32 bits
// (types 2 and 10, 24-bit pages) and grey (types 3 and 11, 8-bit grey pages), either origin.
// Failures return the null page and set the layer's error.
namespace imaging {

PageImage LoadTga(const std::string& path);
PageImage DecodeTga(const std::uint8_t* data, std::size_t size);

// 1-bit and 4-bit pages are written as colour-mapped 8-bit data; runLength picks types 9/10/11.
bool SaveTga(const std::string& path, const PageImage& page, bool runLength);
std::vector<std::uint8_t> EncodeTga(const PageImage& page, bool runLength);

// True when the 18-byte header is a plausible TGA header (TGA has no signature).
bool LooksLikeTga(const std::uint8_t* data, std::size_t size);

} // namespace imaging
