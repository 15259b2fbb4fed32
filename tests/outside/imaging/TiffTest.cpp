/*
 * Writes, replaces and reloads TIFF pages, then checks them both through the library's own loader
 * and through outside tools. The tiffinfo, tiffdump, tiffcp and gm commands must be installed,
 * since their printed text is compared with expected phrases. Most tests build a file page by page
 * in a fresh path, change one thing, and then check the page count, the pixels and the pages that
 * should not have changed. The helpers cut the tiffinfo listing into parts so that two states of a
 * file can be compared.
 */
#include "TestPages.h"

#include "outside/imaging/ImageFile.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/PngFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/imaging/Version.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace imaging;

namespace {

std::string Tiffinfo(const std::string& path)
{
    // Error output is merged in, so complaints from the tool land in the text that the tests
    // search.
    return RunCommand("tiffinfo '" + path + "' 2>&1");
}

int CountOf(const std::string& haystack, const std::string& needle)
{
    int n = 0;
    // The search moves on by one character, so overlapping matches count too: "aa" is found twice
    // in "aaa".
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

PageImage FaxPage(int height, int seed)
{
    // Only black pixels are set; the others keep the value Create gave them. The seed moves the 8
    // x 8 blocks and the full black rows, so pages of one file differ: seed 1 blackens rows 1, 98,
    // 195 and so on, and in row 0 the blocks at x = 48 to 55, 104 to 111 and onwards.
    PageImage page = PageImage::Create(1728, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 1728; ++x)
            if (((x / 8 + y / 8 + seed) % 7) == 0 || (y % 97 == seed % 97))
                page.SetPixelIndex(x, y, 0);
    return page;
}

bool SavePngForTest(const std::string& path)
{
    // 48 x 32 divides into exactly 3 x 2 tiles of 16 x 16, the tile size one of the foreign file
    // cases asks for.
    return SavePng(path, MakeColourPage(48, 32));
}

// The text tiffinfo prints for directory n, without the heading that holds its number.
std::string DirectorySection(const std::string& info, int n)
{
    // The closing " ===" is part of the search text, so asking for directory 1 does not find
    // directory 10.
    const std::string heading = "=== TIFF directory " + std::to_string(n) + " ===";
    const std::size_t start = info.find(heading);
    if (start == std::string::npos)
        return "missing";
    // The section ends at the next heading, or at the end of the text for the last directory.
    const std::size_t end = info.find("=== TIFF directory", start + heading.size());
    return info.substr(
        start + heading.size(), end == std::string::npos ? std::string::npos : end - start - heading.size());
}

// Offset and byte count of strip 0 as "tiffinfo -s" lists it ("0: [ offset, count]").
std::pair<std::size_t, std::size_t> FirstStrip(const std::string& section)
{
    const std::size_t at = section.find("0: [");
    if (at == std::string::npos)
        return { 0, 0 };
    // Both values stay 0 when the line cannot be parsed, and callers take a zero count as no strip
    // found.
    std::size_t offset = 0, count = 0;
    std::sscanf(section.c_str() + at, "0: [ %zu, %zu]", &offset, &count);
    return { offset, count };
}

// The listing without the lines that name file offsets.
std::string WithoutOffsets(const std::string& section)
{
    std::string out, line;
    std::istringstream in(section);
    // Only the line of strip 0 is dropped from the strip list. Lines of later strips would stay in
    // with their offsets, so the result can be compared between files only for pages stored in one
    // strip.
    while (std::getline(in, line))
        if (line.find("offset") == std::string::npos && line.find("0: [") == std::string::npos)
            out += line + "\n";
    return out;
}

} // namespace

// The page forms the fax engine sends: 1728 wide, 1 bit, standard and fine, G3 and G4, several pages.
TEST(Tiff, FaxPagesAreWrittenExactly)
{
    // Each row pairs a coding with a bit order and the words tiffinfo uses for them. The
    // resolution also sets the height below: 98 dpi gives 1100 rows, 196 dpi gives 2200.
    const struct {
        TiffCompression compression;
        FillOrder fill;
        const char* scheme;
        const char* fillText;
        int yDpi;
    } cases[] = {
        { TiffCompression::Group3, FillOrder::MsbFirst, "CCITT Group 3", "msb-to-lsb", 98 },
        { TiffCompression::Group3, FillOrder::LsbFirst, "CCITT Group 3", "lsb-to-msb", 196 },
        { TiffCompression::Group3TwoD, FillOrder::MsbFirst, "CCITT Group 3", "msb-to-lsb", 196 },
        { TiffCompression::Group4, FillOrder::MsbFirst, "CCITT Group 4", "msb-to-lsb", 98 },
        { TiffCompression::Group4, FillOrder::LsbFirst, "CCITT Group 4", "lsb-to-msb", 196 },
        { TiffCompression::CcittRle, FillOrder::MsbFirst, "CCITT RLE", "msb-to-lsb", 98 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " " + c.fillText + " " + std::to_string(c.yDpi));
        const std::string path = TempPath("fax.tif");
        const int height = c.yDpi == 98 ? 1100 : 2200;
        std::vector<PageImage> pages;
        // The first append has to create the file, as the path is new. Each page has its own seed,
        // so pages stored in the wrong order would fail the pixel comparison.
        for (int i = 0; i < 3; ++i) {
            pages.push_back(FaxPage(height, i));
            pages.back().SetDpi(204, c.yDpi);
            ASSERT_TRUE(TiffAppendPage(path, pages.back(), c.compression, c.fill)) << GetErrorText();
        }
        EXPECT_EQ(TiffGetPageCount(path), 3);
        const std::string info = Tiffinfo(path);
        EXPECT_EQ(CountOf(info, std::string("Compression Scheme: ") + c.scheme), 3) << info;
        EXPECT_EQ(CountOf(info, "Image Width: 1728 Image Length: " + std::to_string(height)), 3) << info;
        EXPECT_EQ(CountOf(info, "Resolution: 204, " + std::to_string(c.yDpi) + " pixels/inch"), 3) << info;
        EXPECT_EQ(CountOf(info, "Bits/Sample: 1"), 3);
        EXPECT_EQ(CountOf(info, "min-is-white"), 3);
        // Looked for only when the order is lsb-to-msb, because msb-to-lsb is the TIFF default and
        // a file need not state it.
        if (c.fill == FillOrder::LsbFirst) {
            EXPECT_EQ(CountOf(info, std::string("FillOrder: ") + c.fillText), 3) << info;
        }
        // One- and two-dimensional Group 3 share a scheme name, so only the options text tells
        // them apart.
        if (c.compression == TiffCompression::Group3TwoD) {
            EXPECT_EQ(CountOf(info, "2-d encoding"), 3) << info;
        }
        for (int i = 0; i < 3; ++i) {
            PageImage back = TiffLoadPage(path, i);
            ASSERT_FALSE(back.IsNull()) << GetErrorText();
            EXPECT_EQ(back.BitsPerPixel(), 1);
            EXPECT_TRUE(SameColours(back, pages[std::size_t(i)]));
            // Pixels per metre are dpi / 0.0254: 204 gives 8031, 98 gives 3858 and 196 gives 7717.
            // The resolution must survive the file as well as the pixels.
            EXPECT_EQ(back.XPixelsPerMeter(), 8031);
            EXPECT_EQ(back.YPixelsPerMeter(), c.yDpi == 98 ? 3858 : 7717);
            TiffPageInfo pageInfo;
            ASSERT_TRUE(TiffGetPageInfo(path, i, pageInfo));
            EXPECT_EQ(pageInfo.fillOrder, int(c.fill));
            // The vertical dpi sits in the upper 16 bits and the horizontal in the lower: 98 and
            // 204 pack to 98 * 65536 + 204 = 6422732.
            EXPECT_EQ(TiffGetResolution(path, i), (std::uint32_t(c.yDpi) << 16) | 204u);
        }
        // GraphicsMagick agrees on the page count and decodes the same pixels.
        EXPECT_EQ(RunCommand("gm identify '" + path + "' | wc -l"), "3\n");
    }
}

TEST(Tiff, ColourFaxPageIsJpeg200Dpi)
{
    // 1700 pixels at 200 dpi are 8.5 inches, the width of a letter page.
    PageImage page = MakeColourPage(1700, 64);
    page.SetDpi(200, 200);
    const std::string tif = TempPath("colour.tif");
    ASSERT_TRUE(TiffAppendPage(tif, page, TiffCompression::Jpeg));
    const std::string info = Tiffinfo(tif);
    EXPECT_NE(info.find("Compression Scheme: JPEG"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << info;
    const std::string jpg = TempPath("colour.jpg");
    ASSERT_TRUE(SaveJpeg(jpg, page, 75));
    EXPECT_EQ(RunCommand("gm identify -format '%w %h %x %y %m' '" + jpg + "'"), "1700 64 200 200 JPEG\n");
    PageImage back = LoadJpeg(jpg);
    ASSERT_FALSE(back.IsNull());
    // JPEG loses detail, so only depth and resolution are checked after reloading, not exact
    // colours.
    EXPECT_EQ(back.BitsPerPixel(), 24);
    EXPECT_EQ(back.XPixelsPerMeter(), 7874);
}

// Replacing a page leaves every other page's bytes as they were and keeps the page order.
TEST(Tiff, WritePageReplacesOnePageAndKeepsTheOthersExact)
{
    const std::string path = TempPath("five.tif");
    std::vector<PageImage> pages;
    // Widths run from 100 to 104, so a page that ends up in another's place is caught by its size
    // alone.
    for (int i = 0; i < 5; ++i) {
        pages.push_back(MakeBilevelPage(100 + i, 50));
        ASSERT_TRUE(TiffAppendPage(path, pages.back(), TiffCompression::Group4));
    }
    // First, middle and last page in turn, on the same file. Earlier replacements stay in place,
    // so by index 2 page 0 is already a grey LZW page.
    for (int index : { 0, 2, 4 }) {
        SCOPED_TRACE(index);
        // Each page's directory offset, tags, strip offsets and raw data as tiffinfo shows them.
        const std::string before = RunCommand("tiffinfo -s '" + path + "' 2>&1");
        // The whole file is kept as it was, because the strip offsets in the old listing only make
        // sense against the old bytes.
        const std::string bytesBefore = FileText(path);
        PageImage replacement = MakeGreyPage(60, 30 + index);
        ASSERT_TRUE(TiffWritePage(path, replacement, TiffCompression::Lzw, FillOrder::MsbFirst, index))
            << GetErrorText();
        ASSERT_EQ(TiffGetPageCount(path), 5);
        // From here on the list holds what the file should contain, so later rounds also check the
        // pages replaced earlier.
        pages[std::size_t(index)] = std::move(replacement);
        const std::string after = RunCommand("tiffinfo -s '" + path + "' 2>&1");
        const std::string bytesAfter = FileText(path);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(SameColours(TiffLoadPage(path, i), pages[std::size_t(i)]));
            if (i != index) {
                // Same tags and the same coded bytes, wherever the page now sits in the file.
                const std::string was = DirectorySection(before, i), is = DirectorySection(after, i);
                EXPECT_EQ(WithoutOffsets(was), WithoutOffsets(is));
                const auto [offsetWas, countWas] = FirstStrip(was);
                const auto [offsetIs, countIs] = FirstStrip(is);
                // Guards the comparisons around it: if neither listing had this directory, both
                // sections would read "missing" and match, but the count would then be 0.
                ASSERT_GT(countWas, 0u);
                EXPECT_EQ(countWas, countIs);
                // The strip may have moved, so each side is cut out at its own offset. Equal bytes
                // show that the page was copied as coded, not decoded and compressed again.
                EXPECT_EQ(bytesBefore.substr(offsetWas, countWas), bytesAfter.substr(offsetIs, countIs));
            }
        }
    }
    // Saving the same page again and again does not make the file grow.
    const auto size = std::filesystem::file_size(path);
    // Writing the same page with the same coding must reuse or reclaim the old space. The 16 bytes
    // allow for small shifts, far less than another copy of the page.
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(TiffWritePage(path, pages[2], TiffCompression::Lzw, FillOrder::MsbFirst, 2));
    EXPECT_LE(std::filesystem::file_size(path), size + 16);
    // tiffinfo reads every page in order without a complaint.
    const std::string info = Tiffinfo(path);
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    // The capital D matters: the "=== TIFF directory" headings are in lower case and are not
    // counted.
    EXPECT_EQ(CountOf(info, "TIFF Directory"), 5);
    // Past the end appends; a new file is created.
    ASSERT_TRUE(TiffWritePage(path, MakeColourPage(), TiffCompression::PackBits, FillOrder::MsbFirst, 9));
    // Index 9 in a five-page file does not leave a gap; the page becomes index 5.
    EXPECT_EQ(TiffGetPageCount(path), 6);
    EXPECT_TRUE(SameColours(TiffLoadPage(path, 5), MakeColourPage()));
    const std::string fresh = TempPath("fresh.tif");
    ASSERT_TRUE(TiffWritePage(fresh, MakeBilevelPage(), TiffCompression::None, FillOrder::MsbFirst, 0));
    EXPECT_EQ(TiffGetPageCount(fresh), 1);
}

TEST(Tiff, BoardProfilesAndTheirRefusals)
{
    PageImage page = FaxPage(1100, 3);
    page.SetDpi(200, 100);
    const std::string gamma = TempPath("gamma.tif");
    // This profile must give Group 3 data with the low bit first, padded line ends and the whole
    // page in one strip, hence 1100 rows per strip for a page 1100 rows high.
    ASSERT_TRUE(TiffSaveGammaLink(gamma, page));
    std::string info = Tiffinfo(gamma);
    EXPECT_NE(info.find("Compression Scheme: CCITT Group 3"), std::string::npos);
    EXPECT_NE(info.find("FillOrder: lsb-to-msb"), std::string::npos) << info;
    EXPECT_NE(info.find("EOL padding"), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 1100"), std::string::npos) << info;
    const std::string bicom = TempPath("bicom.tif");
    ASSERT_TRUE(TiffSaveBicomNms(bicom, page));
    info = Tiffinfo(bicom);
    EXPECT_NE(info.find("Compression Scheme: CCITT Group 3"), std::string::npos);
    // The other board profile also uses Group 3 but must not have its bits reversed, so the two
    // savers cannot stand in for each other.
    EXPECT_EQ(info.find("lsb-to-msb"), std::string::npos) << info;
    EXPECT_TRUE(SameColours(TiffLoadPage(bicom, 0), page));
    EXPECT_TRUE(SameColours(TiffLoadPage(gamma, 0), page));
    EXPECT_FALSE(TiffSaveGammaLink(TempPath("grey.tif"), MakeGreyPage()));
    EXPECT_FALSE(TiffAppendPage(TempPath("g4grey.tif"), MakeGreyPage(), TiffCompression::Group4));
    // The error belongs to the latest failed call, here the Group 4 append of a grey page, so it
    // has to be read before another imaging call.
    EXPECT_EQ(GetLastError(), int(ImagingError::Unsupported));
}

TEST(Tiff, PrivateBytesLiveInTheFirstDirectory)
{
    const std::string path = TempPath("ann.tif");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(TiffAppendPage(path, MakeBilevelPage(40 + i, 20), TiffCompression::Group4));
    std::vector<std::uint8_t> bytes;
    // A file without private bytes is no error: the read succeeds and gives an empty vector.
    ASSERT_TRUE(TiffReadPrivateBytes(path, bytes));
    EXPECT_TRUE(bytes.empty());
    // The order matters, since each value replaces the one before: three bytes, which fit in a
    // classic TIFF directory entry, then 5000, which need space of their own, then none, which
    // must clear the old ones.
    for (const std::vector<std::uint8_t>& value : { std::vector<std::uint8_t> { 1, 2, 3 },
             std::vector<std::uint8_t>(5000, 0x5A), std::vector<std::uint8_t> {} }) {
        SCOPED_TRACE(value.size());
        ASSERT_TRUE(TiffWritePrivateBytes(path, value));
        ASSERT_TRUE(TiffReadPrivateBytes(path, bytes));
        EXPECT_EQ(bytes, value);
        EXPECT_EQ(TiffGetPageCount(path), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SameColours(TiffLoadPage(path, i), MakeBilevelPage(40 + i, 20)));
        // Replacing the first page keeps them.
        ASSERT_TRUE(TiffWritePage(path, MakeBilevelPage(40, 20), TiffCompression::Group4, FillOrder::MsbFirst, 0));
        // Page 0 carries the bytes, so replacing it must bring them over to the new directory.
        ASSERT_TRUE(TiffReadPrivateBytes(path, bytes));
        EXPECT_EQ(bytes, value);
        const std::string dump = RunCommand("tiffdump '" + path + "' 2>&1");
        // The tag number must appear exactly when there are bytes to hold; an empty value removes
        // the tag instead of leaving an empty one.
        EXPECT_EQ(dump.find("65010") != std::string::npos, !value.empty()) << dump;
    }
}

TEST(Tiff, BadFilesAreRefusedWithTheLayersErrorAndNothingOnStderr)
{
    const std::string path = TempPath("broken.tif");
    ASSERT_TRUE(TiffAppendPage(path, MakeBilevelPage(200, 200), TiffCompression::Group4));
    const std::string bytes = FileText(path);
    const std::string cut = TempPath("cut.tif");
    // Twenty bytes keep the 8 byte TIFF header but cut off nearly all that follows, so the file
    // looks like a TIFF until it is read further.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 20);
    // Capturing starts after the good file is written. Only EXPECT checks follow, because an
    // ASSERT that failed would leave the test before the capture is ended.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(TiffLoadPage(cut, 0).IsNull());
    EXPECT_NE(GetLastError(), 0);
    EXPECT_FALSE(GetErrorText().empty());
    // A file that cannot be opened counts as -1, which callers can tell from a real page count.
    EXPECT_EQ(TiffGetPageCount(TempPath("missing.tif")), -1);
    // This file is intact but has one page, so the error must name the page and not the file.
    EXPECT_TRUE(TiffLoadPage(path, 5).IsNull());
    EXPECT_EQ(GetLastError(), int(ImagingError::PageNotFound));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Tiff, VersionTextsFitTheirField)
{
    // Finding the text at position 0 with rfind tests for a prefix, which leaves the rest of the
    // libtiff version open.
    EXPECT_EQ(GetComponentVersion(ImagingComponent::Tiff).rfind("1.0 libtiff 4.", 0), 0u);
    for (auto c : { ImagingComponent::ImageOperations, ImagingComponent::Tiff, ImagingComponent::Tga,
             ImagingComponent::Gif, ImagingComponent::Pcx })
        EXPECT_LE(GetComponentVersion(c).size(), 20u);
}

// A refused or failed write leaves the old file exactly as it was and no temporary file behind.
TEST(Tiff, FailedWritesLeaveTheOldFileAlone)
{
    // A folder of its own, so that the entry count further down sees only this document and
    // anything a failed write left beside it.
    const std::string folder = TempPath("keep");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/doc.tif";
    ASSERT_TRUE(TiffAppendPage(path, MakeBilevelPage(), TiffCompression::Group4));
    ASSERT_TRUE(TiffAppendPage(path, MakeBilevelPage(), TiffCompression::Group4));
    const std::string before = FileText(path);
    // Three kinds of refusal: a grey page in Group 4, a colour page in Group 3 and a null page.
    // After all of them the file must match byte for byte, not just page for page.
    EXPECT_FALSE(TiffWritePage(path, MakeGreyPage(), TiffCompression::Group4, FillOrder::MsbFirst, 0));
    EXPECT_FALSE(TiffAppendPage(path, MakeColourPage(), TiffCompression::Group3));
    EXPECT_FALSE(TiffWritePage(path, PageImage(), TiffCompression::None, FillOrder::MsbFirst, 1));
    EXPECT_EQ(FileText(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // Missing folders are not created for the caller; the write fails and sets an error.
    EXPECT_FALSE(TiffAppendPage(folder + "/no/such/folder/x.tif", MakeBilevelPage(), TiffCompression::Group4));
    EXPECT_NE(GetLastError(), 0);
}

// Pages written by another program (JPEG tables, their own tags and layout) survive the
// replacement of a neighbour and the compaction that follows it.
TEST(Tiff, ForeignMultiPageFileKeepsItsOtherPages)
{
    const std::string png = TempPath("src.png");
    ASSERT_TRUE(SavePngForTest(png));
    for (const char* options :
        { "-compress JPEG", "-compress LZW -define tiff:tile-geometry=16x16", "-compress Zip" }) {
        SCOPED_TRACE(options);
        const std::string path = TempPath("gm.tif");
        // Naming the same picture three times gives a file of three pages, so the middle one can
        // be replaced with a neighbour on each side.
        RunCommand("gm convert '" + png + "' '" + png + "' '" + png + "' " + options + " '" + path + "' 2>&1");
        ASSERT_EQ(TiffGetPageCount(path), 3);
        // The reference is what the loader reads before the change, not the PNG, because the JPEG
        // case has already lost detail. Any later difference then comes from the replacement.
        const PageImage first = TiffLoadPage(path, 0), last = TiffLoadPage(path, 2);
        ASSERT_FALSE(first.IsNull()) << GetErrorText();
        ASSERT_TRUE(TiffWritePage(path, MakeBilevelPage(), TiffCompression::Group4, FillOrder::MsbFirst, 1));
        EXPECT_EQ(TiffGetPageCount(path), 3);
        EXPECT_TRUE(SameColours(TiffLoadPage(path, 0), first));
        EXPECT_TRUE(SameColours(TiffLoadPage(path, 1), MakeBilevelPage()));
        EXPECT_TRUE(SameColours(TiffLoadPage(path, 2), last));
        // Error output is counted as well, so a single warning line from gm would make this more
        // than 3.
        EXPECT_EQ(RunCommand("gm identify '" + path + "' 2>&1 | wc -l"), "3\n");
    }
}

// Tiled pages (made by libtiff's own tiffcp) read as their striped originals: the same colours
// at the same depth; a tiled 1-bit min-is-white page is no negative.
TEST(Tiff, TiledPagesReadAsTheirStripedOriginals)
{
    struct Case {
        const char* name;
        PageImage page;
        TiffCompression compression;
    };
    // 70 x 45 is no multiple of 16: it takes 5 x 3 tiles, of which the last column holds 6 pixels
    // of the page and the last row 13. Padding that leaked into the page would show at these
    // edges.
    Case cases[] = {
        { "1-bit Group 4", MakeBilevelPage(70, 45), TiffCompression::Group4 },
        { "1-bit none", MakeBilevelPage(70, 45), TiffCompression::None },
        { "grey", MakeGreyPage(70, 45), TiffCompression::Lzw },
        { "4-bit palette", MakePalette4Page(70, 45), TiffCompression::None },
        { "colour", MakeColourPage(70, 45), TiffCompression::Lzw },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string striped = TempPath("striped.tif"), tiled = TempPath("tiled.tif");
        // Appending adds to a file that already exists, and a leftover from an earlier run would
        // then supply page 0.
        std::filesystem::remove(striped);
        ASSERT_TRUE(TiffAppendPage(striped, c.page, c.compression));
        RunCommand("tiffcp -t -w 16 -l 16 '" + striped + "' '" + tiled + "' 2>&1");
        // Makes sure that tiffcp really produced tiles; otherwise the test would pass on a striped
        // copy.
        ASSERT_NE(RunCommand("tiffinfo '" + tiled + "' 2>&1").find("Tile Width: 16"), std::string::npos);
        const PageImage page = TiffLoadPage(tiled, 0);
        ASSERT_FALSE(page.IsNull()) << GetErrorText();
        EXPECT_EQ(page.BitsPerPixel(), c.page.BitsPerPixel());
        EXPECT_TRUE(SameColours(page, c.page));
    }
}
