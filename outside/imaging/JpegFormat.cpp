/*
 * Converts between JPEG data and pages with the TurboJPEG API. Decoding reads the header, checks
 * the size, lets the library write into the page or, for four-channel files, into a buffer that
 * CmykToRgb mixes down, and then takes the resolution from the JFIF header. Encoding first brings
 * the page to whole-byte grey or RGB samples where needed, compresses it, and then writes the
 * resolution into the finished bytes. The load and save functions only add the file access around
 * these two.
 */
#include "outside/imaging/JpegFormat.h"

#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace imaging {
namespace {

// Lets TjHandle destroy the codec on every return path, including the early failures.
struct TjFree {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjFree>;

// Copies the library's message into a string of its own, so the text outlives the handle.
std::string TjError(tjhandle h)
{
    return std::string("JPEG: ") + tjGetErrorStr2(h);
}

// JFIF APP0 right after SOI: "JFIF\0", version, units, x and y density (big-endian).
constexpr std::size_t kJfifUnits = 13;

// The 18 bytes are the start marker (2), the APP0 marker (2), its length (2), the name (5), the
// version (2), the units (1) and the two densities (4). The bytes 0x01 0x2C give 1 * 256 + 44 =
// 300. Data without this header, or with a zero density, leaves the page's resolution as it was.
void ReadDensity(const std::uint8_t* d, std::size_t size, PageImage& page)
{
    if (size < 18 || d[0] != 0xFF || d[1] != 0xD8 || d[2] != 0xFF || d[3] != 0xE0 || std::memcmp(d + 6, "JFIF", 5) != 0)
        return;
    const int units = d[kJfifUnits];
    const int x = (d[14] << 8) | d[15];
    const int y = (d[16] << 8) | d[17];
    if (x <= 0 || y <= 0)
        return;
    // Unit 1 is dots per inch and unit 2 dots per centimetre, hence the factor 100 to the metre.
    // Unit 0 gives only the shape of a pixel, so no resolution is set from it.
    if (units == 1)
        page.SetDpi(x, y);
    else if (units == 2)
        page.SetPixelsPerMeter(x * 100, y * 100);
}

// Overwrites the density fields in place, which works because the JFIF header has a fixed layout.
// Nothing is written for a page without a resolution or data without that header.
void WriteDensity(std::vector<std::uint8_t>& d, const PageImage& page)
{
    if (page.XPixelsPerMeter() <= 0 || page.YPixelsPerMeter() <= 0 || d.size() < 18 || d[3] != 0xE0
        || std::memcmp(d.data() + 6, "JFIF", 5) != 0)
        return;
    // The fields are 16 bits wide; without the limit a larger value would wrap to a small one.
    const int x = std::min(page.XDpi(), 65535), y = std::min(page.YDpi(), 65535);
    d[kJfifUnits] = 1;
    d[14] = std::uint8_t(x >> 8);
    d[15] = std::uint8_t(x);
    d[16] = std::uint8_t(y >> 8);
    d[17] = std::uint8_t(y);
}

// The samples as CMYK JPEG files keep them (each ink inverted, 255 = none), mixed to RGB the
// way the decoder's own tools do: each colour is what its ink and the black leave of the paper.
void CmykToRgb(const std::vector<std::uint8_t>& inks, PageImage& page)
{
    for (int y = 0; y < page.Height(); ++y) {
        const std::uint8_t* s = inks.data() + std::size_t(y) * std::size_t(page.Width()) * 4;
        std::uint8_t* d = page.Row(y);
        for (int x = 0; x < page.Width(); ++x, s += 4, d += 3) {
            const int k = s[3];
            // Adding 127 makes the division round to the nearest value. With no black (k = 255)
            // the sample passes unchanged, with full black (k = 0) it becomes 0, and 128 with k =
            // 128 gives 16511 / 255 = 64.
            d[0] = std::uint8_t((s[0] * k + 127) / 255);
            d[1] = std::uint8_t((s[1] * k + 127) / 255);
            d[2] = std::uint8_t((s[2] * k + 127) / 255);
        }
    }
}

} // namespace

PageImage DecodeJpeg(const std::uint8_t* data, std::size_t size)
{
    TjHandle tj(tjInitDecompress());
    if (!tj) {
        SetLastError(ImagingError::OutOfMemory, "Cannot start the JPEG decoder");
        return {};
    }
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), data, static_cast<unsigned long>(size), &width, &height, &subsamp, &colorspace)
        != 0) {
        SetLastError(ImagingError::CorruptData, TjError(tj.get()));
        return {};
    }
    const bool grey = colorspace == TJCS_GRAY;
    // Four-channel files (print-ready CMYK and YCCK) are decoded to CMYK and mixed down here:
    // the decoder has no conversion of its own from them to RGB.
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // The size comes from the header alone, so it is checked before memory is taken: a few bytes
    // can announce a huge picture.
    if (!PageImage::SizeAllowed(width, height, grey ? 8 : 24)
        || !WithinDecodeBudget(PageImage::StrideFor(width, grey ? 8 : 24) * std::size_t(height), size)) {
        SetLastError(ImagingError::TooLarge, "The JPEG image is too large");
        return {};
    }
    PageImage page = PageImage::Create(width, height, grey ? 8 : 24);
    std::vector<std::uint8_t> inks;
    if (!page.IsNull() && cmyk)
        inks.resize(std::size_t(width) * std::size_t(height) * 4);
    if (page.IsNull() || (cmyk && inks.empty())) {
        SetLastError(ImagingError::OutOfMemory, "Not enough memory for the JPEG image");
        return {};
    }
    std::uint8_t* target = cmyk ? inks.data() : page.Bits();
    // The decoder has to know the padded row length of the page: 5 RGB pixels fill 15 bytes, but
    // the stride is 16. The ink buffer has no padding.
    const int pitch = cmyk ? width * 4 : int(page.Stride());
    const int format = cmyk ? TJPF_CMYK : grey ? TJPF_GRAY : TJPF_RGB;
    // A failure counts only when it is fatal. After a mere warning, as for data that ends early,
    // the picture decoded so far is kept.
    if (tjDecompress2(tj.get(), data, static_cast<unsigned long>(size), target, width, pitch, height, format,
            TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS)
            != 0
        && tjGetErrorCode(tj.get()) == TJERR_FATAL) {
        SetLastError(ImagingError::CorruptData, TjError(tj.get()));
        return {};
    }
    if (cmyk)
        CmykToRgb(inks, page);
    ReadDensity(data, size, page);
    return page;
}

PageImage LoadJpeg(const std::string& path)
{
    return DecodeFileBytes(path, DecodeJpeg);
}

bool EncodeJpeg(const PageImage& page, int quality, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    // A 1-bit page is written grey whatever its palette; 4-bit and 8-bit pages only when
    // IsGreyPalette accepts theirs.
    const bool grey = page.BitsPerPixel() != 24 && (page.BitsPerPixel() == 1 || page.IsGreyPalette());
    // The encoder takes whole bytes per sample: expand palettes to grey or RGB rows.
    const int w = page.Width();
    const std::size_t stride = std::size_t(w) * (grey ? 1 : 3);
    std::vector<std::uint8_t> pixels;
    const std::uint8_t* src = page.Bits();
    int pitch = int(page.Stride());
    // Colour pages and 8-bit grey ones already have the layout the encoder takes and are read
    // straight from the page. For the rest src points into pixels, which therefore has to live
    // until the compression is done.
    if (page.BitsPerPixel() != 24 && !(grey && page.BitsPerPixel() == 8)) {
        pixels.resize(stride * std::size_t(page.Height()));
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb c = page.PixelColor(x, y);
                std::uint8_t* d = pixels.data() + std::size_t(y) * stride + std::size_t(x) * (grey ? 1 : 3);
                if (grey) {
                    d[0] = std::uint8_t(GreyOf(c));
                } else {
                    d[0] = std::uint8_t(RedOf(c));
                    d[1] = std::uint8_t(GreenOf(c));
                    d[2] = std::uint8_t(BlueOf(c));
                }
            }
        src = pixels.data();
        pitch = int(stride);
    } else if (grey && page.Palette() != GreyPalette(256)) {
        // A reversed grey palette: write the grey values, not the indexes.
        pixels.resize(stride * std::size_t(page.Height()));
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < w; ++x)
                pixels[std::size_t(y) * stride + std::size_t(x)] = std::uint8_t(GreyOf(page.PixelColor(x, y)));
        src = pixels.data();
        pitch = int(stride);
    }
    TjHandle tj(tjInitCompress());
    if (!tj)
        return Fail(ImagingError::OutOfMemory, "Cannot start the JPEG encoder");
    // A null pointer makes the library allocate the output itself, so the buffer must go back
    // through tjFree on success and failure alike.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int q = std::clamp(quality, 1, 100);
    // Colour is stored with 4:2:0 subsampling, one colour sample for each 2 x 2 pixels, while
    // brightness keeps full detail.
    if (tjCompress2(tj.get(), src, w, pitch, page.Height(), grey ? TJPF_GRAY : TJPF_RGB, &jpeg, &jpegSize,
            grey ? TJSAMP_GRAY : TJSAMP_420, q, TJFLAG_ACCURATEDCT)
        != 0) {
        tjFree(jpeg);
        return Fail(ImagingError::CannotWrite, TjError(tj.get()));
    }
    out.assign(jpeg, jpeg + jpegSize);
    tjFree(jpeg);
    WriteDensity(out, page);
    return true;
}

bool SaveJpeg(const std::string& path, const PageImage& page, int quality)
{
    // Encoding is finished in memory first, so a page that cannot be encoded never touches an
    // existing file.
    std::vector<std::uint8_t> bytes;
    return EncodeJpeg(page, quality, bytes) && WriteFileAtomically(path, bytes);
}

} // namespace imaging
