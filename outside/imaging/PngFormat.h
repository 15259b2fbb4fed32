#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// PNG through libpng. The depth is kept: 1/4/8-bit grey or palette files give 1/4/8-bit pages
// (2-bit ones 8-bit), colour files 24-bit pages (16-bit samples are cut to 8, alpha dropped).
// pHYs carries the resolution in pixels per metre. Failures set the layer's error.
namespace imaging {

PageImage LoadPng(const std::string& path);
PageImage DecodePng(const std::uint8_t* data, std::size_t size);

bool SavePng(const std::string& path, const PageImage& page);
bool EncodePng(const PageImage& page, std::vector<std::uint8_t>& out);

} // namespace imaging
