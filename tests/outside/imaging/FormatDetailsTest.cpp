/*
 * Tries the format code on single cases: bitmaps put together byte by byte, headers that claim far
 * more than their data hold, changes to DCX pages, an old clipboard layout, file detection and
 * CMYK colour. Helpers build the bitmap bytes so that sizes and offsets agree with the parts
 * given, unless a test wants a false claim. A reader reports failure with a null page or false,
 * and the tests fetch the cause with GetLastError right after it, before another call can replace
 * it. Some of the files the layer writes are also shown to gm for a second opinion.
 */
#include "TestPages.h"

#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/ByteReader.h"
#include "outside/imaging/ClipboardFile.h"
#include "outside/imaging/ImageFile.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/PcxFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/imaging/WmfFormat.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace imaging;

namespace {

// The stream is a temporary that closes at the end of the statement, so the file is complete on
// disk when a test opens it next.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A .bmp file with the given info header (after its size field), colour table and rows as given.
std::vector<std::uint8_t> BmpWith(std::uint32_t headerSize, const std::vector<std::uint8_t>& headerRest,
    const std::vector<std::uint8_t>& table, const std::vector<std::uint8_t>& pixels)
{
    ByteWriter w;
    // The pixels start after the 14-byte file header, the info header and the table. For the
    // 16-bit case with its 12 bytes of masks that is 14 + 40 + 12 = 66.
    const std::uint32_t offset = 14 + headerSize + std::uint32_t(table.size());
    w.u8('B');
    w.u8('M');
    w.u32(offset + std::uint32_t(pixels.size()));
    w.u32(0);
    w.u32(offset);
    w.u32(headerSize);
    w.append(headerRest.data(), headerRest.size());
    // Fills the newer, longer headers with zeros. The size counts its own 4-byte field, so the 36
    // bytes of InfoFields fill a 40-byte header exactly and leave 68 zeros in a V4 header of 108.
    // The fields must never be longer than the header, or the unsigned subtraction wraps round.
    w.zeros(headerSize - 4 - headerRest.size());
    w.append(table.data(), table.size());
    w.append(pixels.data(), pixels.size());
    return w.bytes;
}

// Gives the 36 bytes that follow the size field of a 40-byte info header. A negative height keeps
// its bit pattern in the cast, so -2 is written as 0xFFFFFFFE and marks rows stored from the top
// down. A colour count of 0 stands for the full table of that depth.
std::vector<std::uint8_t> InfoFields(int width, int height, int bpp, int compression, int colours = 0)
{
    ByteWriter w;
    w.u32(std::uint32_t(width));
    w.u32(std::uint32_t(height));
    w.u16(1);
    w.u16(unsigned(bpp));
    w.u32(std::uint32_t(compression));
    w.u32(0);
    w.u32(3780);
    w.u32(3780);
    w.u32(std::uint32_t(colours));
    w.u32(0);
    return w.bytes;
}

} // namespace

// Bitmaps in the header versions and codings other writers use, each 2 x 2 pixels:
// top row red, blue; bottom row green, white.
TEST(FormatDetails, BitmapHeaderVersionsAndCodings)
{
    const Rgb red = MakeRgb(255, 0, 0), blue = MakeRgb(0, 0, 255), green = MakeRgb(0, 255, 0),
              white = MakeRgb(255, 255, 255);
    // Rows bottom-up, BGR, each row padded to 4 bytes.
    const std::vector<std::uint8_t> rows24 = { 0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0 };
    // The oldest header holds its width, height, planes and depth in 16-bit fields, so InfoFields
    // cannot be used for it.
    ByteWriter core;
    core.u16(2);
    core.u16(2);
    core.u16(1);
    core.u16(24);
    // 16 bits 5-6-5 with bit fields.
    auto px565 = [](int r, int g, int b) { return unsigned(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); };
    ByteWriter rows16;
    // Green and white come first because the bottom row is stored first. Two pixels of 2 bytes
    // fill a row's 4 bytes, so no padding is needed.
    for (unsigned v : { px565(0, 255, 0), px565(255, 255, 255), px565(255, 0, 0), px565(0, 0, 255) })
        rows16.u16(v);
    // The red, green and blue masks directly follow the 40-byte header, where a colour table would
    // be, so they are passed as the table. Compression 3 in the header announces them.
    ByteWriter masks;
    masks.u32(0xF800);
    masks.u32(0x07E0);
    masks.u32(0x001F);
    // 32 bits, top-down (negative height).
    const std::vector<std::uint8_t> rows32 = { 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0 };
    // RLE8 with a 4-entry table: index 0 red, 1 blue, 2 green, 3 white.
    const std::vector<std::uint8_t> table = { 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0 };
    // The pairs are a count and an index: one green, one white, then 0 0 ends the row, one red,
    // one blue, and 0 1 ends the bitmap.
    const std::vector<std::uint8_t> rle8 = { 1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1 };
    // In RLE4 one byte carries two indexes that take turns, so 2, 0x23 is a green pixel and then a
    // white one.
    const std::vector<std::uint8_t> rle4 = { 2, 0x23, 0, 0, 2, 0x01, 0, 1 };
    auto info = [](int w, int h, int bpp, int c, int colours = 0) { return InfoFields(w, h, bpp, c, colours); };
    std::vector<std::uint8_t> v5 = info(2, 2, 24, 0);
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        // The depth expected after decoding: 16-bit and 32-bit files become 24-bit pages, while
        // files with a table keep their 4 or 8 bits.
        int bpp;
    } cases[] = {
        { "core 12", BmpWith(12, core.bytes, {}, { 0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0 }), 24 },
        { "info 40", BmpWith(40, info(2, 2, 24, 0), {}, rows24), 24 },
        { "V4 108", BmpWith(108, info(2, 2, 24, 0), {}, rows24), 24 },
        { "V5 124", BmpWith(124, v5, {}, rows24), 24 },
        { "16-bit fields", BmpWith(40, info(2, 2, 16, 3), masks.bytes, rows16.bytes), 24 },
        { "32-bit top-down", BmpWith(40, info(2, -2, 32, 0), {}, rows32), 24 },
        { "RLE8", BmpWith(40, info(2, 2, 8, 1, 4), table, rle8), 8 },
        { "RLE4", BmpWith(40, info(2, 2, 4, 2, 4), table, rle4), 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = DecodeBmpFile(c.file.data(), c.file.size());
        ASSERT_FALSE(page.IsNull()) << GetErrorText();
        EXPECT_EQ(page.BitsPerPixel(), c.bpp);
        // Positions count from the top left however the file stores its rows, so the same four
        // checks serve every case.
        EXPECT_EQ(page.PixelColor(0, 0), red);
        EXPECT_EQ(page.PixelColor(1, 0), blue);
        EXPECT_EQ(page.PixelColor(0, 1), green);
        EXPECT_EQ(page.PixelColor(1, 1), white);
    }
}

TEST(FormatDetails, FilesClaimingHugeSizesOrPageCountsAreRefusedBeforeReading)
{
    // A bitmap header claiming 60000 x 60000 pixels over a few bytes.
    const std::vector<std::uint8_t> bmp = BmpWith(40, InfoFields(60000, 60000, 24, 0), {}, { 1, 2, 3, 4 });
    // The claim amounts to 180000 bytes a row, 10.8 GB in all, against 4 bytes of data.
    EXPECT_TRUE(DecodeBmpFile(bmp.data(), bmp.size()).IsNull());
    EXPECT_NE(GetLastError(), 0);
    // Run-length data may rightly be much shorter than its picture, so here the file's length does
    // not disprove the 600 million pixels. The two bytes are a valid end of bitmap.
    const std::vector<std::uint8_t> rle = BmpWith(40, InfoFields(30000, 20000, 8, 1), {}, { 0, 1 });
    EXPECT_TRUE(DecodeBmpFile(rle.data(), rle.size()).IsNull());
    // A DCX table with more than 1023 pages.
    ByteWriter dcx;
    // A DCX file begins with this number and a list of page offsets that ends with 0. The number,
    // 1100 offsets and the 0 make 1102 words, so each offset points just past the table.
    dcx.u32(987654321u);
    for (int i = 0; i < 1100; ++i)
        dcx.u32(4 * 1102);
    dcx.u32(0);
    std::vector<std::vector<std::uint8_t>> pages;
    EXPECT_FALSE(SplitDcx(dcx.bytes.data(), dcx.bytes.size(), pages));
    // A TIFF page whose tags claim 65000 x 65000 from a few bytes of data.
    std::vector<std::uint8_t> tiff
        = TiffEncodeToMemory(MakeBilevelPage(8, 8), TiffCompression::Group4, FillOrder::MsbFirst);
    ASSERT_FALSE(tiff.empty());
    // Patch ImageWidth (256) and ImageLength (257) in the little-endian directory.
    const std::uint32_t ifd = std::uint32_t(tiff[4] | (tiff[5] << 8) | (tiff[6] << 16) | (tiff[7] << 24));
    const unsigned entries = unsigned(tiff[ifd] | (tiff[ifd + 1] << 8));
    int patched = 0;
    for (unsigned i = 0; i < entries; ++i) {
        // The directory starts with a 2-byte count, followed by entries of 12 bytes with the tag
        // at 0 and the value at 8.
        const std::size_t e = ifd + 2 + 12 * i;
        const unsigned tag = unsigned(tiff[e] | (tiff[e + 1] << 8));
        if (tag == 256 || tag == 257) {
            // 0xE8, 0xFD is 65000 with the low byte first. This holds for a 16-bit and a 32-bit
            // value alike, as the upper bytes of the old value 8 are zero.
            tiff[e + 8] = 0xE8;
            tiff[e + 9] = 0xFD;
            ++patched;
        }
    }
    // Makes sure that both tags were found, as otherwise the page would not carry the claim under
    // test.
    ASSERT_EQ(patched, 2);
    EXPECT_TRUE(TiffDecodeFromMemory(tiff.data(), tiff.size(), 0).IsNull());
    EXPECT_EQ(GetLastError(), int(ImagingError::CorruptData));
    // A placeable metafile whose frame is 30000 x 30000 units at 10 units an inch.
    std::vector<std::uint8_t> wmf = EncodeMetafile(MakeColourPage(4, 4));
    // 0x7530 is 30000. The six bytes replace the frame's right and bottom edges and the units per
    // inch, which makes 3000 inches a side. The header's checksum stays as it was, and the
    // expected error is still the one for size.
    const std::uint8_t frame[] = { 0x30, 0x75, 0x30, 0x75, 10, 0 };
    std::copy(std::begin(frame), std::end(frame), wmf.begin() + 10);
    const std::string wmfPath = TempPath("huge.wmf");
    WriteBytes(wmfPath, wmf);
    EXPECT_TRUE(LoadMetafile(wmfPath).IsNull());
    EXPECT_EQ(GetLastError(), int(ImagingError::TooLarge));
}

TEST(FormatDetails, DcxPagesAppendReplaceAndCount)
{
    const std::string path = TempPath("pages.dcx");
    ASSERT_TRUE(CreateDcx(path));
    // A new file with no pages is already a valid DCX: it counts 0 pages, where a file that is no
    // image counts -1.
    EXPECT_EQ(GetDcxPageCount(path), 0);
    EXPECT_EQ(GetFileFormat(path), ImageFileFormat::Dcx);
    const PageImage pages[] = { MakeBilevelPage(), MakePalette4Page(), MakeGreyPage(), MakeColourPage() };
    for (const auto& page : pages)
        ASSERT_TRUE(AppendDcxPage(path, page));
    EXPECT_EQ(GetImagePageCount(path), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameColours(LoadImagePage(path, i), pages[i]));
    // The new page differs in size from the old one, so the pages behind it may have to move. Page
    // 3 is read again to show that it survived.
    ASSERT_TRUE(ReplaceDcxPage(path, 1, MakeColourPage(5, 5)));
    EXPECT_EQ(GetDcxPageCount(path), 4);
    EXPECT_TRUE(SameColours(LoadDcxPage(path, 1), MakeColourPage(5, 5)));
    EXPECT_TRUE(SameColours(LoadDcxPage(path, 3), pages[3]));
    // Pages count from 0, so 4 is the first index past the end of four pages.
    EXPECT_TRUE(LoadDcxPage(path, 4).IsNull());
    EXPECT_EQ(GetLastError(), int(ImagingError::PageNotFound));
    EXPECT_FALSE(ReplaceDcxPage(path, 7, MakeGreyPage()));
    // GraphicsMagick sees the four pages.
    EXPECT_EQ(RunCommand("gm identify '" + path + "' | wc -l"), "4\n");
}

TEST(FormatDetails, ClipboardFilesOfBothLayoutsAndJpegQuality)
{
    // A Windows 3.1 clipboard file: one text format, then the bitmap.
    const PageImage page = MakePalette4Page();
    const std::vector<std::uint8_t> dib = EncodePackedDib(page);
    ByteWriter w;
    w.u16(0xC350);
    w.u16(2);
    // An entry takes 2 bytes for the format, 4 for the length, 4 for the offset and 79 for the
    // name, 89 in all. The table with its 4-byte start ends at 182, where the 5 bytes of text
    // begin, and the bitmap follows at 187.
    const std::size_t table = 4 + 2 * 89;
    w.u16(1);
    w.u32(5);
    w.u32(std::uint32_t(table));
    w.zeros(79);
    w.u16(8);
    w.u32(std::uint32_t(dib.size()));
    w.u32(std::uint32_t(table + 5));
    w.zeros(79);
    w.append(reinterpret_cast<const std::uint8_t*>("text\0"), 5);
    w.append(dib.data(), dib.size());
    const std::string path = TempPath("old.clp");
    WriteBytes(path, w.bytes);
    EXPECT_EQ(GetFileFormat(path), ImageFileFormat::Clipboard);
    EXPECT_TRUE(SameColours(LoadClipboardFile(path), page));
    // A file with only the text format holds no page.
    std::vector<std::uint8_t> textOnly = w.bytes;
    // Lowers the count of formats from 2 to 1. The bitmap's entry and data are still in the file,
    // but the reader must not go past the count to find them.
    textOnly[2] = 1;
    EXPECT_TRUE(DecodeClipboardFile(textOnly.data(), textOnly.size()).IsNull());
    EXPECT_EQ(GetLastError(), int(ImagingError::UnknownFormat));

    const std::string jpg = TempPath("q.jpg");
    ASSERT_TRUE(SaveJpeg(jpg, MakeColourPage(64, 64), 75));
    // gm works the quality out from the file's quantisation tables, so 75 shows that the setting
    // reached the encoder.
    EXPECT_EQ(RunCommand("gm identify -format '%Q' '" + jpg + "'"), "75\n");
}

TEST(FormatDetails, DetectionOfTextAndUnknownFiles)
{
    const struct {
        const char* name;
        std::string bytes;
        ImageFileFormat format;
    } cases[] = {
        { "ascii", "Dear customer,\r\n\tthank you.\f\n", ImageFileFormat::Text },
        { "utf-8", "Caf\xC3\xA9 \xE2\x82\xAC\n", ImageFileFormat::Text },
        { "binary", std::string("\x01\x02\x03\x00\x10", 5), ImageFileFormat::Unknown },
        { "empty", "", ImageFileFormat::Unknown },
        { "gif", "GIF89a\x01\x00\x01\x00\x80\x00\x00", ImageFileFormat::Unknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(GetFileFormat(path), c.format);
        if (c.format == ImageFileFormat::Unknown) {
            EXPECT_TRUE(LoadImagePage(path).IsNull());
            EXPECT_EQ(GetLastError(), int(ImagingError::UnknownFormat));
            EXPECT_EQ(GetImagePageCount(path), -1);
        }
    }
    EXPECT_EQ(GetFileFormat(TempPath("absent")), ImageFileFormat::Unknown);
    // A file that is absent also comes back as Unknown, and only the error code tells it from one
    // whose content is not recognised.
    EXPECT_EQ(GetLastError(), int(ImagingError::CannotOpen));
}

// A print-ready CMYK JPEG (as GraphicsMagick writes one) opens in its colours, not refused and
// not as a negative.
TEST(FormatDetails, CmykJpegOpensInItsColours)
{
    const std::string cmyk = TempPath("cmyk.jpg");
    RunCommand("gm convert -size 64x32 xc:'#3080c0' -fill '#e02010' -draw 'rectangle 0,0 31,31' -colorspace CMYK '"
        + cmyk + "' 2>&1");
    // Confirms that gm really stored CMYK. With an ordinary RGB file the colour checks below would
    // pass without proving anything.
    ASSERT_NE(
        RunCommand("gm identify -verbose '" + cmyk + "' 2>&1").find("JPEG-Colorspace-Name: CMYK"), std::string::npos);
    const PageImage page = LoadImagePage(cmyk);
    ASSERT_FALSE(page.IsNull()) << GetErrorText();
    ASSERT_EQ(page.BitsPerPixel(), 24);
    // One point is taken from the middle of each half. The source colours leave room for the
    // limits: red exceeds green by 192 where 120 is asked, and blue exceeds red by 144 where 60 is
    // asked. In a negative both differences would change sign.
    const Rgb red = page.PixelColor(10, 16), blue = page.PixelColor(50, 16);
    EXPECT_GT(RedOf(red), GreenOf(red) + 120);
    EXPECT_GT(BlueOf(blue), RedOf(blue) + 60);
    // The allowance is wide because each decoder converts CMYK to RGB in its own way.
    EXPECT_LT(MaxColourDifference(page, GmDecode(cmyk, 64, 32)), 48);
}
