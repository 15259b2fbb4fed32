#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Windows metafiles. Reading renders the metafile to a 24-bit page through GraphicsMagick
// (its WMF coder), at the page's own size. Writing makes a placeable metafile holding the page
// as one stretched device-independent bitmap, so any metafile reader shows the page 1:1.
// Failures set the layer's error.
namespace imaging {

PageImage LoadMetafile(const std::string& path);

bool SaveMetafile(const std::string& path, const PageImage& page);
std::vector<std::uint8_t> EncodeMetafile(const PageImage& page);

// True when the bytes start with the placeable key or a standard metafile header.
bool LooksLikeMetafile(const std::uint8_t* data, std::size_t size);

} // namespace imaging
