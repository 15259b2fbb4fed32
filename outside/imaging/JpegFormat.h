#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// JPEG/JFIF through libjpeg-turbo: grey files give 8-bit grey pages, colour files 24-bit pages;
// the JFIF density carries the resolution. Pages with a grey palette are written grey, other
// pages in colour. Failures return the null page or false and set the layer's error.
namespace imaging {

PageImage LoadJpeg(const std::string& path);
PageImage DecodeJpeg(const std::uint8_t* data, std::size_t size);

// quality 1..100 (values outside are clamped).
bool SaveJpeg(const std::string& path, const PageImage& page, int quality);
bool EncodeJpeg(const PageImage& page, int quality, std::vector<std::uint8_t>& out);

} // namespace imaging
