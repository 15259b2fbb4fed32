/*
 * Loads, saves, appends and replaces pages of TIFF files and codes Group 4 data, with libtiff
 * doing the pixel coding. Reading goes through SelectPage to DecodeDirectory, which turns the
 * current directory into a PageImage; writing goes through EncodeDirectory into a temporary file
 * that then replaces the target, or into a MemoryFile. Replacing a page and storing private bytes
 * also work on raw file bytes through TiffDirectoryChain, which changes links and entries without
 * recoding other pages. A TiffMessages object, and a MemoryFile where used, must outlive the TIFF
 * handle that points to it.
 */
#include "outside/imaging/TiffFormat.h"

#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/TiffDirectoryChain.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace imaging {
namespace {

// The first libtiff message of one open file, instead of stderr.
struct TiffMessages {
    std::string firstError;
};

// The user pointer is the TiffMessages given to MakeOptions. Later messages are dropped, and the
// text is cut at 255 characters. Returning 1 tells libtiff the message is handled, so its global
// handler is not called.
int OnTiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* messages = static_cast<TiffMessages*>(user);
    if (messages && messages->firstError.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, fmt, ap);
        messages->firstError = std::string(module ? module : "TIFF") + ": " + text;
    }
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// TIFFClose also writes out what is still pending, so output counts as complete once the TiffPtr
// is gone.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// libtiff keeps the address of messages in a handle opened with these options, so messages must be
// declared before the TiffPtr. The allocation cap makes a corrupt directory that asks for a huge
// block fail as a libtiff error.
std::unique_ptr<TIFFOpenOptions, OptionsFree> MakeOptions(TiffMessages& messages)
{
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, &messages);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(PageImage::kMaxPixelBytes));
    return options;
}

TiffPtr OpenFile(const std::string& path, const char* mode, TiffMessages& messages)
{
    auto options = MakeOptions(messages);
    return TiffPtr(TIFFOpenExt(path.c_str(), mode, options.get()));
}

bool TiffFail(const TiffMessages& messages, ImagingError code, const std::string& fallback)
{
    return Fail(code, messages.firstError.empty() ? fallback : messages.firstError);
}

// A growable in-memory file for libtiff's client I/O.
struct MemoryFile {
    std::vector<std::uint8_t> data;
    // May lie beyond data.size() after a seek; reads there give 0 bytes, and a write fills the gap
    // with zeros.
    std::uint64_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* m = static_cast<MemoryFile*>(h);
    if (m->pos >= m->data.size())
        return 0;
    const std::uint64_t count = std::min<std::uint64_t>(std::uint64_t(n), m->data.size() - m->pos);
    std::memcpy(buf, m->data.data() + m->pos, count);
    m->pos += count;
    return tmsize_t(count);
}

// Overwrites inside the data and grows it past the end. libtiff needs both, as it goes back to
// patch links in bytes already written.
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* m = static_cast<MemoryFile*>(h);
    if (m->pos + std::uint64_t(n) > m->data.size())
        m->data.resize(m->pos + std::uint64_t(n));
    std::memcpy(m->data.data() + m->pos, buf, std::size_t(n));
    m->pos += std::uint64_t(n);
    return n;
}

// A backward offset arrives as a huge unsigned number and still works: adding 2^64 - 4 to pos
// wraps round to pos - 4. Seeking does not change the size of the data.
toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<MemoryFile*>(h);
    std::uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->data.size() : 0;
    m->pos = base + off;
    return m->pos;
}

int MemClose(thandle_t)
{
    return 0;
}

toff_t MemSize(thandle_t h)
{
    return static_cast<MemoryFile*>(h)->data.size();
}

// 0 means the data cannot be mapped, so libtiff falls back to MemRead.
int MemMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void MemUnmap(thandle_t, void*, toff_t) { }

// The handle keeps a pointer to file, so file must neither move nor end before the handle does.
TiffPtr OpenMemory(MemoryFile& file, const char* mode, TiffMessages& messages)
{
    auto options = MakeOptions(messages);
    return TiffPtr(TIFFClientOpenExt(
        "memory", mode, &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap, options.get()));
}

// Gives 0 for an unusable value: zero, negative, NaN (hence the negated comparison), infinite or
// above 100000. 118.11 per centimetre becomes 299.9994 and rounds to 300; a unit other than
// centimetre is taken as inch.
int ToDpi(float value, int unit)
{
    if (!(value > 0) || !std::isfinite(value) || value > 100000)
        return 0;
    const double dpi = unit == RESUNIT_CENTIMETER ? double(value) * 2.54 : double(value);
    return int(dpi + 0.5);
}

void ReadInfo(TIFF* tif, TiffPageInfo& info)
{
    // TIFFGetField leaves its argument alone when the field is absent, so these starting values
    // are the fallbacks. A missing width or height stays 0.
    std::uint32_t w = 0, h = 0;
    std::uint16_t bps = 1, spp = 1, comp = 1, fill = 1, photo = 0, unit = RESUNIT_INCH;
    std::uint32_t g3 = 0;
    float xres = 0, yres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &comp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fill);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo);
    // libtiff knows this field just while a Group 3 codec is selected, so other pages keep 0.
    if (comp == COMPRESSION_CCITTFAX3)
        TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &g3);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
    // Clamped before the cast, since 0x80000000 and above would turn negative as an int.
    info.width = int(std::min<std::uint32_t>(w, 0x7FFFFFFF));
    info.height = int(std::min<std::uint32_t>(h, 0x7FFFFFFF));
    info.bitsPerPixel = int(bps) * int(spp);
    info.compression = comp;
    info.fillOrder = fill;
    info.photometric = photo;
    info.group3Options = int(g3);
    info.xDpi = ToDpi(xres, unit);
    info.yDpi = ToDpi(yres, unit);
}

// A 1-bit page is kept with 0 = black, 1 = white whatever the file's photometric says.
void InvertBits(PageImage& page)
{
    for (std::size_t i = 0; i < page.ByteCount(); ++i)
        page.Bits()[i] = std::uint8_t(~page.Bits()[i]);
}

// The raster takes 4 bytes a pixel on top of the page's 3, and its alpha is dropped. The last
// argument 0 tells libtiff to carry on after a read error instead of stopping, so a damaged page
// can come back partly filled.
PageImage ReadAsRgba(TIFF* tif, int width, int height)
{
    PageImage page = PageImage::Create(width, height, 24);
    if (page.IsNull())
        return page;
    std::vector<std::uint32_t> raster(std::size_t(width) * std::size_t(height));
    if (!TIFFReadRGBAImageOriented(
            tif, std::uint32_t(width), std::uint32_t(height), raster.data(), ORIENTATION_TOPLEFT, 0))
        return {};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* d = page.Row(y);
        const std::uint32_t* s = raster.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            d[3 * x] = std::uint8_t(TIFFGetR(s[x]));
            d[3 * x + 1] = std::uint8_t(TIFFGetG(s[x]));
            d[3 * x + 2] = std::uint8_t(TIFFGetB(s[x]));
        }
    }
    return page;
}

// Rows of the page at its own depth; separate planes of an RGB page are interleaved.
bool ReadScanlines(TIFF* tif, PageImage& page, bool separatePlanes)
{
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    std::vector<std::uint8_t> line(std::size_t(std::max<tmsize_t>(lineSize, 1)));
    // Plane after plane, top to bottom, because the rows of a compressed strip have to be decoded
    // in order. For pixel 4, plane 1 fills byte 3 * 4 + 1 = 13.
    for (int sample = 0; sample < (separatePlanes ? 3 : 1); ++sample)
        for (int y = 0; y < page.Height(); ++y) {
            if (TIFFReadScanline(tif, line.data(), std::uint32_t(y), std::uint16_t(sample)) < 0)
                return false;
            std::uint8_t* d = page.Row(y);
            if (separatePlanes) {
                for (int x = 0; x < page.Width(); ++x)
                    d[3 * x + sample] = line[std::size_t(x)];
            } else {
                // The page's row and libtiff's scanline can differ in length through padding, so
                // the shorter one limits the copy.
                std::memcpy(d, line.data(), std::min(page.Stride(), line.size()));
            }
        }
    return true;
}

// Tiles of the page at its own depth (one plane, tiles of whole bytes across).
bool ReadTiles(TIFF* tif, PageImage& page)
{
    std::uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const int bpp = page.BitsPerPixel();
    const tmsize_t tileBytes = TIFFTileSize(tif), tileRowBytes = TIFFTileRowSize(tif);
    // A tile width or height of 0 would keep the loops below from ever advancing.
    if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || tileRowBytes <= 0)
        return false;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileBytes));
    const std::size_t rowBytes = (std::size_t(page.Width()) * std::size_t(bpp) + 7) / 8;
    for (std::uint32_t top = 0; top < std::uint32_t(page.Height()); top += tileHeight)
        for (std::uint32_t left = 0; left < std::uint32_t(page.Width()); left += tileWidth) {
            if (TIFFReadTile(tif, tile.data(), left, top, 0, 0) < 0)
                return false;
            // The division is exact because DecodeDirectory sends a page here only when its tiles
            // span whole bytes; otherwise a tile could start inside a byte.
            const std::size_t offset = std::size_t(left) * std::size_t(bpp) / 8;
            // Tiles on the right and bottom edges can stick out of the page and are clipped. A row
            // of 100 pixels at 1 bit uses (100 + 7) / 8 = 13 bytes; with 64-pixel tiles the second
            // starts at byte 8 and gives min(8, 13 - 8) = 5. Likewise, in a page 100 rows high,
            // the second row of 64-high tiles gives 36 rows.
            const std::size_t bytes = std::min(std::size_t(tileRowBytes), rowBytes - offset);
            const std::uint32_t rows = std::min(tileHeight, std::uint32_t(page.Height()) - top);
            for (std::uint32_t r = 0; r < rows; ++r)
                std::memcpy(
                    page.Row(int(top + r)) + offset, tile.data() + std::size_t(r) * std::size_t(tileRowBytes), bytes);
        }
    return true;
}

// fileSize bounds what the directory may claim as coded data.
PageImage DecodeDirectory(TIFF* tif, const TiffMessages& messages, std::uint64_t fileSize)
{
    // The checks come before the page is allocated: first the dimensions, then the pixel bytes
    // against the coded bytes. After that the page is read by one of three readers and gets its
    // palette or polarity and its resolution.
    TiffPageInfo info;
    ReadInfo(tif, info);
    std::uint16_t bps = 1, spp = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const int photo = info.photometric;
    // One-sample pages of 1, 4 or 8 bits normally keep their depth; others, such as 16-bit grey,
    // become 24-bit pages.
    const bool indexedKind = spp == 1 && (bps == 1 || bps == 4 || bps == 8)
        && (photo == PHOTOMETRIC_MINISWHITE || photo == PHOTOMETRIC_MINISBLACK || photo == PHOTOMETRIC_PALETTE);
    const bool rgbKind = bps == 8 && spp == 3 && photo == PHOTOMETRIC_RGB;
    const bool ycbcrJpeg = bps == 8 && spp == 3 && photo == PHOTOMETRIC_YCBCR && info.compression == COMPRESSION_JPEG;
    const int bpp = indexedKind ? bps : 24;
    if (!PageImage::SizeAllowed(info.width, info.height, bpp)) {
        SetLastError(info.width > 0 && info.height > 0 ? ImagingError::TooLarge : ImagingError::CorruptData,
            "The TIFF page size is not acceptable");
        return {};
    }
    // Claimed size against the coded data the directory points at.
    std::uint64_t coded = 0;
    const std::uint64_t* counts = nullptr;
    const bool tiled = TIFFIsTiled(tif) != 0;
    const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) && counts)
        for (std::uint32_t i = 0; i < pieces; ++i)
            coded += counts[i];
    // Byte counts come from the directory and can claim anything, so the sum is held to the given
    // file size. Without the counts it stays 0.
    coded = std::min(coded, fileSize);
    if (!WithinDecodeBudget(PageImage::StrideFor(info.width, bpp) * std::size_t(info.height), std::size_t(coded))) {
        SetLastError(ImagingError::CorruptData, "The TIFF page claims more pixels than its data holds");
        return {};
    }
    // Indexed and RGB pages are read at their own depth, strip by strip or tile by tile; every
    // other layout through libtiff's RGBA reader, which already gives the true colours.
    std::uint32_t tileWidth = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    // A 12-pixel tile at 1 bit spans 1.5 bytes and cannot be placed by the byte copies in
    // ReadTiles, so such a page goes to the RGBA reader.
    const bool wholeByteTiles = !tiled || (std::uint64_t(tileWidth) * std::uint64_t(bpp)) % 8 == 0;
    // ReadTiles reads one plane and expects finished RGB, so tiled pages with separate colour
    // planes or YCbCr JPEG data are left to the RGBA reader. Strips of either kind go through
    // ReadScanlines.
    const bool ownDepth = wholeByteTiles
        && (indexedKind || (rgbKind && (!tiled || planar == PLANARCONFIG_CONTIG)) || (ycbcrJpeg && !tiled));
    // Makes the JPEG codec deliver RGB. It must come before ReadScanlines asks for the scanline
    // size, which can depend on this mode.
    if (ownDepth && ycbcrJpeg)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    PageImage page;
    if (!ownDepth) {
        page = ReadAsRgba(tif, info.width, info.height);
    } else {
        page = PageImage::Create(info.width, info.height, bpp);
        if (page.IsNull()) {
            SetLastError(ImagingError::OutOfMemory, "Not enough memory for the TIFF page");
            return {};
        }
        const bool read
            = tiled ? ReadTiles(tif, page) : ReadScanlines(tif, page, planar == PLANARCONFIG_SEPARATE && spp == 3);
        if (!read) {
            TiffFail(messages, ImagingError::CorruptData, "Cannot decode the TIFF page");
            return {};
        }
    }
    if (page.IsNull()) {
        TiffFail(messages, ImagingError::CorruptData, "Cannot decode the TIFF page");
        return {};
    }
    // An indexed page that went through the RGBA reader is already in true colours at 24 bits, so
    // it must not get a palette or be inverted.
    if (indexedKind && ownDepth) {
        if (photo == PHOTOMETRIC_PALETTE) {
            std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
            if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
                SetLastError(ImagingError::CorruptData, "The TIFF palette is missing");
                return {};
            }
            // Old writers stored 8-bit colour maps: detect them by no value above 255.
            const int n = 1 << bps;
            bool eightBit = true;
            for (int i = 0; i < n; ++i)
                if (r[i] > 255 || g[i] > 255 || b[i] > 255)
                    eightBit = false;
            std::vector<Rgb> palette;
            // Rounds 16 bits to 8 and exactly undoes the factor 257 of EncodeDirectory: 128 is
            // stored as 32896, and (32896 + 128) / 257 is 128 again.
            for (int i = 0; i < n; ++i)
                palette.push_back(eightBit ? MakeRgb(r[i], g[i], b[i])
                                           : MakeRgb((r[i] + 128) / 257, (g[i] + 128) / 257, (b[i] + 128) / 257));
            page.SetPalette(palette);
        } else if (bps == 1) {
            if (photo == PHOTOMETRIC_MINISWHITE)
                InvertBits(page);
        } else {
            // The pixels stay as they are and the palette carries the meaning: reversed for
            // MinIsWhite, it maps value 0 to white.
            std::vector<Rgb> palette = GreyPalette(1 << bps);
            if (photo == PHOTOMETRIC_MINISWHITE)
                std::reverse(palette.begin(), palette.end());
            page.SetPalette(palette);
        }
    }
    if (info.xDpi > 0 && info.yDpi > 0)
        page.SetDpi(info.xDpi, info.yDpi);
    return page;
}

bool SelectPage(TIFF* tif, int pageIndex)
{
    // TIFFSetDirectory fails for an index past the last page. The range test comes first so that
    // the cast to tdir_t cannot turn a negative index into some other page number.
    return pageIndex >= 0 && pageIndex < 65535 && TIFFSetDirectory(tif, tdir_t(pageIndex));
}

// Callers fill this by position, so the order of the fields matters. fillOrder affects just the
// fax compressions, and group3FillBits just Group3.
struct WriteProfile {
    TiffCompression compression = TiffCompression::None;
    FillOrder fillOrder = FillOrder::MsbFirst;
    bool singleStrip = false;
    bool group3FillBits = true;
};

bool IsCcitt(TiffCompression c)
{
    return c == TiffCompression::CcittRle || c == TiffCompression::Group3 || c == TiffCompression::Group3TwoD
        || c == TiffCompression::Group4;
}

// Writes the page as the current directory of tif.
bool EncodeDirectory(TIFF* tif, const PageImage& page, const WriteProfile& profile, const TiffMessages& messages)
{
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    const int bpp = page.BitsPerPixel();
    const TiffCompression c = profile.compression;
    if (IsCcitt(c) && bpp != 1)
        return Fail(ImagingError::Unsupported, "Fax compression needs a black and white page");
    const bool greyPalette = bpp == 8 && page.IsGreyPalette();
    if (c == TiffCompression::Jpeg && bpp != 24 && !greyPalette)
        return Fail(ImagingError::Unsupported, "JPEG compression needs a grey or colour page");

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(page.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(page.Height()));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bpp == 24 ? 8 : bpp));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(bpp == 24 ? 3 : 1));
    // Fax readers expect 1-bit pages as MinIsWhite (1 = black).
    bool invert = false;
    if (bpp == 1) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        const auto& p = page.Palette();
        // A palette of fewer than two colours counts as 0 = black. With {white, black} the bits
        // already have 1 = black and go out as they are; with {black, white} they are inverted.
        // Just the relative brightness matters, as the colours themselves are not stored.
        const bool zeroIsDark = p.size() < 2 || GreyOf(p[0]) <= GreyOf(p[1]);
        invert = zeroIsDark;
    } else if (bpp == 24) {
        // JPEG data is stored as YCbCr although the rows below are RGB; the colour mode set with
        // the compression makes libtiff convert.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c == TiffCompression::Jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    } else if (greyPalette) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    }
    std::vector<std::uint16_t> red, green, blue;
    if (bpp == 4 || (bpp == 8 && !greyPalette)) {
        const std::size_t n = std::size_t(1) << bpp;
        for (std::size_t i = 0; i < n; ++i) {
            // TIFF demands 2^bpp colours, so a shorter palette is filled up with black. The factor
            // 257 stretches 255 to exactly 65535.
            const Rgb col = i < page.Palette().size() ? page.Palette()[i] : MakeRgb(0, 0, 0);
            red.push_back(std::uint16_t(RedOf(col) * 257));
            green.push_back(std::uint16_t(GreenOf(col) * 257));
            blue.push_back(std::uint16_t(BlueOf(col) * 257));
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // The compression must be set before its own options, since libtiff registers the predictor,
    // Group 3 and JPEG fields along with the codec.
    switch (c) {
    case TiffCompression::None:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        break;
    case TiffCompression::PackBits:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        break;
    case TiffCompression::Lzw:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        break;
    case TiffCompression::LzwPredictor:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Horizontal differencing is defined for whole bytes only.
        if (bpp >= 8)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        break;
    case TiffCompression::CcittRle:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
        break;
    case TiffCompression::Group3:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, profile.group3FillBits ? GROUP3OPT_FILLBITS : 0);
        break;
    case TiffCompression::Group3TwoD:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS);
        break;
    case TiffCompression::Group4:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        break;
    case TiffCompression::Jpeg:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 75);
        if (bpp == 24)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        break;
    default:
        return Fail(ImagingError::BadArgument, "Unknown TIFF compression");
    }
    if (IsCcitt(c))
        TIFFSetField(
            tif, TIFFTAG_FILLORDER, profile.fillOrder == FillOrder::LsbFirst ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB);
    // Written just when both directions are known; otherwise the page carries no resolution.
    if (page.XPixelsPerMeter() > 0 && page.YPixelsPerMeter() > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(page.XDpi()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(page.YDpi()));
    }
    // Fax and single-strip pages use one strip for everything. JPEG strips are kept to multiples
    // of 16 rows, the block height when colour is halved vertically: a default of 50 becomes 50 /
    // 16 * 16 = 48, while a default of 10 would become 0, so 16 is the minimum.
    // TIFFDefaultStripSize works from the width and depth set above.
    const std::uint32_t rows = profile.singleStrip || IsCcitt(c) ? std::uint32_t(page.Height())
        : c == TiffCompression::Jpeg ? std::max<std::uint32_t>(16, TIFFDefaultStripSize(tif, 0) / 16 * 16)
                                     : TIFFDefaultStripSize(tif, 0);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);

    // Rows are copied first, so inversion leaves the caller's page unchanged.
    std::vector<std::uint8_t> line(page.Stride());
    for (int y = 0; y < page.Height(); ++y) {
        std::memcpy(line.data(), page.Row(y), line.size());
        if (invert)
            for (auto& b : line)
                b = std::uint8_t(~b);
        if (TIFFWriteScanline(tif, line.data(), std::uint32_t(y), 0) < 0)
            return TiffFail(messages, ImagingError::CannotWrite, "Cannot write the TIFF page");
    }
    // Finishes this directory and links it into the chain; the handle then starts an empty one.
    if (!TIFFWriteDirectory(tif))
        return TiffFail(messages, ImagingError::CannotWrite, "Cannot write the TIFF page");
    return true;
}

bool WriteSinglePageFile(const std::string& path, const PageImage& page, const WriteProfile& profile)
{
    files::PendingFile temporary(path);
    TiffMessages messages;
    {
        // The inner block closes the handle before the rename: TIFFClose may still write, and some
        // systems refuse to replace an open file.
        TiffPtr tif = temporary.IsOpen() ? OpenFile(temporary.TemporaryPath(), "w", messages) : nullptr;
        if (!tif)
            return TiffFail(messages, ImagingError::CannotWrite, "Cannot create the file " + path);
        if (!EncodeDirectory(tif.get(), page, profile, messages))
            return false;
    }
    return ReplaceWithTemporary(temporary, path);
}

// Appends to a copy of the file (or a new file) and renames it over the original.
bool AppendToCopy(
    const std::string& path, files::PendingFile& pending, const PageImage& page, const WriteProfile& profile)
{
    if (!pending.IsOpen())
        return Fail(ImagingError::CannotWrite, "Cannot create a file beside " + path);
    const std::string& temporary = pending.TemporaryPath();
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (exists && !std::filesystem::copy_file(path, temporary, std::filesystem::copy_options::overwrite_existing, ec))
        return Fail(ImagingError::CannotWrite, "Cannot copy the file " + path);
    TiffMessages messages;
    // Mode "a" keeps the existing pages and places the new directory at the end of the chain.
    TiffPtr tif = OpenFile(temporary, exists ? "a" : "w", messages);
    if (!tif)
        return TiffFail(
            messages, exists ? ImagingError::CorruptData : ImagingError::CannotWrite, "Cannot open the file " + path);
    // tif closes when this returns, so the copy is finished before the caller reads or renames it.
    return EncodeDirectory(tif.get(), page, profile, messages);
}

// The file without the bytes no page refers to any more (replaced pages and directories), so
// repeated saves do not make it grow; the file as it is when its layout cannot be followed.
std::vector<std::uint8_t> Compacted(std::vector<std::uint8_t> bytes)
{
    // The compacted bytes are parsed again and must hold as many pages as before; on a mismatch
    // the larger, uncompacted bytes are used.
    TiffDirectoryChain chain, check;
    std::vector<std::uint8_t> compact;
    if (chain.Parse(bytes) && chain.Compact(bytes, compact) && check.Parse(compact)
        && check.Directories().size() == chain.Directories().size())
        return compact;
    return bytes;
}

// The file opened for reading at the page; null, with the layer's error set, when either fails.
TiffPtr OpenPage(const std::string& path, int pageIndex, TiffMessages& messages)
{
    TiffPtr tif = OpenFile(path, "r", messages);
    if (!tif) {
        TiffFail(messages, ImagingError::CannotOpen, "Cannot open the file " + path);
        return nullptr;
    }
    if (!SelectPage(tif.get(), pageIndex)) {
        SetLastError(ImagingError::PageNotFound, "The TIFF file has no such page");
        return nullptr;
    }
    return tif;
}

// The file's bytes and its directory chain; false, with the layer's error set, when either fails.
bool ReadChain(const std::string& path, std::vector<std::uint8_t>& bytes, TiffDirectoryChain& chain)
{
    if (!ReadFileBytes(path, bytes))
        return false;
    // A successful Parse finds at least one directory, so callers can take Directories()[0].
    return chain.Parse(bytes) || Fail(ImagingError::CorruptData, "The TIFF file cannot be read");
}

} // namespace

// Counting makes libtiff walk the whole chain. A failed open gives -1, which TiffWritePage treats
// as an error, not as an empty file.
int TiffGetPageCount(const std::string& path)
{
    TiffMessages messages;
    TiffPtr tif = OpenFile(path, "r", messages);
    if (!tif) {
        TiffFail(messages, ImagingError::CannotOpen, "Cannot open the file " + path);
        return -1;
    }
    return int(TIFFNumberOfDirectories(tif.get()));
}

bool TiffGetPageInfo(const std::string& path, int pageIndex, TiffPageInfo& info)
{
    TiffMessages messages;
    TiffPtr tif = OpenPage(path, pageIndex, messages);
    if (!tif)
        return false;
    ReadInfo(tif.get(), info);
    return true;
}

// Packs y dpi into the upper 16 bits and x dpi into the lower: x 300 and y 200 give 200 * 65536 +
// 300 = 13107500. A failure and a page without resolution both give 0.
std::uint32_t TiffGetResolution(const std::string& path, int pageIndex)
{
    TiffPageInfo info;
    if (!TiffGetPageInfo(path, pageIndex, info))
        return 0;
    return (std::uint32_t(info.yDpi & 0xFFFF) << 16) | std::uint32_t(info.xDpi & 0xFFFF);
}

PageImage TiffLoadPage(const std::string& path, int pageIndex)
{
    TiffMessages messages;
    TiffPtr tif = OpenPage(path, pageIndex, messages);
    if (!tif)
        return {};
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    // When the file size cannot be read, 0 is passed, so the page is judged as if it had no coded
    // data.
    return DecodeDirectory(tif.get(), messages, ec ? 0 : std::uint64_t(fileSize));
}

// A missing file is created with this as its first page.
bool TiffAppendPage(const std::string& path, const PageImage& page, TiffCompression compression, FillOrder fillOrder)
{
    files::PendingFile temporary(path);
    if (!AppendToCopy(path, temporary, page, { compression, fillOrder }))
        return false;
    return ReplaceWithTemporary(temporary, path);
}

// Replaces page pageIndex, or appends when the index is at or past the end: index 9 in a 3-page
// file adds the page at index 3, with no gap filled.
bool TiffWritePage(
    const std::string& path, const PageImage& page, TiffCompression compression, FillOrder fillOrder, int pageIndex)
{
    if (pageIndex < 0)
        return Fail(ImagingError::BadArgument, "Bad page index");
    std::error_code ec;
    int count = 0;
    if (std::filesystem::exists(path, ec)) {
        count = TiffGetPageCount(path);
        if (count < 0)
            return false;
    }
    if (pageIndex >= count)
        return TiffAppendPage(path, page, compression, fillOrder);

    // The new page is appended to a copy, then the chain is relinked so it takes the old page's
    // place; every other page's directory and data stay byte for byte.
    files::PendingFile temporary(path);
    if (!AppendToCopy(path, temporary, page, { compression, fillOrder }))
        return false;
    std::vector<std::uint8_t> bytes;
    TiffDirectoryChain chain;
    // Exactly one page more than before must be found; otherwise the positions used below would
    // not fit the chain.
    if (!ReadFileBytes(temporary.TemporaryPath(), bytes) || !chain.Parse(bytes)
        || chain.Directories().size() != std::size_t(count) + 1) {
        return Fail(ImagingError::CorruptData, "The TIFF page chain cannot be followed");
    }
    const auto dirs = chain.Directories();
    const std::uint64_t added = dirs.back();
    const std::size_t i = std::size_t(pageIndex);
    const std::size_t last = std::size_t(count) - 1;
    // The private bytes (annotations) live in the first directory: a new first page takes them over.
    std::vector<std::uint8_t> privateBytes;
    // An entry that cannot be read is treated as none, and saving goes on.
    if (i == 0 && !chain.ReadTagBytes(bytes, dirs[0], kTiffPrivateBytesTag, privateBytes))
        privateBytes.clear();
    // Replacing B in A, B, C with D starts from A, B, C, D: C ends the chain, D points to C and A
    // points to D, giving A, D, C. If C itself is replaced, its link is left alone, since nothing
    // reaches C afterwards.
    if (i != last)
        chain.SetNext(bytes, dirs[last], 0);
    chain.SetNext(bytes, added, i < last ? dirs[i + 1] : 0);
    chain.SetLinkBefore(bytes, i, added);
    // Comes after the relinking because the copied directory takes over the next pointer of added;
    // the header then points to the copy.
    if (!privateBytes.empty())
        chain.SetLinkBefore(bytes, 0, chain.AppendDirectoryWithTag(bytes, added, kTiffPrivateBytesTag, privateBytes));
    return WriteFileAtomically(path, Compacted(std::move(bytes)));
}

// Writes one strip of one-dimensional Group 3 data, low bit first, with fill bits.
bool TiffSaveGammaLink(const std::string& path, const PageImage& page)
{
    if (page.IsNull() || page.BitsPerPixel() != 1)
        return Fail(ImagingError::Unsupported, "The page must be black and white");
    return WriteSinglePageFile(path, page, { TiffCompression::Group3, FillOrder::LsbFirst, true, true });
}

// Differs from TiffSaveGammaLink in bit order and in leaving out the fill bits.
bool TiffSaveBicomNms(const std::string& path, const PageImage& page)
{
    if (page.IsNull() || page.BitsPerPixel() != 1)
        return Fail(ImagingError::Unsupported, "The page must be black and white");
    return WriteSinglePageFile(path, page, { TiffCompression::Group3, FillOrder::MsbFirst, true, false });
}

// Succeeds with an empty value when the first page has no such tag.
bool TiffReadPrivateBytes(const std::string& path, std::vector<std::uint8_t>& value)
{
    std::vector<std::uint8_t> bytes;
    TiffDirectoryChain chain;
    if (!ReadChain(path, bytes, chain))
        return false;
    if (!chain.ReadTagBytes(bytes, chain.Directories()[0], kTiffPrivateBytesTag, value))
        return Fail(ImagingError::CorruptData, "The TIFF file cannot be read");
    return true;
}

bool TiffWritePrivateBytes(const std::string& path, const std::vector<std::uint8_t>& value)
{
    std::vector<std::uint8_t> bytes;
    TiffDirectoryChain chain;
    if (!ReadChain(path, bytes, chain))
        return false;
    // The first directory is issued again at the end of the bytes, because its entry table has no
    // room to grow where it stands. An empty value removes the tag. Linking the copy from the
    // header makes the old directory unreachable.
    const std::uint64_t dir = chain.AppendDirectoryWithTag(bytes, chain.Directories()[0], kTiffPrivateBytesTag, value);
    chain.SetLinkBefore(bytes, 0, dir);
    return WriteFileAtomically(path, Compacted(std::move(bytes)));
}

std::vector<std::uint8_t> TiffEncodeToMemory(const PageImage& page, TiffCompression compression, FillOrder fillOrder)
{
    MemoryFile file;
    TiffMessages messages;
    {
        // The block closes the handle before file.data is returned, so bytes written on closing
        // are included.
        TiffPtr tif = OpenMemory(file, "w", messages);
        if (!tif || !EncodeDirectory(tif.get(), page, { compression, fillOrder, true }, messages))
            return {};
    }
    return file.data;
}

PageImage TiffDecodeFromMemory(const std::uint8_t* data, std::size_t size, int pageIndex)
{
    MemoryFile file;
    file.data.assign(data, data + size);
    TiffMessages messages;
    TiffPtr tif = OpenMemory(file, "rm", messages);
    if (!tif) {
        TiffFail(messages, ImagingError::CorruptData, "Invalid TIFF data");
        return {};
    }
    if (!SelectPage(tif.get(), pageIndex)) {
        SetLastError(ImagingError::PageNotFound, "The TIFF data has no such page");
        return {};
    }
    return DecodeDirectory(tif.get(), messages, size);
}

// Encodes a whole TIFF in memory and takes out the raw bytes of its single strip. The result has 1
// = black, high bit first, and carries no dimensions, so DecodeGroup4 needs width and height from
// its caller.
bool EncodeGroup4(const PageImage& page, std::vector<std::uint8_t>& data)
{
    data.clear();
    if (page.IsNull() || page.BitsPerPixel() != 1)
        return Fail(ImagingError::Unsupported, "Group 4 needs a black and white page");
    MemoryFile file;
    TiffMessages messages;
    TiffPtr tif = OpenMemory(file, "w", messages);
    if (!tif || !EncodeDirectory(tif.get(), page, { TiffCompression::Group4, FillOrder::MsbFirst, true }, messages))
        return false;
    // The directory just written is no longer current: read the strip back from the bytes.
    tif.reset();
    file.pos = 0;
    tif = OpenMemory(file, "rm", messages);
    if (!tif)
        return TiffFail(messages, ImagingError::CannotWrite, "Cannot encode Group 4 data");
    const tmsize_t raw = TIFFRawStripSize(tif.get(), 0);
    if (raw < 0)
        return TiffFail(messages, ImagingError::CannotWrite, "Cannot encode Group 4 data");
    data.resize(std::size_t(raw));
    // An empty strip is success without a read; a short read counts as failure.
    return raw == 0 || TIFFReadRawStrip(tif.get(), 0, data.data(), raw) == raw;
}

PageImage DecodeGroup4(const std::uint8_t* data, std::size_t size, int width, int height)
{
    if (!PageImage::SizeAllowed(width, height, 1)
        || !WithinDecodeBudget(PageImage::StrideFor(width, 1) * std::size_t(height), size)) {
        SetLastError(ImagingError::TooLarge, "The Group 4 page size is not acceptable");
        return {};
    }
    // Wrap the data as the single strip of a MinIsWhite Group 4 TIFF and let libtiff decode it.
    MemoryFile file;
    TiffMessages messages;
    {
        // Closing the handle at the end of this block completes the bytes before they are decoded.
        TiffPtr tif = OpenMemory(file, "w", messages);
        if (!tif)
            return {};
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, std::uint32_t(height));
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, std::uint32_t(height));
        if (TIFFWriteRawStrip(tif.get(), 0, const_cast<std::uint8_t*>(data), tmsize_t(size)) < 0
            || !TIFFWriteDirectory(tif.get())) {
            TiffFail(messages, ImagingError::CorruptData, "Invalid Group 4 data");
            return {};
        }
    }
    // MinIsWhite makes DecodeDirectory invert the bits, so the page comes back with 0 = black.
    return TiffDecodeFromMemory(file.data.data(), file.data.size(), 0);
}

std::string TiffLibraryVersion()
{
    // libtiff's text runs over several lines, of which the first holds the version.
    const char* v = TIFFGetVersion();
    const char* end = std::strchr(v, '\n');
    return end ? std::string(v, end) : std::string(v);
}

} // namespace imaging
