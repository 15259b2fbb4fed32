#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Which format a file holds (by its content, never its name), and loading any page of any
// format this layer reads.
namespace imaging {

// The codes the callers map to their document types.
enum class ImageFileFormat {
    Unknown = 0,
    Tiff = 1,
    Pcx = 2,
    Dcx = 3,
    Tga = 5,
    Bmp = 6,
    Wmf = 7,
    Clipboard = 8,
    Text = 10,
    Cals = 12,
    Jpeg = 13,
    Png = 14,
};

ImageFileFormat GetFileFormat(const std::string& path);
// Detection from the first bytes of a file (up to 64 KiB are looked at).
ImageFileFormat DetectFileFormat(const std::uint8_t* data, std::size_t size);

// Page pageIndex of the file, whatever its format (text files are rendered elsewhere and give
// the null page here). Null with the layer's error set on failure.
PageImage LoadImagePage(const std::string& path, int pageIndex = 0);
// Pages in the file: the directory or table count for TIFF and DCX, 1 for the single-page
// formats, -1 when the file cannot be read or is of no known image format.
int GetImagePageCount(const std::string& path);

} // namespace imaging
