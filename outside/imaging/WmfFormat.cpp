/*
 * Reads Windows metafiles by having GraphicsMagick draw them into a 24-bit page, and writes a page
 * as a placeable metafile holding one bitmap record. Loading checks the signature, picks a drawing
 * density and tests the resulting size before the drawing starts, then tests the real size again
 * afterwards. Saving uses one unit per pixel and stores the page's dpi as the units per inch,
 * which is what lets the loader recover the pixel size.
 */
#include "outside/imaging/WmfFormat.h"

#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/ByteReader.h"
#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"

#include <Magick++.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace imaging {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr unsigned kSetWindowOrg = 0x020B;
constexpr unsigned kSetWindowExt = 0x020C;
constexpr unsigned kStretchDib = 0x0F43;
constexpr std::uint32_t kSourceCopy = 0x00CC0020u;
constexpr int kMaxMetafileExtent = 32767;

// Must run before the first Magick object is made. The once flag lets several threads load
// metafiles while the setup happens a single time.
void StartMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // Hostile metafiles must not make the drawing take huge memory or spill to disk.
        MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, PageImage::kMaxDimension);
        MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, PageImage::kMaxDimension);
        // The limit counts pixels, so the byte limit is divided by the 3 bytes of a 24-bit pixel.
        MagickLib::SetMagickResourceLimit(
            MagickLib::PixelsResource, MagickLib::magick_int64_t(PageImage::kMaxPixelBytes / 3));
        MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
    });
}

// Placeable files give their units per inch: up to 600 units are drawn one pixel per unit
// (our own files: one unit per page pixel); finer units and plain metafiles at fax resolution.
int RenderDensity(const std::vector<std::uint8_t>& bytes)
{
    constexpr int kFaxDpi = 200;
    ByteReader in(bytes.data(), bytes.size());
    if (in.u32() != kPlaceableKey)
        return kFaxDpi;
    // Skips the 2-byte handle and the four 16-bit box edges that lie between the key and the units
    // per inch.
    in.skip(10);
    const int unitsPerInch = in.u16();
    return in.ok() && unitsPerInch >= 10 && unitsPerInch <= 600 ? unitsPerInch : kFaxDpi;
}

// The pixel size a placeable metafile will be drawn at, checked before GraphicsMagick draws it.
bool PlaceableSizeAllowed(const std::vector<std::uint8_t>& bytes, int density)
{
    ByteReader in(bytes.data(), bytes.size());
    // A plain metafile has no box to measure, so it passes here and is held by the resource limits
    // and the size check after drawing.
    if (in.u32() != kPlaceableKey)
        return true;
    in.u16();
    const int left = in.s16(), top = in.s16(), right = in.s16(), bottom = in.s16();
    const int unitsPerInch = in.u16();
    if (!in.ok() || unitsPerInch <= 0)
        return false;
    // A box 14400 units wide at 1440 units per inch and density 200 comes to 2000 pixels. The
    // absolute value accepts boxes whose edges are swapped.
    const long long w = std::llabs(static_cast<long long>(right) - left) * density / unitsPerInch;
    const long long h = std::llabs(static_cast<long long>(bottom) - top) * density / unitsPerInch;
    // The limits are compared in long long before the narrowing to int, and a side that rounds
    // down to 0 counts as one pixel.
    return w <= PageImage::kMaxDimension && h <= PageImage::kMaxDimension
        && PageImage::SizeAllowed(int(std::max(w, 1LL)), int(std::max(h, 1LL)), 24);
}

} // namespace

// Accepts the placeable key, or else a plain header: type 1 or 2, a header length of 9 words and
// version 0x0100 or 0x0300. Data too short for these fields is refused through ok().
bool LooksLikeMetafile(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const std::uint32_t key = in.u32();
    if (in.ok() && key == kPlaceableKey)
        return true;
    ByteReader header(data, size);
    const unsigned type = header.u16();
    const unsigned headerWords = header.u16();
    const unsigned version = header.u16();
    return header.ok() && (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

PageImage LoadMetafile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes))
        return {};
    if (!LooksLikeMetafile(bytes.data(), bytes.size())) {
        SetLastError(ImagingError::UnknownFormat, "Not a Windows metafile");
        return {};
    }
    const int density = RenderDensity(bytes);
    if (!PlaceableSizeAllowed(bytes, density)) {
        SetLastError(ImagingError::TooLarge, "The metafile picture is too large");
        return {};
    }
    StartMagick();
    try {
        Magick::Blob blob(bytes.data(), bytes.size());
        Magick::Image image;
        image.magick("WMF");
        // Warnings (odd records the drawing got past) must not turn a drawn picture into a failure.
        image.quiet(true);
        // Must be set before read, because the drawing is turned into pixels there and the density
        // decides how many.
        image.density(Magick::Geometry(unsigned(density), unsigned(density)));
        image.read(blob);
        const int w = int(image.columns());
        const int h = int(image.rows());
        if (!PageImage::SizeAllowed(w, h, 24)) {
            SetLastError(ImagingError::TooLarge, "The metafile picture is too large");
            return {};
        }
        PageImage page = PageImage::Create(w, h, 24);
        if (page.IsNull()) {
            SetLastError(ImagingError::OutOfMemory, "Not enough memory for the metafile picture");
            return {};
        }
        // Transparent parts of the picture become paper white.
        Magick::Image flat(Magick::Geometry(unsigned(w), unsigned(h)), Magick::Color("white"));
        flat.composite(image, 0, 0, Magick::OverCompositeOp);
        // Goes row by row so that each line lands where page.Row places it, whatever the spacing
        // between rows.
        for (int y = 0; y < h; ++y)
            flat.write(0, y, unsigned(w), 1, "RGB", Magick::CharPixel, page.Row(y));
        const Magick::Geometry density = image.density();
        if (density.width() > 0 && density.height() > 0)
            page.SetDpi(int(density.width()), int(density.height()));
        return page;
    } catch (const Magick::Exception& e) {
        SetLastError(ImagingError::CorruptData, std::string("Metafile: ") + e.what());
        return {};
    }
}

// Expects width and height to fit the signed 16-bit fields, which SaveMetafile checks first. Sizes
// inside the metafile count 16-bit words, not bytes.
std::vector<std::uint8_t> EncodeMetafile(const PageImage& page)
{
    std::vector<std::uint8_t> dib = EncodePackedDib(page);
    // Record lengths are whole words, so a bitmap with an odd byte count gets one zero byte.
    if (dib.size() & 1)
        dib.push_back(0);
    const unsigned w = unsigned(page.Width()), h = unsigned(page.Height());
    // The fallback keeps the units per inch above zero, as PlaceableSizeAllowed refuses a header
    // with 0.
    const unsigned dpi = page.XDpi() > 0 ? unsigned(page.XDpi()) : 96;
    ByteWriter out;
    // Placeable header; the checksum is the XOR of its first ten words.
    out.u32(kPlaceableKey);
    out.u16(0);
    out.u16(0);
    out.u16(0);
    out.u16(w);
    out.u16(h);
    out.u16(dpi);
    out.u32(0);
    unsigned checksum = 0;
    // Covers the 20 bytes written so far, low byte first, so it has to run after the last header
    // field and before the checksum itself is added.
    for (std::size_t i = 0; i < 20; i += 2)
        checksum ^= unsigned(out.bytes[i] | (out.bytes[i + 1] << 8));
    out.u16(checksum);

    // Size and function take 3 words, the raster operation 2, the colour use 1 and the coordinates
    // 8, followed by the bitmap. A bitmap of 1000 bytes gives 14 + 500 = 514 words.
    const std::uint32_t stretchWords = std::uint32_t(3 + 2 + 1 + 8 + dib.size() / 2);
    // Header, the two window records, the bitmap record and the end record; 514 bitmap words give
    // 536 in all. The placeable header is not counted.
    const std::uint32_t totalWords = 9 + 5 + 5 + stretchWords + 3;
    out.u16(1);
    out.u16(9);
    out.u16(0x0300);
    out.u32(totalWords);
    out.u16(0);
    // The header wants the largest record here, and the bitmap record always exceeds the 5-word
    // window records.
    out.u32(stretchWords);
    out.u16(0);
    // Window origin and extent (parameters are stored last first: y, then x).
    out.u32(5);
    out.u16(kSetWindowOrg);
    out.u16(0);
    out.u16(0);
    out.u32(5);
    out.u16(kSetWindowExt);
    out.u16(h);
    out.u16(w);
    out.u32(stretchWords);
    out.u16(kStretchDib);
    out.u32(kSourceCopy);
    out.u16(0); // colours are RGB values
    out.u16(h); // source height, width, y, x
    out.u16(w);
    out.u16(0);
    out.u16(0);
    out.u16(h); // destination height, width, y, x
    out.u16(w);
    out.u16(0);
    out.u16(0);
    out.append(dib.data(), dib.size());
    // A record of 3 words with function 0 ends the metafile.
    out.u32(3);
    out.u16(0);
    return out.bytes;
}

bool SaveMetafile(const std::string& path, const PageImage& page)
{
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    // A side above 32767 would read back as negative from the signed box fields.
    if (page.Width() > kMaxMetafileExtent || page.Height() > kMaxMetafileExtent)
        return Fail(ImagingError::TooLarge, "The page is too large for a metafile");
    return WriteFileAtomically(path, EncodeMetafile(page));
}

} // namespace imaging
