/*
 * Converts PCX pages between file bytes and PageImage, and packs such pages into DCX containers.
 * DecodePcx checks the header fields before it takes pixel memory, then expands one scan line at a
 * time and rearranges its planes into the page's rows; EncodePcx takes the opposite path. The DCX
 * functions split a whole file into one byte block per page, and a change rebuilds the complete
 * file from those blocks. Only the page being loaded or stored goes through the PCX codec, while
 * its neighbours stay as raw bytes.
 */
#include "outside/imaging/PcxFormat.h"

#include "outside/imaging/ByteReader.h"
#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"

#include <algorithm>
#include <cstring>

namespace imaging {
namespace {

constexpr std::uint32_t kDcxMagic = 987654321u;
constexpr std::size_t kPcxHeader = 128;

// Sets the error and yields the null page, so that DecodePcx can report and leave in a single
// return statement.
PageImage Corrupt(const char* what)
{
    SetLastError(ImagingError::CorruptData, std::string("Invalid PCX data: ") + what);
    return {};
}

// Decodes run-length bytes into out (exactly out.size() bytes); false when the data ends first.
bool DecodeRuns(ByteReader& in, std::uint8_t* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        std::uint8_t b = in.u8();
        if (!in.ok())
            return false;
        std::size_t run = 1;
        // The two top bits mark a run: the low six bits are the count and the next byte is the
        // value, so C5 07 gives five bytes of 07. A byte below C0, such as 41, stands for itself.
        // A count of zero consumes its two bytes and writes nothing.
        if ((b & 0xC0) == 0xC0) {
            run = b & 0x3F;
            b = in.u8();
            if (!in.ok())
                return false;
        }
        // A run longer than the space left is cut at the end of the buffer, and the surplus is
        // dropped rather than carried into the next scan line.
        run = std::min(run, count - done);
        std::memset(out + done, b, run);
        done += run;
    }
    return true;
}

// Run-length codes n bytes as the inverse of DecodeRuns. The count has six bits, so runs stop at
// 63: a hundred zero bytes become FF 00 E5 00, that is 63 and then 37.
void EncodeRuns(ByteWriter& out, const std::uint8_t* p, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 63 && p[i + run] == p[i])
            ++run;
        // A lone byte with both top bits set would read back as a run marker, so it also gets a
        // count of one: FF is written as C1 FF. Other lone bytes are written bare.
        if (run > 1 || (p[i] & 0xC0) == 0xC0)
            out.u8(0xC0 | unsigned(run));
        out.u8(p[i]);
        i += run;
    }
}

} // namespace

// Reads the header, refuses sizes and plane layouts it cannot hold, then fills the page row by row
// and sets its palette last. The header fields are read strictly in file order, because each read
// moves the reader forward.
PageImage DecodePcx(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const unsigned maker = in.u8();
    const unsigned version = in.u8();
    const unsigned encoding = in.u8();
    const unsigned bitsPerPlane = in.u8();
    const int xmin = in.u16(), ymin = in.u16(), xmax = in.u16(), ymax = in.u16();
    const int hdpi = in.u16(), vdpi = in.u16();
    std::uint8_t egaPalette[48];
    for (auto& b : egaPalette)
        b = in.u8();
    in.u8();
    const unsigned planes = in.u8();
    const unsigned bytesPerLine = in.u16();
    // One test covers all the header reads above; none of their values is used before it.
    if (!in.ok())
        return Corrupt("header cut short");
    if (maker != 0x0A || encoding > 1)
        return Corrupt("not a PCX header");
    if (xmax < xmin || ymax < ymin)
        return Corrupt("bad size");
    // The corners are inclusive, so xmin 0 and xmax 639 make a width of 640.
    const int width = xmax - xmin + 1;
    const int height = ymax - ymin + 1;
    int bpp = 0;
    if (bitsPerPlane == 1 && planes == 1)
        bpp = 1;
    else if ((bitsPerPlane == 1 && planes == 4) || (bitsPerPlane == 4 && planes == 1))
        bpp = 4;
    else if (bitsPerPlane == 8 && planes == 1)
        bpp = 8;
    else if (bitsPerPlane == 8 && planes == 3)
        bpp = 24;
    else
        return Corrupt("unsupported planes");
    // Compares in bits to avoid rounding: 10 one-bit pixels need two bytes, since 1 x 8 is less
    // than 10 and 2 x 8 is not. The plane loops below rely on this to index within the line
    // buffer.
    if (std::size_t(bytesPerLine) * 8 < std::size_t(width) * bitsPerPlane)
        return Corrupt("line too short");
    // Tested apart from Create(), which returns the same null page for a refused size and for
    // exhausted memory; this way the two get different errors.
    if (!PageImage::SizeAllowed(width, height, bpp)) {
        SetLastError(ImagingError::TooLarge, "The PCX page is too large");
        return {};
    }
    // Each encoded byte gives at most 63 bytes: a page far larger than its data is a lie.
    const std::size_t lineBytes = std::size_t(bytesPerLine) * planes;
    if (lineBytes * std::size_t(height) / (encoding ? 63 : 1) > size)
        return Corrupt("data cut short");
    PageImage page = PageImage::Create(width, height, bpp);
    if (page.IsNull()) {
        SetLastError(ImagingError::OutOfMemory, "Not enough memory for the PCX page");
        return {};
    }
    // Both values must be positive; otherwise the page keeps 0, meaning no resolution.
    if (hdpi > 0 && vdpi > 0)
        page.SetDpi(hdpi, vdpi);
    // The fields read so far end before the 128-byte header does, so the reader has to jump to the
    // first pixel byte.
    in.seek(kPcxHeader);
    std::vector<std::uint8_t> line(lineBytes);
    for (int y = 0; y < height; ++y) {
        if (encoding == 0) {
            // Some writers store the planes without run-length coding.
            if (in.remaining() < line.size())
                return Corrupt("data cut short");
            std::memcpy(line.data(), in.here(), line.size());
            in.skip(line.size());
        } else if (!DecodeRuns(in, line.data(), line.size())) {
            return Corrupt("data cut short");
        }
        std::uint8_t* d = page.Row(y);
        // A line holds all its red bytes, then all green, then all blue, bytesPerLine apart. They
        // are interleaved into the page's RGB triples.
        if (bpp == 24) {
            for (int x = 0; x < width; ++x)
                for (unsigned c = 0; c < 3; ++c)
                    d[3 * x + int(c)] = line[c * bytesPerLine + std::size_t(x)];
        } else if (bpp == 4 && planes == 4) {
            for (int x = 0; x < width; ++x) {
                int index = 0;
                // Plane p supplies bit p of the palette index. For x = 10 the bit is in byte 1 of
                // each plane, shifted down by 5; if it is set in planes 0 and 2 only, the index is
                // 5.
                for (unsigned p = 0; p < 4; ++p)
                    index |= ((line[p * bytesPerLine + std::size_t(x >> 3)] >> (7 - (x & 7))) & 1) << p;
                page.SetPixelIndex(x, y, index);
            }
        } else {
            std::memcpy(d, line.data(), std::min<std::size_t>(bytesPerLine, page.Stride()));
        }
    }
    if (bpp == 8) {
        std::vector<Rgb> palette = GreyPalette(256);
        // The 256-colour palette is the last 768 bytes of the data, announced by 0x0C just before
        // it. The size test keeps this block from overlapping the header; without the marker the
        // page stays grey.
        if (size >= kPcxHeader + 769 && data[size - 769] == 0x0C) {
            const std::uint8_t* p = data + size - 768;
            for (int i = 0; i < 256; ++i)
                palette[std::size_t(i)] = MakeRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        }
        page.SetPalette(palette);
    } else if (bpp == 4 || (bpp == 1 && version >= 2)) {
        std::vector<Rgb> palette;
        for (int i = 0; i < (1 << bpp); ++i)
            palette.push_back(MakeRgb(egaPalette[3 * i], egaPalette[3 * i + 1], egaPalette[3 * i + 2]));
        // Many writers leave the header palette empty: all black would be unreadable.
        if (std::all_of(palette.begin(), palette.end(), [&](Rgb c) { return c == palette[0]; }))
            palette = bpp == 1 ? BlackWhitePalette() : Vga16Palette();
        page.SetPalette(palette);
    }
    return page;
}

// Builds the complete file in memory: header, run-length coded lines and, for 8 bits, the trailing
// palette. A 4-bit page is written as four 1-bit planes. The page must not be null, which the
// callers here check first.
std::vector<std::uint8_t> EncodePcx(const PageImage& page)
{
    ByteWriter out;
    const int bpp = page.BitsPerPixel();
    const unsigned planes = bpp == 24 ? 3 : bpp == 4 ? 4 : 1;
    const unsigned bitsPerPlane = bpp == 24 || bpp == 8 ? 8 : 1;
    // Bytes per plane line, rounded up to an even number: 17 one-bit pixels give (17 + 15) / 16 x
    // 2 = 4, and 5 eight-bit pixels give 6.
    const unsigned bytesPerLine = unsigned((std::size_t(page.Width()) * bitsPerPlane + 15) / 16 * 2);
    out.u8(0x0A);
    out.u8(5);
    out.u8(1);
    out.u8(bitsPerPlane);
    out.u16(0);
    out.u16(0);
    out.u16(unsigned(page.Width() - 1));
    out.u16(unsigned(page.Height() - 1));
    out.u16(unsigned(page.XDpi()));
    out.u16(unsigned(page.YDpi()));
    // The header has a fixed 16 entries, so a shorter palette is filled up with black. For 8 and
    // 24 bits all the entries are black.
    for (int i = 0; i < 16; ++i) {
        const Rgb c = (bpp == 1 || bpp == 4) && std::size_t(i) < page.Palette().size() ? page.Palette()[std::size_t(i)]
                                                                                       : MakeRgb(0, 0, 0);
        out.u8(unsigned(RedOf(c)));
        out.u8(unsigned(GreenOf(c)));
        out.u8(unsigned(BlueOf(c)));
    }
    out.u8(0);
    out.u8(planes);
    out.u16(bytesPerLine);
    out.u16(bpp == 8 && page.IsGreyPalette() ? 2 : 1);
    // Pads to the fixed header length. The fields above take 70 bytes, so 58 zeros follow.
    out.zeros(kPcxHeader - out.bytes.size());
    std::vector<std::uint8_t> line(std::size_t(bytesPerLine) * planes);
    for (int y = 0; y < page.Height(); ++y) {
        // The 4-bit branch only sets bits, so ones left from the previous row would show up in
        // this one.
        std::fill(line.begin(), line.end(), 0);
        const std::uint8_t* s = page.Row(y);
        if (bpp == 24) {
            for (int x = 0; x < page.Width(); ++x)
                for (unsigned c = 0; c < 3; ++c)
                    line[c * bytesPerLine + std::size_t(x)] = s[3 * x + int(c)];
        } else if (bpp == 4) {
            for (int x = 0; x < page.Width(); ++x) {
                const int index = page.PixelIndex(x, y);
                for (unsigned p = 0; p < 4; ++p)
                    if ((index >> p) & 1)
                        line[p * bytesPerLine + std::size_t(x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
            }
        } else {
            std::memcpy(line.data(), s, std::min<std::size_t>(bytesPerLine, page.Stride()));
        }
        // Planes are coded separately, so no run crosses from one plane into the next. DecodeRuns
        // accepts this because it fills the whole line from successive runs.
        for (unsigned p = 0; p < planes; ++p)
            EncodeRuns(out, line.data() + std::size_t(p) * bytesPerLine, bytesPerLine);
    }
    if (bpp == 8) {
        out.u8(0x0C);
        for (int i = 0; i < 256; ++i) {
            const Rgb c = std::size_t(i) < page.Palette().size() ? page.Palette()[std::size_t(i)] : MakeRgb(0, 0, 0);
            out.u8(unsigned(RedOf(c)));
            out.u8(unsigned(GreenOf(c)));
            out.u8(unsigned(BlueOf(c)));
        }
    }
    return out.bytes;
}

PageImage LoadPcx(const std::string& path)
{
    return DecodeFileBytes(path, DecodePcx);
}

// A null page is turned away before encoding, so an existing file at the path is left untouched.
bool SavePcx(const std::string& path, const PageImage& page)
{
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    return WriteFileAtomically(path, EncodePcx(page));
}

// Reads the offset table up to its zero terminator, then copies each page's bytes out. The list is
// emptied first, but a bad offset can leave the pages split before it, so use the list only after
// true.
bool SplitDcx(const std::uint8_t* data, std::size_t size, std::vector<std::vector<std::uint8_t>>& pages)
{
    pages.clear();
    ByteReader in(data, size);
    if (in.u32() != kDcxMagic || !in.ok())
        return Fail(ImagingError::CorruptData, "Not a DCX file");
    std::vector<std::uint32_t> offsets;
    for (;;) {
        const std::uint32_t offset = in.u32();
        if (!in.ok())
            return Fail(ImagingError::CorruptData, "DCX page table cut short");
        if (offset == 0)
            break;
        // Reached only for a non-zero offset, so a table of exactly 1023 pages and its terminator
        // is accepted.
        if (offsets.size() == std::size_t(kMaxDcxPages))
            return Fail(ImagingError::CorruptData, "DCX page table too long");
        offsets.push_back(offset);
    }
    const std::size_t tableEnd = in.pos();
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t start = offsets[i];
        // A page ends where the next higher offset starts, or at the end of the file.
        std::size_t end = size;
        // Offsets need not ascend: with 16, 500, 200 and a file of 900 bytes the pages are 16 to
        // 200, 500 to 900 and 200 to 500. Two equal offsets yield the same page twice.
        for (std::uint32_t o : offsets)
            if (o > start && o < end)
                end = o;
        // A page may not start inside the table or past the data. Since start is below size, end
        // is above start and each block has at least one byte.
        if (start < tableEnd || start >= size)
            return Fail(ImagingError::CorruptData, "DCX page offset out of the file");
        pages.emplace_back(data + start, data + end);
    }
    return true;
}

namespace {

bool ReadDcx(const std::string& path, std::vector<std::vector<std::uint8_t>>& pages)
{
    std::vector<std::uint8_t> bytes;
    return ReadFileBytes(path, bytes) && SplitDcx(bytes.data(), bytes.size(), pages);
}

// Lays the pages out back to back in list order, whatever their order in the file they came from.
bool WriteDcx(const std::string& path, const std::vector<std::vector<std::uint8_t>>& pages)
{
    ByteWriter out;
    out.u32(kDcxMagic);
    // The first page follows the magic, one offset per page and the terminator, 4 bytes each.
    // Pages of 300 and 500 bytes get offsets 4 x (2 + 2) = 16 and 316.
    std::uint32_t offset = std::uint32_t(4 * (pages.size() + 2));
    for (const auto& p : pages) {
        out.u32(offset);
        offset += std::uint32_t(p.size());
    }
    out.u32(0);
    for (const auto& p : pages)
        out.append(p.data(), p.size());
    return WriteFileAtomically(path, out.bytes);
}

} // namespace

// Splits the whole file to count, so a damaged table gives -1 while a valid file without pages
// gives 0.
int GetDcxPageCount(const std::string& path)
{
    std::vector<std::vector<std::uint8_t>> pages;
    return ReadDcx(path, pages) ? int(pages.size()) : -1;
}

// The index is zero-based and counts in table order. Only the chosen block is decoded, so damaged
// pixels in another page do not matter.
PageImage LoadDcxPage(const std::string& path, int pageIndex)
{
    std::vector<std::vector<std::uint8_t>> pages;
    if (!ReadDcx(path, pages))
        return {};
    if (pageIndex < 0 || std::size_t(pageIndex) >= pages.size()) {
        SetLastError(ImagingError::PageNotFound, "The DCX file has no such page");
        return {};
    }
    const auto& p = pages[std::size_t(pageIndex)];
    return DecodePcx(p.data(), p.size());
}

// Writes just the magic and the zero terminator, which SplitDcx reads back as an empty list.
bool CreateDcx(const std::string& path)
{
    return WriteDcx(path, {});
}

// The file must already read as a DCX file, for example one made by CreateDcx. The new page goes
// last.
bool AppendDcxPage(const std::string& path, const PageImage& page)
{
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    std::vector<std::vector<std::uint8_t>> pages;
    if (!ReadDcx(path, pages))
        return false;
    if (pages.size() >= std::size_t(kMaxDcxPages))
        return Fail(ImagingError::TooLarge, "The DCX file holds the most pages it can");
    pages.push_back(EncodePcx(page));
    return WriteDcx(path, pages);
}

// The whole file is rewritten because a page of another length moves the offsets of the pages
// behind it.
bool ReplaceDcxPage(const std::string& path, int pageIndex, const PageImage& page)
{
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    std::vector<std::vector<std::uint8_t>> pages;
    if (!ReadDcx(path, pages))
        return false;
    if (pageIndex < 0 || std::size_t(pageIndex) >= pages.size())
        return Fail(ImagingError::PageNotFound, "The DCX file has no such page");
    pages[std::size_t(pageIndex)] = EncodePcx(page);
    return WriteDcx(path, pages);
}

} // namespace imaging
