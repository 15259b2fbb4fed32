#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Windows clipboard files (.clp, the 3.1 and NT layouts): a table of formats, each with its
// data's length and offset. Pages are read from the device-independent bitmap (format 8) and
// written as an NT clipboard file holding only that format. Failures set the layer's error.
namespace imaging {

constexpr unsigned kClipboardDib = 8;

PageImage LoadClipboardFile(const std::string& path, unsigned format = kClipboardDib);
PageImage DecodeClipboardFile(const std::uint8_t* data, std::size_t size, unsigned format = kClipboardDib);

bool SaveClipboardFile(const std::string& path, const PageImage& page);
std::vector<std::uint8_t> EncodeClipboardFile(const PageImage& page);

// True when the bytes start like a clipboard file.
bool LooksLikeClipboardFile(const std::uint8_t* data, std::size_t size);

} // namespace imaging
