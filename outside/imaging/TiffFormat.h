#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Multi-page TIFF through libtiff: reading any strip/tile layout, compression, bit depth and fill
// order (1/4/8-bit pages keep their depth, RGB gives 24 bits, anything else is read as RGB);
// writing with the compressions the save dialogs offer; appending and replacing single pages so
// that every other page stays byte for byte as it was. libtiff's messages never reach stderr:
// the first error of a call becomes the layer's error text.
namespace imaging {

// The compression choices of the writers (values as the callers pass them).
enum class TiffCompression {
    None = 201,
    PackBits = 202,
    Lzw = 203,
    LzwPredictor = 204,
    CcittRle = 205,
    Group3 = 206, // Group 3 1-D
    Group3TwoD = 207, // Group 3 2-D
    Group4 = 208,
    Jpeg = 209,
};

// Bit order of CCITT data in the file: 1 = most significant bit first, 2 = least significant first.
enum class FillOrder { MsbFirst = 1, LsbFirst = 2 };

// Facts of one page as its tags give them.
struct TiffPageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // bits per sample x samples per pixel
    int compression = 1; // the Compression tag (259) value
    int fillOrder = 1;
    int photometric = 0;
    int group3Options = 0;
    int xDpi = 0; // rounded, centimetre units converted to inches
    int yDpi = 0;
};

// Number of pages (directories), -1 when the file cannot be read as TIFF.
int TiffGetPageCount(const std::string& path);
bool TiffGetPageInfo(const std::string& path, int pageIndex, TiffPageInfo& info);
// x dpi in the low 16 bits, y dpi in the high 16 bits; 0 on failure.
std::uint32_t TiffGetResolution(const std::string& path, int pageIndex);

PageImage TiffLoadPage(const std::string& path, int pageIndex);

// Appends the page as the new last page, creating the file when it is missing.
bool TiffAppendPage(const std::string& path, const PageImage& page, TiffCompression compression,
    FillOrder fillOrder = FillOrder::MsbFirst);
// The page becomes page pageIndex of the file: it replaces that page, or is appended when the
// index is at or past the end (and the file is created when missing). Atomic.
bool TiffWritePage(
    const std::string& path, const PageImage& page, TiffCompression compression, FillOrder fillOrder, int pageIndex);

// Fixed single-page fax profiles for board software: Group 3 1-D with byte-aligned EOLs,
// least-significant bit first, one strip (GammaLink); Group 3 1-D, most-significant bit first,
// one strip (Bicom/NMS). Only 1-bit pages. Replace the file atomically.
bool TiffSaveGammaLink(const std::string& path, const PageImage& page);
bool TiffSaveBicomNms(const std::string& path, const PageImage& page);

// Private bytes kept in the first page's directory under a private tag (annotations). Empty
// when there are none. Writing keeps every page's image data as it was.
bool TiffReadPrivateBytes(const std::string& path, std::vector<std::uint8_t>& bytes);
bool TiffWritePrivateBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
constexpr std::uint16_t kTiffPrivateBytesTag = 65010;

// In-memory TIFF for codecs that only need libtiff's coders (CALS).
std::vector<std::uint8_t> TiffEncodeToMemory(const PageImage& page, TiffCompression compression, FillOrder fillOrder);
PageImage TiffDecodeFromMemory(const std::uint8_t* data, std::size_t size, int pageIndex);

// Raw Group 4 data of a 1-bit page (1 = black bits, most significant bit first) and back.
bool EncodeGroup4(const PageImage& page, std::vector<std::uint8_t>& data);
PageImage DecodeGroup4(const std::uint8_t* data, std::size_t size, int width, int height);

std::string TiffLibraryVersion();

} // namespace imaging
