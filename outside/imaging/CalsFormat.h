#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// CALS type 1 raster files: a 2048-byte header of 128-byte text records ("rtype: 1",
// "rpelcnt: width,height", "rdensty: dpi", "rorient: 000,270") followed by Group 4 data.
// One 1-bit page per file. Failures set the layer's error.
namespace imaging {

constexpr std::size_t kCalsHeaderBytes = 2048;

PageImage LoadCals(const std::string& path);
PageImage DecodeCals(const std::uint8_t* data, std::size_t size);

// Only 1-bit pages; the density is the page's x dpi.
bool SaveCals(const std::string& path, const PageImage& page);
bool EncodeCals(const PageImage& page, std::vector<std::uint8_t>& out);

} // namespace imaging
