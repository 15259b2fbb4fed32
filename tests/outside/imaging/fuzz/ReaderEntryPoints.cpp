/*
 * Pairs the name of an image reader with a function that decodes bytes through it and one that
 * makes its seed files. Seeds begin as small generated pages, pass through an encoder and come
 * back as whole files in memory. A decode function boils the reader's result down to a bool, so a
 * driver needs no knowledge of formats. The table is built on first use and lives until the
 * process ends, so a pointer got by name can be kept.
 */
#include "ReaderEntryPoints.h"

#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/CalsFormat.h"
#include "outside/imaging/ClipboardFile.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/PcxFormat.h"
#include "outside/imaging/PngFormat.h"
#include "outside/imaging/TgaFormat.h"
#include "outside/imaging/TiffDirectoryChain.h"
#include "outside/imaging/TiffFormat.h"

using namespace imaging;

namespace {

// At 23 pixels a 1-bit row takes 23 bits and a 4-bit row 92, so neither fills its last byte and
// row padding comes into play.
std::vector<PageImage> SeedPages()
{
    std::vector<PageImage> pages;
    for (int bpp : { 1, 4, 8, 24 }) {
        PageImage page = PageImage::Create(23, 9, bpp);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 23; ++x) {
                // Colours stay within a byte: x * 11 is at most 242 and y * 28 at most 224.
                // Indexes wrap at the depth's limit, so 1 bit gives a chequerboard, while at 8
                // bits the largest is 22 + 8 = 30.
                if (bpp == 24)
                    page.SetPixelColor(x, y, MakeRgb(x * 11, y * 28, (x * y) & 0xFF));
                else
                    page.SetPixelIndex(x, y, (x + y) % (1 << bpp));
            }
        page.SetDpi(204, 98);
        pages.push_back(std::move(page));
    }
    return pages;
}

// Runs the encoder over the seed pages in order of depth. With bilevelOnly the result is one file
// instead of four.
template <typename Encode> std::vector<std::vector<std::uint8_t>> Encoded(Encode encode, bool bilevelOnly = false)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const PageImage& page : SeedPages())
        if (!bilevelOnly || page.BitsPerPixel() == 1)
            out.push_back(encode(page));
    return out;
}

std::vector<std::uint8_t> BmpFile(const PageImage& page)
{
    std::vector<std::uint8_t> dib = EncodePackedDib(page);
    // Where the pixels start, counting 40 bytes of info header and 4 per palette entry: 54 at 24
    // bits, and 14 + 40 + 1024 = 1078 with 256 entries. That fits in two bytes, so the header
    // below leaves the offset's upper two at zero.
    const std::uint32_t offset = 14 + 40 + std::uint32_t(page.BitsPerPixel() == 24 ? 0 : page.Palette().size() * 4);
    const std::uint32_t total = std::uint32_t(14 + dib.size());
    const std::uint8_t header[14]
        = { 'B', 'M', std::uint8_t(total), std::uint8_t(total >> 8), std::uint8_t(total >> 16),
              std::uint8_t(total >> 24), 0, 0, 0, 0, std::uint8_t(offset), std::uint8_t(offset >> 8), 0, 0 };
    std::vector<std::uint8_t> file(total);
    std::copy(std::begin(header), std::end(header), file.begin());
    std::copy(dib.begin(), dib.end(), file.begin() + 14);
    return file;
}

std::vector<std::uint8_t> DcxFile(const PageImage& page)
{
    // Two pages: the page and its PCX again.
    const std::vector<std::uint8_t> pcx = EncodePcx(page);
    // These four bytes, two page offsets and the zero that ends the table take 4 + 3 * 4 = 16
    // bytes, so the first page starts at 16.
    std::vector<std::uint8_t> file = { 0xB1, 0x68, 0xDE, 0x3A };
    auto put = [&file](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(std::uint8_t(v >> (8 * i)));
    };
    put(16);
    put(std::uint32_t(16 + pcx.size()));
    put(0);
    file.insert(file.end(), pcx.begin(), pcx.end());
    file.insert(file.end(), pcx.begin(), pcx.end());
    return file;
}

bool Page(const PageImage& p)
{
    return !p.IsNull();
}

} // namespace

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// ReaderEntry.
const std::vector<ReaderEntry>& Readers()
{
    static const std::vector<ReaderEntry> readers = {
        { "bmp", [](const std::uint8_t* d, std::size_t n) { return Page(DecodeBmpFile(d, n)); },
            [] { return Encoded(BmpFile); } },
        { "pcx", [](const std::uint8_t* d, std::size_t n) { return Page(DecodePcx(d, n)); },
            [] { return Encoded([](const PageImage& p) { return EncodePcx(p); }); } },
        { "dcx",
            [](const std::uint8_t* d, std::size_t n) {
                // A valid table (even an empty one) whose every page reads.
                std::vector<std::vector<std::uint8_t>> pages;
                if (!SplitDcx(d, n, pages))
                    return false;
                for (const auto& p : pages)
                    if (!Page(DecodePcx(p.data(), p.size())))
                        return false;
                return true;
            },
            [] { return Encoded(DcxFile); } },
        { "tga", [](const std::uint8_t* d, std::size_t n) { return Page(DecodeTga(d, n)); },
            [] {
                // Eight seeds: the four depths plain, then the same four run-length coded.
                auto plain = Encoded([](const PageImage& p) { return EncodeTga(p, false); });
                auto rle = Encoded([](const PageImage& p) { return EncodeTga(p, true); });
                plain.insert(plain.end(), rle.begin(), rle.end());
                return plain;
            } },
        { "cals", [](const std::uint8_t* d, std::size_t n) { return Page(DecodeCals(d, n)); },
            [] {
                return Encoded(
                    [](const PageImage& p) {
                        std::vector<std::uint8_t> out;
                        EncodeCals(p, out);
                        return out;
                    },
                    true);
            } },
        { "clp", [](const std::uint8_t* d, std::size_t n) { return Page(DecodeClipboardFile(d, n)); },
            [] { return Encoded(EncodeClipboardFile); } },
        { "tiff", [](const std::uint8_t* d, std::size_t n) { return Page(TiffDecodeFromMemory(d, n, 0)); },
            [] {
                auto out = Encoded([](const PageImage& p) {
                    return TiffEncodeToMemory(p, TiffCompression::Lzw, FillOrder::MsbFirst);
                });
                // Group 4 codes black and white alone, so it adds one seed to the four of LZW.
                auto g4 = Encoded(
                    [](const PageImage& p) {
                        return TiffEncodeToMemory(p, TiffCompression::Group4, FillOrder::MsbFirst);
                    },
                    true);
                out.insert(out.end(), g4.begin(), g4.end());
                return out;
            } },
        { "tiffchain",
            [](const std::uint8_t* d, std::size_t n) {
                // The byte-level directory code that page replacement runs on outside files.
                const std::vector<std::uint8_t> file(d, d + n);
                TiffDirectoryChain chain;
                if (!chain.Parse(file))
                    return false;
                std::vector<std::uint8_t> value, compact, edited = file;
                chain.ReadTagBytes(file, chain.Directories()[0], kTiffPrivateBytesTag, value);
                // The append is an argument and so runs first; its result is the link written into
                // the edited copy. The parsed bytes in `file` stay as they were for Compact below.
                chain.SetLinkBefore(edited, 0,
                    chain.AppendDirectoryWithTag(
                        edited, chain.Directories()[0], kTiffPrivateBytesTag, { 1, 2, 3, 4, 5 }));
                TiffDirectoryChain again;
                // The edited copy is parsed again only when compacting fails or its result does
                // not parse.
                return (chain.Compact(file, compact) && again.Parse(compact)) || again.Parse(edited);
            },
            [] {
                return Encoded([](const PageImage& p) {
                    return TiffEncodeToMemory(p, TiffCompression::Lzw, FillOrder::MsbFirst);
                });
            },
            false },
        { "png", [](const std::uint8_t* d, std::size_t n) { return Page(DecodePng(d, n)); },
            [] {
                return Encoded([](const PageImage& p) {
                    std::vector<std::uint8_t> out;
                    EncodePng(p, out);
                    return out;
                });
            } },
        { "jpeg", [](const std::uint8_t* d, std::size_t n) { return Page(DecodeJpeg(d, n)); },
            [] {
                return Encoded([](const PageImage& p) {
                    std::vector<std::uint8_t> out;
                    EncodeJpeg(p, 75, out);
                    return out;
                });
            } },
    };
    return readers;
}

// Compares the name exactly, case included, and returns nullptr for an unknown one.
const ReaderEntry* FindReader(const std::string& name)
{
    for (const ReaderEntry& r : Readers())
        if (name == r.name)
            return &r;
    return nullptr;
}
