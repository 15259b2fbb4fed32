/*
 * Saves generated pages through every file type and reads them back with external tools and the
 * program's own readers. Each test page carries a black band whose height identifies it, so page
 * order, replacement and loss can be seen after a round trip. SaveSource tells the saving code
 * which page is shown and which file it came from; together with the target path, that decides
 * whether a page is replaced, appended or written alone. Further tests make writes fail and expect
 * the old file unchanged, and the last ones cover names, conversion and dialog texts.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>

#include "imaging/DialogChecks.h"
#include "imaging/ImageSaving.h"
#include "imaging/PageEdits.h"
#include "outside/imaging/FaxPage.h"
#include "outside/imaging/ImageFile.h"
#include "outside/imaging/PcxFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/platform/SafeFile.h"
#include "tests/outside/imaging/TestPages.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WithoutRootOverride.h"

#include <sys/stat.h>

namespace {
using imaging::PageImage;
using imaging::TiffCompression;

// The band starts at row 0 and spans columns 100 to 399. BandOf looks at column 200, so the two
// must be changed together.
PageImage FaxPage(int yDpi, int band)
{
    PageImage page = PageImage::Create(1728, 300, 1);
    for (int y = 0; y < band; ++y)
        for (int x = 100; x < 400; ++x)
            page.SetPixelIndex(x, y, 0);
    page.SetDpi(204, yDpi);
    return page;
}

// The source names no file, so the page is saved as a single image with no other pages to carry
// over.
imagesave::SaveOutcome SaveAs(
    const std::string& path, int type, const PageImage& page, imagesave::TiffChoice tiff = {}, int quality = 75)
{
    imagesave::SaveSource source;
    source.page = &page;
    return imagesave::SavePage(path, type, source, tiff, quality);
}

// Writes a TIFF of `count` fax pages told apart by their band height.
std::string MultiPageTiff(const std::string& name, int count)
{
    const std::string path = TempPath(name);
    // Page i has a band of 10 * (i + 1) rows: 10, 20, 30 and so on.
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(imaging::TiffAppendPage(path, FaxPage(196, 10 * (i + 1)), TiffCompression::Group4));
    return path;
}

// The coded bytes of a page's first strip.
std::string RawStrip(const std::string& path, int page)
{
    // The strip is read without decoding, so equal results mean the page was copied and not
    // compressed again. A file that does not open or a page that does not exist gives an empty
    // string.
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff || !TIFFSetDirectory(tiff, tdir_t(page))) {
        if (tiff)
            TIFFClose(tiff);
        return {};
    }
    std::string bytes(std::size_t(TIFFRawStripSize(tiff, 0)), '\0');
    TIFFReadRawStrip(tiff, 0, bytes.data(), tmsize_t(bytes.size()));
    TIFFClose(tiff);
    return bytes;
}

// Counts black rows from the top and stops at the first other colour or at the page's end. It
// compares colours, not palette indexes, so it works at any depth.
int BandOf(const PageImage& page)
{
    int rows = 0;
    while (rows < page.Height() && page.PixelColor(200, rows) == imaging::MakeRgb(0, 0, 0))
        ++rows;
    return rows;
}
} // namespace

TEST(ImageSaving, EverySaveTypeWritesAFileTheToolsRead)
{
    struct Case {
        int type;
        const char* gmFormat; // what gm identify names
    };
    // An empty name marks the type that is skipped in the GraphicsMagick check; it is still read
    // back by our own reader.
    const Case cases[] = { { 1, "BMP" }, { 2, "DCX" }, { 3, "PCX" }, { 4, "TGA" }, { 5, "TIFF" }, { 6, "WMF" },
        { 7, "" }, { 8, "CALS" }, { 9, "JPEG" }, { 10, "PNG" }, { 11, "TIFF" }, { 12, "TIFF" } };
    const PageImage page = FaxPage(98, 40);
    // Type 11 accepts only certain resolutions, so it gets the same band on a page of 200 by 100
    // dpi.
    PageImage gammaLinkPage = FaxPage(98, 40);
    gammaLinkPage.SetDpi(200, 100);
    std::string tiffPath;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string path = TempPath("every" + imagesave::GetFormatExtension(c.type));
        if (c.type == 5)
            tiffPath = path;
        // Removed first, so that a file left by an earlier save cannot pass for this one's output.
        std::filesystem::remove(path);
        const auto outcome = SaveAs(path, c.type, c.type == 11 ? gammaLinkPage : page);
        ASSERT_TRUE(outcome.saved) << outcome.message;
        EXPECT_EQ(outcome.pageCount, 1);
        // Every type but the clipboard file is read back by GraphicsMagick.
        if (*c.gmFormat) {
            // Error output is joined to the normal output, so a failing check prints the tool's
            // own complaint.
            const std::string identified = RunCommand("gm identify '" + path + "' 2>&1");
            EXPECT_NE(identified.find(c.gmFormat), std::string::npos) << identified;
            // A metafile is drawn at GraphicsMagick's own resolution.
            if (c.type != 6) {
                EXPECT_NE(identified.find("1728x300"), std::string::npos) << identified;
            }
        }
        if (c.type == 5 || c.type >= 11) {
            const std::string info = RunCommand("tiffinfo '" + path + "' 2>&1");
            EXPECT_NE(info.find("Image Width: 1728 Image Length: 300"), std::string::npos) << info;
            // Leaving off the first letter matches both "Error" and "error".
            EXPECT_EQ(info.find("rror"), std::string::npos) << info;
        }
        // And by our own readers, pixel for pixel (JPEG is lossy and WMF is rendered).
        if (c.type != 9 && c.type != 6) {
            PageImage back = imaging::LoadImagePage(path, 0);
            ASSERT_FALSE(back.IsNull());
            EXPECT_EQ(BandOf(back), 40);
        }
    }
    EXPECT_NE(RunCommand("tiffinfo '" + tiffPath + "'").find("CCITT Group 4"), std::string::npos);
}

TEST(ImageSaving, TheFaxBoardProfilesTakeOnlyTheirPages)
{
    PageImage fine = FaxPage(196, 10);
    EXPECT_FALSE(imagesave::GammaLinkAccepts(fine));
    EXPECT_TRUE(imagesave::BicomNmsAccepts(fine));
    const std::string path = TempPath("board.tif");
    EXPECT_EQ(SaveAs(path, 11, fine).message, "This image cannot be saved in GammaLink format!");
    // The page is turned down before anything is written, so no file appears.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(SaveAs(path, 12, fine).saved);
    PageImage grey = MakeGreyPage(1728, 20);
    EXPECT_EQ(SaveAs(path, 12, grey).message, "This image cannot be saved in Bicom/NMS format!");
    // All eight pairs are accepted: 199 or 200 across with 99, 100, 199 or 200 down.
    for (int x : { 199, 200 })
        for (int y : { 99, 100, 199, 200 }) {
            fine.SetDpi(x, y);
            EXPECT_TRUE(imagesave::GammaLinkAccepts(fine)) << x << "x" << y;
        }
    // The GammaLink profile: Group 3 1-D, least significant bit first.
    fine.SetDpi(200, 200);
    ASSERT_TRUE(SaveAs(path, 11, fine).saved);
    const std::string info = RunCommand("tiffinfo '" + path + "'");
    EXPECT_NE(info.find("CCITT Group 3"), std::string::npos) << info;
    EXPECT_NE(info.find("lsb-to-msb"), std::string::npos) << info;
}

TEST(ImageSaving, ReplacingAPageKeepsTheOtherPages)
{
    const std::string path = MultiPageTiff("replace.tif", 4);
    const std::string before = TempPath("replace-before.tif");
    // The copy is taken before the save because the save rewrites this very file; the coded bytes
    // are compared with it later.
    std::filesystem::copy_file(path, before);
    const PageImage changed = FaxPage(196, 77);
    // Describes an open four-page TIFF whose third page was edited in memory; pageIndex counts
    // from 0.
    imagesave::SaveSource source;
    source.page = &changed;
    source.pageIndex = 2;
    source.pageCount = 4;
    source.path = path;
    source.sourceIsTiff = true;
    // The last field of the choice asks for the current page only. When the target is the source
    // file itself, the other pages are kept all the same and the count stays 4.
    const auto own
        = imagesave::SavePage(path, 5, source, { TiffCompression::Group4, imaging::FillOrder::MsbFirst, true }, 75);
    ASSERT_TRUE(own.saved) << own.message;
    EXPECT_EQ(own.pageCount, 4);
    // Expected bands are 10, 20, 77 and 40: only index 2 changes.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(BandOf(imaging::TiffLoadPage(path, i)), i == 2 ? 77 : 10 * (i + 1)) << i;
    // Every other page keeps its coded bytes.
    for (int i : { 0, 1, 3 })
        EXPECT_EQ(RawStrip(path, i), RawStrip(before, i)) << i;

    // Under a new name without "current page only": the whole file with the page replaced.
    const std::string copy = TempPath("replace-copy.tif");
    std::filesystem::remove(copy);
    ASSERT_TRUE(
        imagesave::SavePage(copy, 5, source, { TiffCompression::Group4, imaging::FillOrder::MsbFirst, false }, 75)
            .saved);
    // The target is a new file, so the three unedited pages must have come from the source path.
    EXPECT_EQ(imaging::TiffGetPageCount(copy), 4);
    EXPECT_EQ(BandOf(imaging::TiffLoadPage(copy, 2)), 77);
    EXPECT_EQ(BandOf(imaging::TiffLoadPage(copy, 3)), 40);
    // With it: only the page.
    ASSERT_TRUE(
        imagesave::SavePage(copy, 5, source, { TiffCompression::Group4, imaging::FillOrder::MsbFirst, true }, 75)
            .saved);
    // The copy held four pages a moment ago; a count of 1 shows it was replaced and not added to.
    EXPECT_EQ(imaging::TiffGetPageCount(copy), 1);
}

TEST(ImageSaving, AppendingAllPagesPutsTheShownOneInItsPlace)
{
    const std::string source = MultiPageTiff("append-source.tif", 3);
    const std::string destination = MultiPageTiff("append-destination.tif", 5);
    const PageImage edited = FaxPage(196, 99);
    // Page 1 of the source has a band of 20 on disk and 99 in memory, so the result shows which of
    // the two was written.
    imagesave::SaveSource from;
    from.page = &edited;
    from.pageIndex = 1;
    from.pageCount = 3;
    from.path = source;
    from.sourceIsTiff = true;
    ASSERT_TRUE(
        imagesave::AppendToTiff(destination, from, { TiffCompression::Group4, imaging::FillOrder::MsbFirst, false }));
    ASSERT_EQ(imaging::TiffGetPageCount(destination), 8);
    // Five pages of the destination come first, then the source's three: 10, the edited 99 in
    // place of 20, and 30.
    const int bands[] = { 10, 20, 30, 40, 50, 10, 99, 30 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(BandOf(imaging::TiffLoadPage(destination, i)), bands[i]) << i;
    // Current page only adds one.
    ASSERT_TRUE(
        imagesave::AppendToTiff(destination, from, { TiffCompression::None, imaging::FillOrder::MsbFirst, true }));
    EXPECT_EQ(imaging::TiffGetPageCount(destination), 9);
    // Compression belongs to each page: the new one is stored plain while the first stays Group 4.
    EXPECT_EQ(imagesave::GetTiffPageCompression(destination, 8), TiffCompression::None);
    EXPECT_EQ(imagesave::GetTiffPageCompression(destination, 0), TiffCompression::Group4);
}

TEST(ImageSaving, SavingTheOwnDcxReplacesItsPage)
{
    const std::string path = TempPath("own.dcx");
    // An empty container has to exist before pages can be appended to it.
    ASSERT_TRUE(imaging::CreateDcx(path));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(imaging::AppendDcxPage(path, FaxPage(196, 10 * (i + 1))));
    const PageImage changed = FaxPage(196, 66);
    imagesave::SaveSource source;
    source.page = &changed;
    source.pageIndex = 1;
    source.pageCount = 3;
    source.path = path;
    // The target is the source's own path, so page 1 is replaced inside the container instead of
    // the file shrinking to one page.
    const auto outcome = imagesave::SavePage(path, 2, source, {}, 75);
    ASSERT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.pageCount, 3);
    EXPECT_EQ(imaging::GetDcxPageCount(path), 3);
    EXPECT_EQ(BandOf(imaging::LoadDcxPage(path, 1)), 66);
    // The page behind the replaced one is checked too, because a new page of another size can move
    // what follows it.
    EXPECT_EQ(BandOf(imaging::LoadDcxPage(path, 2)), 30);
}

TEST(ImageSaving, AFailedWriteLeavesTheOldFileAsItWas)
{
    // The page must be big enough for every listed type to outgrow the 4096-byte limit; a smaller
    // one might be saved successfully.
    const PageImage page = MakeColourPage(1200, 1200);
    for (int type : { 1, 2, 3, 4, 5, 7, 10 }) {
        SCOPED_TRACE(type);
        const std::string path = TempPath("full" + imagesave::GetFormatExtension(type));
        ASSERT_TRUE(files::ReplaceFileContents(path, "old contents"));
        // Without compression the TIFF cannot shrink below the limit.
        imagesave::TiffChoice tiff { TiffCompression::None, imaging::FillOrder::MsbFirst, true };
        // Declared outside the inner block, so the limit ends with that block while the outcome
        // can still be checked.
        imagesave::SaveOutcome outcome;
        {
            const FileSizeLimit fullDisk(4096);
            outcome = SaveAs(path, type, page, tiff);
        }
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.message.empty());
        EXPECT_EQ(FileText(path), "old contents");
    }
}

TEST(ImageSaving, AReadOnlyFolderKeepsTheOldFile)
{
    const std::string folder = TempPath("readonly");
    std::filesystem::create_directories(folder);
    const PageImage page = FaxPage(196, 20);
    for (int type : { 2, 5, 9, 10 }) {
        SCOPED_TRACE(type);
        const std::string path = folder + "/kept" + imagesave::GetFormatExtension(type);
        ASSERT_TRUE(files::ReplaceFileContents(path, "old contents"));
        ::chmod(folder.c_str(), 0555);
        // Root may write to a folder whatever its mode bits say, so that privilege is dropped
        // before saving. This happens in a child so that the test process keeps its own rights,
        // and the result comes back as a number.
        const int saved = InChild([&] {
            DropFileModeOverride();
            return SaveAs(path, type, page).saved ? 1 : 0;
        });
        ::chmod(folder.c_str(), 0755);
        // The folder is writable again by now, which the next type needs in order to create its
        // old file.
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(FileText(path), "old contents");
    }
    // Four types leave four files, so no temporary file stayed behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4);
}

TEST(ImageSaving, NamesAndCodes)
{
    EXPECT_EQ(imagesave::GetFormatExtension(1), ".bmp");
    EXPECT_EQ(imagesave::GetFormatExtension(7), ".clp");
    EXPECT_EQ(imagesave::GetFormatExtension(12), ".tif");
    // Valid codes run from 1 to 12; those on either side get a placeholder extension.
    EXPECT_EQ(imagesave::GetFormatExtension(0), ".???");
    EXPECT_EQ(imagesave::GetFormatExtension(13), ".???");
    EXPECT_EQ(imagesave::WithSaveExtension("/tmp/pages", 5), "/tmp/pages.tif");
    // Only a dot in the last path part counts as an extension; the one in the folder name is
    // ignored.
    EXPECT_EQ(imagesave::WithSaveExtension("/tmp/a.b/pages", 9), "/tmp/a.b/pages.jpg");
    // An extension already present is kept, even where it does not fit the type.
    EXPECT_EQ(imagesave::WithSaveExtension("/tmp/pages.png", 5), "/tmp/pages.png");
    // The numbers are the values of the TIFF compression tag. Both JPEG variants, 6 and 7, map to
    // one entry, and an unknown value counts as uncompressed.
    const std::pair<int, TiffCompression> tags[]
        = { { 1, TiffCompression::None }, { 2, TiffCompression::CcittRle }, { 3, TiffCompression::Group3TwoD },
              { 4, TiffCompression::Group4 }, { 5, TiffCompression::Lzw }, { 6, TiffCompression::Jpeg },
              { 7, TiffCompression::Jpeg }, { 32773, TiffCompression::PackBits }, { 99, TiffCompression::None } };
    for (const auto& [tag, compression] : tags)
        EXPECT_EQ(imagesave::CompressionOfTag(tag), compression) << tag;
    EXPECT_EQ(imagesave::GetTiffPageCompression("/nonexistent.tif", 0), TiffCompression::None);

    // The number follows the base name, then ~1 or ~2 marks the half. A name without an extension
    // gets .tif.
    const auto cut = pageedits::CutFileNames("/fax/a.tif", 1000);
    EXPECT_EQ(cut.first, "/fax/a1000~1.tif");
    EXPECT_EQ(cut.second, "/fax/a1000~2.tif");
    EXPECT_EQ(pageedits::CutFileNames("/fax.d/scan", 5).first, "/fax.d/scan5~1.tif");
}

TEST(ImageSaving, ConvertToKeepsThePhysicalSize)
{
    // 2550 by 3300 pixels at 300 dpi is 8.5 by 11 inches.
    PageImage scan = MakeColourPage(2550, 3300);
    scan.SetDpi(300, 300);
    ASSERT_TRUE(pageedits::CanConvertTo(scan, imaging::FaxForm::Standard));
    const PageImage standard = imaging::ToFaxPage(scan, imaging::FaxForm::Standard);
    EXPECT_EQ(standard.Width(), 1728);
    EXPECT_EQ(standard.BitsPerPixel(), 1);
    // 8031 and 3858 pixels per metre are 204 and 98 dpi.
    EXPECT_EQ(standard.XPixelsPerMeter(), 8031);
    EXPECT_EQ(standard.YPixelsPerMeter(), 3858);
    // 11 inches at 98 dpi, as on the page (to the row), not the 2236 rows of a relabelled page.
    EXPECT_NEAR(standard.Height(), 1074, 2);
    // A page already in the Standard form cannot be converted to it again, but Fine is still open.
    EXPECT_FALSE(pageedits::CanConvertTo(standard, imaging::FaxForm::Standard));
    EXPECT_TRUE(pageedits::CanConvertTo(standard, imaging::FaxForm::Fine));
    // Fine has twice the rows per inch, so the height doubles, and so does the rounding allowance.
    EXPECT_NEAR(imaging::ToFaxPage(standard, imaging::FaxForm::Fine).Height(), 2148, 4);
}

TEST(DialogChecks, TextsOfTheToolDialogs)
{
    using dialogchecks::Checked;
    struct Case {
        Checked (*check)(const std::string&);
        const char* text;
        bool ok;
        int value;
        const char* message;
    };
    // These lambdas capture nothing, so they convert to the plain function pointer in Case while
    // fixing the direction argument.
    const auto horizontal = [](const std::string& t) { return dialogchecks::CheckScaleSize(t, true); };
    const auto vertical = [](const std::string& t) { return dialogchecks::CheckScaleSize(t, false); };
    // Empty text, text that is no integer and a number out of range each have their own message.
    // The limits themselves are accepted, as -128 and 100 show.
    const Case cases[] = {
        { dialogchecks::CheckDegrees, "-45", true, -45, "" },
        { dialogchecks::CheckDegrees, "4-5", false, 0, "The degree edit box must be contain valid integer value." },
        { dialogchecks::CheckDegrees, "", false, 0, "The degree edit box is empty." },
        { dialogchecks::CheckDegrees, "1.5", false, 0, "The degree edit box must be contain integer value." },
        { horizontal, "0", false, 0, "The horizontal resolution edit box must be contain positive integer value." },
        { horizontal, "", false, 0, "The horizontal resolution edit box is empty." },
        { vertical, "-3", false, 0, "The vertical resolution edit box must be contain positive integer value." },
        { vertical, "2200", true, 2200, "" },
        { dialogchecks::CheckIntensity, "129", false, 0,
            "The intensity edit box must be contain valid integer value between -128 and 128." },
        { dialogchecks::CheckIntensity, "-128", true, -128, "" },
        { dialogchecks::CheckIntensity, "--1", false, 0,
            "The intensity edit box must be contain valid integer value." },
        { dialogchecks::CheckCleanPercent, "59", false, 0,
            "The value of the percent must be integer between 60 and 100." },
        { dialogchecks::CheckCleanPercent, "100", true, 100, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Checked checked = c.check(c.text);
        EXPECT_EQ(checked.ok, c.ok);
        // The texts are compared character by character, so any rewording in the dialogs has to be
        // made here as well.
        EXPECT_STREQ(checked.message, c.message);
        // The value means something only after a successful check, so the 0 in the failing rows is
        // never compared.
        if (c.ok) {
            EXPECT_EQ(checked.value, c.value);
        }
    }
}
