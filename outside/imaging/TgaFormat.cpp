/*
 * Reads and writes TGA images, plain or run-length coded. Decoding checks the header, steps over
 * the id field, reads any colour map and then stores pixels in file order, turning them to the
 * page's orientation as it goes. HeaderValid serves both the format test and the decoder, so they
 * accept the same headers. Encoding writes 24-bit, grey or colour-mapped data depending on the
 * page, with the top row first.
 */
#include "outside/imaging/TgaFormat.h"

#include "outside/imaging/ByteReader.h"
#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"

#include <algorithm>
#include <cstring>

namespace imaging {
namespace {

struct TgaHeader {
    unsigned idLength = 0;
    unsigned mapType = 0;
    unsigned imageType = 0;
    unsigned mapFirst = 0;
    unsigned mapLength = 0;
    unsigned mapEntryBits = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned pixelBits = 0;
    unsigned descriptor = 0;
};

// Reads the 18 header bytes in file order; the two values thrown away are the image origin.
// Nothing is checked here, so callers must test in.ok() before using the result.
TgaHeader ReadHeader(ByteReader& in)
{
    TgaHeader h;
    h.idLength = in.u8();
    h.mapType = in.u8();
    h.imageType = in.u8();
    h.mapFirst = in.u16();
    h.mapLength = in.u16();
    h.mapEntryBits = in.u8();
    in.u16();
    in.u16();
    h.width = in.u16();
    h.height = in.u16();
    h.pixelBits = in.u8();
    h.descriptor = in.u8();
    return h;
}

bool HeaderValid(const TgaHeader& h)
{
    // Bit 3 of the type marks run-length coding and the rest gives the kind: 1 colour-mapped, 2
    // true colour, 3 grey. Type 10 is thus run-length coded true colour.
    const unsigned base = h.imageType & ~8u;
    if (h.imageType > 11 || base < 1 || base > 3 || h.mapType > 1 || h.width == 0 || h.height == 0)
        return false;
    // A colour map (allowed, and then skipped, with every type) must have a known entry size.
    const bool mapEntryKnown
        = h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 || h.mapEntryBits == 32;
    if (h.mapType == 1 && !mapEntryKnown)
        return false;
    if (base == 1)
        return h.mapType == 1 && h.pixelBits == 8 && h.mapLength > 0;
    if (base == 2)
        return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
    return h.pixelBits == 8;
}

// Needs (bits + 7) / 8 readable bytes at p. The 15 and 16-bit forms hold five bits per channel,
// and repeating the top bits at the bottom spreads them over the full range: 31 becomes 255 and 16
// becomes 132. The top bit of 16 and the fourth byte of 32 are ignored.
Rgb ReadColor(const std::uint8_t* p, unsigned bits)
{
    if (bits == 15 || bits == 16) {
        const unsigned v = unsigned(p[0] | (p[1] << 8));
        auto expand = [](unsigned c) { return int((c << 3) | (c >> 2)); };
        return MakeRgb(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
    }
    return MakeRgb(p[2], p[1], p[0]);
}

PageImage Corrupt(const char* what)
{
    SetLastError(ImagingError::CorruptData, std::string("Invalid TGA data: ") + what);
    return {};
}

} // namespace

// The format has no signature at its start, so true only means that the first bytes make a
// plausible header.
bool LooksLikeTga(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const TgaHeader h = ReadHeader(in);
    return in.ok() && HeaderValid(h);
}

PageImage DecodeTga(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const TgaHeader h = ReadHeader(in);
    if (!in.ok())
        return Corrupt("header cut short");
    if (!HeaderValid(h))
        return Corrupt("unsupported header");
    const unsigned base = h.imageType & ~8u;
    const bool rle = (h.imageType & 8) != 0;
    const int bpp = base == 2 ? 24 : 8;
    if (!PageImage::SizeAllowed(int(h.width), int(h.height), bpp)) {
        SetLastError(ImagingError::TooLarge, "The TGA image is too large");
        return {};
    }
    in.skip(h.idLength);
    std::vector<Rgb> palette;
    // The map is read even for kinds that do not use it, since the pixels begin after it.
    if (h.mapType == 1) {
        const unsigned entryBytes = (h.mapEntryBits + 7) / 8;
        for (unsigned i = 0; i < h.mapLength; ++i) {
            if (in.remaining() < entryBytes)
                return Corrupt("colour map cut short");
            palette.push_back(ReadColor(in.here(), h.mapEntryBits));
            in.skip(entryBytes);
        }
    }
    const unsigned pixelBytes = (h.pixelBits + 7) / 8;
    // The length test below runs before the page is created, so a short file with huge dimensions
    // costs no large allocation.
    const std::size_t total = std::size_t(h.width) * h.height;
    // Without run-length coding every pixel needs its bytes; with it, a packet gives at most 128.
    if ((rle ? total / 128 : total * pixelBytes) > in.remaining())
        return Corrupt("pixel data cut short");
    PageImage page = PageImage::Create(int(h.width), int(h.height), bpp);
    if (page.IsNull()) {
        SetLastError(ImagingError::OutOfMemory, "Not enough memory for the TGA image");
        return {};
    }
    if (base == 1) {
        std::vector<Rgb> full(256, MakeRgb(0, 0, 0));
        // The map may start at a later index: with mapFirst 16, 16 entries fill 16 to 31 and the
        // others stay black. Entries past 255 are dropped.
        for (std::size_t i = 0; i < palette.size() && h.mapFirst + i < 256; ++i)
            full[h.mapFirst + i] = palette[i];
        page.SetPalette(full);
    }
    // With neither bit set, rows run from the bottom up and pixels from left to right.
    const bool topDown = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    std::size_t n = 0;
    // Turns the running pixel number into a position. In a bottom-up image 10 wide and 8 high,
    // pixel 23 is column 3 of file row 2 and lands on page row 5.
    auto store = [&](const std::uint8_t* p) {
        const int x0 = int(n % h.width);
        const int y0 = int(n / h.width);
        const int x = rightToLeft ? int(h.width) - 1 - x0 : x0;
        const int y = topDown ? y0 : int(h.height) - 1 - y0;
        if (bpp == 24)
            page.SetPixelColor(x, y, ReadColor(p, h.pixelBits));
        else
            page.Row(y)[x] = p[0];
        ++n;
    };
    while (n < total) {
        if (!rle) {
            // Needs no length check of its own, as the test before the loop covered all the
            // uncoded pixels.
            store(in.here());
            in.skip(pixelBytes);
            continue;
        }
        const unsigned packet = in.u8();
        if (!in.ok())
            return Corrupt("pixel data cut short");
        // The low seven bits hold the count minus one, so 0x83 repeats one pixel 4 times. The cap
        // stops the last packet from writing past the page; packets may run on across rows,
        // because store works from n alone.
        const std::size_t count = std::min<std::size_t>((packet & 0x7F) + 1, total - n);
        if (packet & 0x80) {
            if (in.remaining() < pixelBytes)
                return Corrupt("pixel data cut short");
            const std::uint8_t* p = in.here();
            for (std::size_t i = 0; i < count; ++i)
                store(p);
            in.skip(pixelBytes);
        } else {
            // A literal packet carries each of its pixels, where a run carries just one.
            if (in.remaining() < pixelBytes * count)
                return Corrupt("pixel data cut short");
            for (std::size_t i = 0; i < count; ++i) {
                store(in.here());
                in.skip(pixelBytes);
            }
        }
    }
    return page;
}

PageImage LoadTga(const std::string& path)
{
    return DecodeFileBytes(path, DecodeTga);
}

// Expects a page that is not null. Anything but 24-bit and grey 8-bit pages is written with a
// colour map, and 1 and 4-bit indexes are widened to a byte each.
std::vector<std::uint8_t> EncodeTga(const PageImage& page, bool runLength)
{
    const int bpp = page.BitsPerPixel();
    const bool grey = bpp == 8 && page.IsGreyPalette();
    const bool mapped = bpp != 24 && !grey;
    const unsigned pixelBytes = bpp == 24 ? 3 : 1;
    ByteWriter out;
    out.u8(0);
    out.u8(mapped ? 1 : 0);
    out.u8((mapped ? 1u : bpp == 24 ? 2u : 3u) | (runLength ? 8u : 0u));
    out.u16(0);
    out.u16(mapped ? unsigned(page.Palette().size()) : 0);
    out.u8(mapped ? 24 : 0);
    out.u16(0);
    out.u16(0);
    out.u16(unsigned(page.Width()));
    out.u16(unsigned(page.Height()));
    out.u8(pixelBytes * 8);
    out.u8(0x20); // top-left origin: rows in page order
    if (mapped)
        for (Rgb c : page.Palette()) {
            out.u8(unsigned(BlueOf(c)));
            out.u8(unsigned(GreenOf(c)));
            out.u8(unsigned(RedOf(c)));
        }
    std::vector<std::uint8_t> row(std::size_t(page.Width()) * pixelBytes);
    for (int y = 0; y < page.Height(); ++y) {
        for (int x = 0; x < page.Width(); ++x) {
            if (bpp == 24) {
                const std::uint8_t* p = page.Row(y) + 3 * std::size_t(x);
                // Pages keep red first, the file wants blue first.
                row[3 * std::size_t(x)] = p[2];
                row[3 * std::size_t(x) + 1] = p[1];
                row[3 * std::size_t(x) + 2] = p[0];
            } else {
                row[std::size_t(x)] = std::uint8_t(page.PixelIndex(x, y));
            }
        }
        if (!runLength) {
            out.append(row.data(), row.size());
            continue;
        }
        // Packets never cross rows, which every reader accepts.
        const std::size_t w = std::size_t(page.Width());
        std::size_t i = 0;
        auto same = [&](std::size_t a, std::size_t b) {
            return std::memcmp(&row[a * pixelBytes], &row[b * pixelBytes], pixelBytes) == 0;
        };
        while (i < w) {
            std::size_t run = 1;
            // Stops at 128, the most that seven bits can express as count minus one.
            while (i + run < w && run < 128 && same(i, i + run))
                ++run;
            if (run > 1) {
                out.u8(0x80 | unsigned(run - 1));
                out.append(&row[i * pixelBytes], pixelBytes);
                i += run;
                continue;
            }
            std::size_t literal = 1;
            // Ends a literal just before two equal pixels, so they can open a run. A B C C becomes
            // 0x01 A B, then 0x81 C.
            while (i + literal < w && literal < 128 && !(i + literal + 1 < w && same(i + literal, i + literal + 1)))
                ++literal;
            out.u8(unsigned(literal - 1));
            out.append(&row[i * pixelBytes], literal * pixelBytes);
            i += literal;
        }
    }
    return out.bytes;
}

bool SaveTga(const std::string& path, const PageImage& page, bool runLength)
{
    // Has to come before encoding, because EncodeTga does not test for a null page.
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    return WriteFileAtomically(path, EncodeTga(page, runLength));
}

} // namespace imaging
