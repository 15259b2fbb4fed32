/*
 * Decodes Windows bitmaps into PageImage and writes pages back as uncompressed bitmaps with a
 * 40-byte header. DecodeBmpFile strips the 14-byte file header and joins DecodePackedDib in
 * DecodeDib, which checks header, size and data length before it creates the page, then either
 * expands RLE or converts row by row. Pages of 1, 4 and 8 bits keep their indices and palette,
 * while deeper ones become 24-bit with red first. EncodePackedDib goes the other way, and SaveBmp
 * puts the file header in front of its result.
 */
#include "outside/imaging/BmpFormat.h"

#include "outside/imaging/ByteReader.h"
#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"

#include <bit>
#include <cstring>

namespace imaging {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Returns the null page so that a failed check can set the error and leave the decoder in one
// statement.
PageImage Corrupt(const char* what)
{
    SetLastError(ImagingError::CorruptData, std::string("Invalid bitmap: ") + what);
    return {};
}

struct DibHeader {
    std::uint32_t headerSize = 0;
    // 64 bits wide so that a stored height of -2147483648 can be negated without overflow.
    std::int64_t width = 0;
    std::int64_t height = 0;
    unsigned bpp = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::int32_t xppm = 0;
    std::int32_t yppm = 0;
    std::uint32_t masks[3] = { 0, 0, 0 };
    bool hasMasks = false;
};

// One channel of a bit-field pixel scaled to 0..255.
struct Channel {
    int shift = 0;
    int bits = 0;
    std::uint32_t mask = 0;
    explicit Channel(std::uint32_t m)
        : mask(m)
    {
        // Mask 0x07E0 gives shift 5 and 6 bits. A zero mask leaves bits at 0, and value() then
        // returns 0 instead of dividing by zero.
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
        }
    }
    int value(std::uint32_t px) const
    {
        if (!bits)
            return 0;
        const std::uint32_t v = (px & mask) >> shift;
        // Shifting a 32-bit value by 32 is undefined, so the full mask has its own case.
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Adding max / 2 rounds to the nearest: 16 in a 5-bit channel gives (4080 + 15) / 31 =
        // 132. The product needs 64 bits for masks wider than 24 bits.
        return int((std::uint64_t(v) * 255 + max / 2) / max);
    }
};

// Works through pairs of count and value. A count above 0 is a run; a count of 0 is an escape
// whose value means end of row (0), end of bitmap (1), move (2) or that many literal pixels (3 and
// up). Here y counts rows in stored order, and put() turns it into the page's row.
bool ReadRle(ByteReader& in, PageImage& page, bool rle4, bool topDown)
{
    const int w = page.Width();
    const int h = page.Height();
    int x = 0;
    int y = 0;
    auto put = [&](int index) {
        // Pixels beyond the right edge or the last row are dropped while x still advances, so an
        // overlong run cannot write outside the page.
        if (x < w && y < h)
            page.SetPixelIndex(x, topDown ? y : h - 1 - y, index);
        ++x;
    };
    while (in.ok() && y < h) {
        const unsigned count = in.u8();
        const unsigned value = in.u8();
        if (!in.ok())
            break;
        if (count > 0) {
            // An RLE4 run alternates the two halves of the byte, high half first: count 3 with
            // value 0x12 gives 1, 2, 1.
            for (unsigned i = 0; i < count; ++i)
                put(rle4 ? int((i & 1) ? (value & 0x0F) : (value >> 4)) : int(value));
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // The pixels jumped over are not written and keep the index the caller cleared them
            // to.
            x += in.u8();
            y += in.u8();
        } else {
            const unsigned n = value;
            const unsigned bytes = rle4 ? (n + 1) / 2 : n;
            if (bytes > in.remaining())
                return false;
            const std::uint8_t* p = in.here();
            for (unsigned i = 0; i < n; ++i)
                put(rle4 ? int((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : int(p[i]));
            // Literal data is padded to an even length: 5 RLE4 pixels take 3 bytes, so 4 are
            // skipped.
            in.skip(bytes + (bytes & 1));
        }
    }
    // A missing end-of-bitmap marker after the last row is common; a cut inside the data is not.
    return y >= h || in.ok();
}

// Expects data to start at the info header, and pixelOffset counts from there too. When
// offsetKnown is false, the pixels are taken to follow directly after the masks or colour table.
PageImage DecodeDib(const std::uint8_t* data, std::size_t size, std::size_t pixelOffset, bool offsetKnown)
{
    ByteReader in(data, size);
    DibHeader h;
    h.headerSize = in.u32();
    if (!in.ok())
        return Corrupt("header cut short");
    // This header has 16-bit sizes and no compression field, so compression stays at kRgb.
    if (h.headerSize == 12) {
        h.width = in.u16();
        h.height = in.s16();
        in.u16();
        h.bpp = in.u16();
    } else if (h.headerSize >= 40 && h.headerSize <= 124) {
        h.width = in.s32();
        h.height = in.s32();
        in.u16();
        h.bpp = in.u16();
        h.compression = in.u32();
        in.u32();
        h.xppm = in.s32();
        h.yppm = in.s32();
        h.colorsUsed = in.u32();
        in.u32();
        if (h.headerSize >= 52) {
            h.masks[0] = in.u32();
            h.masks[1] = in.u32();
            h.masks[2] = in.u32();
            h.hasMasks = true;
        }
        // Passes over the header fields not used here, so that the reader stands at the masks or
        // colour table whatever the header's size.
        in.seek(h.headerSize);
    } else {
        return Corrupt("unknown header size");
    }
    if (!in.ok())
        return Corrupt("header cut short");
    // OS/2 2.x headers (64 bytes) reuse compression 3 for Huffman 1-D, which we refuse below.
    if (h.headerSize == 64 && h.compression == kBitFields)
        return Corrupt("unsupported compression");
    const bool topDown = h.height < 0;
    const std::int64_t height = topDown ? -h.height : h.height;
    if (h.width <= 0 || height <= 0)
        return Corrupt("bad size");
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        if (h.bpp != 16 && h.bpp != 32)
            return Corrupt("bit fields need 16 or 32 bits");
        // With a 40-byte header the masks follow it, so reading them also moves the reader on to
        // the pixels. The fourth mask, for alpha, is read and dropped. A cut inside the masks is
        // caught by the ok() test before the pixels.
        if (!h.hasMasks) {
            h.masks[0] = in.u32();
            h.masks[1] = in.u32();
            h.masks[2] = in.u32();
            if (h.compression == kAlphaBitFields)
                in.u32();
        }
    } else if (h.compression == kRle8) {
        if (h.bpp != 8 || topDown)
            return Corrupt("bad RLE8");
    } else if (h.compression == kRle4) {
        if (h.bpp != 4 || topDown)
            return Corrupt("bad RLE4");
    } else if (h.compression != kRgb) {
        return Corrupt("unsupported compression");
    }
    // Uncompressed 16-bit pixels are read as 5 bits per channel and 32-bit ones as 8, with the
    // remaining high bits ignored. This replaces any masks a longer header carried.
    if (h.compression == kRgb && h.bpp == 16) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (h.compression == kRgb && h.bpp == 32) {
        h.masks[0] = 0x00FF0000;
        h.masks[1] = 0x0000FF00;
        h.masks[2] = 0x000000FF;
    }
    const bool indexed = h.bpp == 1 || h.bpp == 4 || h.bpp == 8;
    if (!indexed && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
        return Corrupt("unsupported bit depth");
    // A height of 2147483648 does not fit an int, so both sizes are first cut to one above
    // kMaxDimension, which keeps an oversized value recognisable as too large.
    if (!PageImage::SizeAllowed(int(std::min<std::int64_t>(h.width, PageImage::kMaxDimension + 1)),
            int(std::min<std::int64_t>(height, PageImage::kMaxDimension + 1)), indexed ? int(h.bpp) : 24)) {
        SetLastError(ImagingError::TooLarge, "The bitmap is too large");
        return {};
    }
    const int width = int(h.width);
    const int rows = int(height);

    std::vector<Rgb> palette;
    if (indexed) {
        const std::uint32_t maxColors = 1u << h.bpp;
        // A stored count of 0 stands for the full table, 256 entries at 8 bits.
        std::uint32_t count = h.colorsUsed ? h.colorsUsed : maxColors;
        if (count > maxColors)
            count = maxColors;
        const unsigned entrySize = h.headerSize == 12 ? 3 : 4;
        for (std::uint32_t i = 0; i < count; ++i) {
            const int b = in.u8(), g = in.u8(), r = in.u8();
            if (entrySize == 4)
                in.u8();
            palette.push_back(MakeRgb(r, g, b));
        }
        if (!in.ok())
            return Corrupt("colour table cut short");
    }
    // The file header's offset wins over the reader's position, so a gap after the colour table is
    // passed over.
    if (offsetKnown)
        in.seek(pixelOffset);
    if (!in.ok())
        return Corrupt("pixel offset out of the file");

    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const std::size_t srcStride = PageImage::StrideFor(width, int(h.bpp));
    // The row loop below reads through a raw pointer without further checks and relies on this
    // test.
    if (!rle && srcStride * std::size_t(rows) > in.remaining())
        return Corrupt("pixel data cut short");
    // RLE data may rightly be far smaller than its pixels, so the decoded size is weighed against
    // the bytes left before memory is taken.
    if (rle && !WithinDecodeBudget(PageImage::StrideFor(width, int(h.bpp)) * std::size_t(rows), in.remaining()))
        return Corrupt("RLE data too short for the size");
    PageImage page = PageImage::Create(width, rows, indexed ? int(h.bpp) : 24);
    if (page.IsNull()) {
        SetLastError(ImagingError::OutOfMemory, "Not enough memory for the bitmap");
        return {};
    }
    if (indexed) {
        // A short table is filled up with black, so every index a pixel can hold has an entry.
        palette.resize(std::size_t(1) << h.bpp, MakeRgb(0, 0, 0));
        page.SetPalette(palette);
    }
    if (h.xppm > 0 && h.yppm > 0)
        page.SetPixelsPerMeter(h.xppm, h.yppm);

    if (rle) {
        // Early row ends and moves leave pixels unwritten; without this they would show whatever
        // the memory held.
        std::memset(page.Bits(), 0, page.ByteCount());
        if (!ReadRle(in, page, h.compression == kRle4, topDown))
            return Corrupt("RLE data cut short");
        return page;
    }
    const std::uint8_t* src = in.here();
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    for (int y = 0; y < rows; ++y) {
        // Bottom-up files store the last row first: with 3 rows, page row 0 comes from stored row
        // 2.
        const std::uint8_t* s = src + std::size_t(topDown ? y : rows - 1 - y) * srcStride;
        std::uint8_t* d = page.Row(y);
        if (indexed) {
            std::memcpy(d, s, srcStride);
        } else if (h.bpp == 24) {
            for (int x = 0; x < width; ++x) {
                // The file stores blue, green, red and the page red, green, blue, so the outer two
                // bytes change places.
                d[3 * x] = s[3 * x + 2];
                d[3 * x + 1] = s[3 * x + 1];
                d[3 * x + 2] = s[3 * x];
            }
        } else {
            const unsigned step = h.bpp / 8;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = s + std::size_t(x) * step;
                std::uint32_t px = p[0] | (p[1] << 8);
                if (step == 4)
                    px |= (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
                d[3 * x] = std::uint8_t(red.value(px));
                d[3 * x + 1] = std::uint8_t(green.value(px));
                d[3 * x + 2] = std::uint8_t(blue.value(px));
            }
        }
    }
    return page;
}

} // namespace

PageImage DecodePackedDib(const std::uint8_t* data, std::size_t size)
{
    return DecodeDib(data, size, 0, false);
}

PageImage DecodeBmpFile(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    if (in.u8() != 'B' || in.u8() != 'M')
        return Corrupt("no BM signature");
    // Passes over the file size and the reserved fields to reach the pixel offset at byte 10.
    in.skip(8);
    const std::uint32_t offset = in.u32();
    // An offset of at least 14 and at most size also proves size is at least 14, so the
    // subtractions below cannot wrap. Offset 54 becomes 40, directly after a 40-byte header.
    if (!in.ok() || offset < 14 || offset > size)
        return Corrupt("bad pixel offset");
    return DecodeDib(data + 14, size - 14, offset - 14, true);
}

PageImage LoadBmp(const std::string& path)
{
    return DecodeFileBytes(path, DecodeBmpFile);
}

std::vector<std::uint8_t> EncodePackedDib(const PageImage& page)
{
    ByteWriter out;
    if (page.IsNull())
        return out.bytes;
    const int bpp = page.BitsPerPixel();
    const std::uint32_t colors = bpp == 24 ? 0 : std::uint32_t(page.Palette().size());
    out.u32(40);
    out.u32(std::uint32_t(page.Width()));
    out.u32(std::uint32_t(page.Height()));
    out.u16(1);
    out.u16(unsigned(bpp));
    out.u32(kRgb);
    out.u32(std::uint32_t(page.ByteCount()));
    out.u32(std::uint32_t(page.XPixelsPerMeter()));
    out.u32(std::uint32_t(page.YPixelsPerMeter()));
    out.u32(colors);
    out.u32(0);
    for (Rgb c : page.Palette()) {
        out.u8(unsigned(BlueOf(c)));
        out.u8(unsigned(GreenOf(c)));
        out.u8(unsigned(RedOf(c)));
        out.u8(0);
    }
    std::vector<std::uint8_t> row(page.Stride());
    // The height is written as a positive number, which means bottom-up, so the last row goes out
    // first.
    for (int y = page.Height() - 1; y >= 0; --y) {
        const std::uint8_t* s = page.Row(y);
        if (bpp == 24) {
            // The swap to blue-first order is done in a copy because the page is const; the copy
            // takes the row's padding along.
            std::memcpy(row.data(), s, row.size());
            for (int x = 0; x < page.Width(); ++x)
                std::swap(row[3 * std::size_t(x)], row[3 * std::size_t(x) + 2]);
            out.append(row.data(), row.size());
        } else {
            out.append(s, page.Stride());
        }
    }
    return out.bytes;
}

bool SaveBmp(const std::string& path, const PageImage& page)
{
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    const std::vector<std::uint8_t> dib = EncodePackedDib(page);
    // The colour table takes 4 bytes per entry: 62 for a page with 2 colours, 54 for a 24-bit page
    // without a table.
    const std::uint32_t offset = 14 + 40 + std::uint32_t(page.BitsPerPixel() == 24 ? 0 : page.Palette().size() * 4);
    ByteWriter out;
    out.u8('B');
    out.u8('M');
    out.u32(std::uint32_t(14 + dib.size()));
    out.u32(0);
    out.u32(offset);
    out.append(dib.data(), dib.size());
    return WriteFileAtomically(path, out.bytes);
}

} // namespace imaging
