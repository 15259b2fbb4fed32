/*
 * Saves a page of each depth in every listed format, loads it back and compares it with the
 * source. A table describes what each format can hold and how much it may change, and one loop
 * applies the matching checks to each row. Where GraphicsMagick can read the format, its gm tool
 * also examines the file, so an error that our writer and reader share still shows up. A separate
 * test covers metafiles, whose fine detail does not survive drawing.
 */
#include "TestPages.h"

#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/CalsFormat.h"
#include "outside/imaging/ClipboardFile.h"
#include "outside/imaging/ImageFile.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/PcxFormat.h"
#include "outside/imaging/PngFormat.h"
#include "outside/imaging/TgaFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/imaging/WmfFormat.h"

#include <gtest/gtest.h>

#include <functional>

using namespace imaging;

namespace {

// One row of the table. The four-element arrays are indexed by DepthSlot, so their order must stay
// 1, 4, 8, 24 bits.
struct Format {
    const char* name;
    const char* extension;
    ImageFileFormat detected;
    std::function<bool(const std::string&, const PageImage&)> save;
    // Which depths the format holds as they are, and which it holds at all.
    bool keepsDepth[4]; // 1, 4, 8, 24
    // False means that save must fail and set an error. The tolerance of such a depth is then not
    // used.
    bool holds[4];
    int tolerance[4]; // largest channel difference accepted; -1: converted, size compared only
    // When true, both axes must come back exactly, in pixels per metre.
    bool keepsResolution;
    bool gmReads; // gm identify checks the file
};

// Any depth other than 1, 4 or 8 falls into the last slot, so a new depth needs its own slot here
// and in every array of the table.
int DepthSlot(int bpp)
{
    return bpp == 1 ? 0 : bpp == 4 ? 1 : bpp == 8 ? 2 : 3;
}

std::vector<Format> Formats()
{
    // Builds a save function for one compression. The inner lambda captures c by value because it
    // outlives this call inside the std::function.
    auto tiff = [](TiffCompression c) {
        return [c](const std::string& p, const PageImage& page) {
            return TiffWritePage(p, page, c, FillOrder::MsbFirst, 0);
        };
    };
    // Read a row by column. JPEG takes all four depths but keeps only 8 and 24 bits: there a
    // channel may be off by 12, while the 1- and 4-bit pages are compared by size alone. TGA
    // stores 1- and 4-bit pages at another depth, yet their colours must match exactly.
    return {
        { "BMP", "bmp", ImageFileFormat::Bmp, SaveBmp, { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, true, true },
        { "PCX", "pcx", ImageFileFormat::Pcx, SavePcx, { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, true, true },
        { "TGA", "tga", ImageFileFormat::Tga, [](auto& p, auto& g) { return SaveTga(p, g, false); }, { 0, 0, 1, 1 },
            { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, false, true },
        { "TGA RLE", "tga", ImageFileFormat::Tga, [](auto& p, auto& g) { return SaveTga(p, g, true); }, { 0, 0, 1, 1 },
            { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, false, true },
        { "PNG", "png", ImageFileFormat::Png, SavePng, { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, true, true },
        { "JPEG", "jpg", ImageFileFormat::Jpeg, [](auto& p, auto& g) { return SaveJpeg(p, g, 95); }, { 0, 0, 1, 1 },
            { 1, 1, 1, 1 }, { -1, -1, 12, 12 }, true, true },
        { "CLP", "clp", ImageFileFormat::Clipboard, SaveClipboardFile, { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 },
            true, false },
        { "WMF", "wmf", ImageFileFormat::Wmf, SaveMetafile, { 0, 0, 0, 1 }, { 1, 1, 1, 1 }, { -1, -1, -1, -1 }, false,
            true },
        { "CALS", "cal", ImageFileFormat::Cals, SaveCals, { 1, 0, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 0 }, false,
            false },
        { "TIFF none", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::None), { 1, 1, 1, 1 }, { 1, 1, 1, 1 },
            { 0, 0, 0, 0 }, true, true },
        { "TIFF PackBits", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::PackBits), { 1, 1, 1, 1 },
            { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, true, true },
        { "TIFF LZW", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::Lzw), { 1, 1, 1, 1 }, { 1, 1, 1, 1 },
            { 0, 0, 0, 0 }, true, true },
        { "TIFF LZW predictor", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::LzwPredictor), { 1, 1, 1, 1 },
            { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, true, true },
        { "TIFF CCITT RLE", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::CcittRle), { 1, 0, 0, 0 },
            { 1, 0, 0, 0 }, { 0, 0, 0, 0 }, true, true },
        { "TIFF G3", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::Group3), { 1, 0, 0, 0 }, { 1, 0, 0, 0 },
            { 0, 0, 0, 0 }, true, true },
        { "TIFF G3 2-D", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::Group3TwoD), { 1, 0, 0, 0 },
            { 1, 0, 0, 0 }, { 0, 0, 0, 0 }, true, true },
        { "TIFF G4", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::Group4), { 1, 0, 0, 0 }, { 1, 0, 0, 0 },
            { 0, 0, 0, 0 }, true, true },
        { "TIFF JPEG", "tif", ImageFileFormat::Tiff, tiff(TiffCompression::Jpeg), { 0, 0, 1, 1 }, { 0, 0, 1, 1 },
            { 0, 0, 12, 24 }, true, true },
    };
}

} // namespace

TEST(RoundTrip, EveryFormatAndDepthItCanHold)
{
    PageImage pages[4] = { MakeBilevelPage(), MakePalette4Page(), MakeGreyPage(), MakeColourPage() };
    for (const Format& f : Formats()) {
        for (const PageImage& page : pages) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(page.BitsPerPixel()) + " bit");
            const int slot = DepthSlot(page.BitsPerPixel());
            const std::string path = TempPath(std::string("page.") + f.extension);
            const bool saved = f.save(path, page);
            // Refusal is part of the contract: a 4-bit page given to a fax compression must not be
            // converted silently. Nothing was saved, so the remaining checks are skipped.
            if (!f.holds[slot]) {
                EXPECT_FALSE(saved) << "a format that cannot hold the depth must refuse it";
                EXPECT_NE(GetLastError(), 0);
                continue;
            }
            ASSERT_TRUE(saved) << GetErrorText();
            EXPECT_EQ(GetFileFormat(path), f.detected);
            EXPECT_EQ(GetImagePageCount(path), 1);
            PageImage back = LoadImagePage(path, 0);
            ASSERT_FALSE(back.IsNull()) << GetErrorText();
            if (f.keepsDepth[slot]) {
                EXPECT_EQ(back.BitsPerPixel(), page.BitsPerPixel());
            }
            // The tolerance picks the comparison: 0 asks for equal colours, a positive value
            // limits the largest channel difference, and -1 leaves only the size.
            if (f.tolerance[slot] == 0) {
                EXPECT_TRUE(SameColours(back, page));
            } else if (f.tolerance[slot] > 0) {
                EXPECT_LE(MaxColourDifference(back, page), f.tolerance[slot]);
            } else {
                EXPECT_EQ(back.Width(), page.Width());
                EXPECT_EQ(back.Height(), page.Height());
            }
            if (f.keepsResolution) {
                EXPECT_EQ(back.XPixelsPerMeter(), page.XPixelsPerMeter());
                EXPECT_EQ(back.YPixelsPerMeter(), page.YPixelsPerMeter());
            }
            if (f.gmReads) {
                // A metafile is drawn at a chosen density, so gm gets the resolution of the page.
                // At another density it would report a different pixel size.
                const std::string density
                    = f.detected == ImageFileFormat::Wmf ? "-density " + std::to_string(page.XDpi()) : "";
                // Error output is merged into the result, so a warning from gm breaks the
                // comparison and its text appears in the failure message. A 64 x 48 page must give
                // exactly "64 48" and a line end.
                const std::string size = RunCommand("gm identify " + density + " -format '%w %h' '" + path + "' 2>&1");
                EXPECT_EQ(size, std::to_string(page.Width()) + " " + std::to_string(page.Height()) + "\n");
                // GraphicsMagick decodes the pixels we wrote (lossless formats).
                if (f.tolerance[slot] == 0) {
                    EXPECT_TRUE(SameColours(GmDecode(path, page.Width(), page.Height()), page));
                }
            }
        }
    }
}

// The metafile reader draws through GraphicsMagick, which filters bitmaps as it draws them:
// fine patterns blur, so large areas are what must come back.
TEST(RoundTrip, MetafileKeepsLargeAreas)
{
    // The left half is mostly red and the right half mostly blue, with the border at column 32.
    PageImage page = PageImage::Create(64, 48, 24);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            page.SetPixelColor(x, y, x < 32 ? MakeRgb(200, 30, 30) : MakeRgb(20, 40, 220));
    page.SetDpi(150, 150);
    const std::string path = TempPath("blocks.wmf");
    ASSERT_TRUE(SaveMetafile(path, page));
    PageImage back = LoadMetafile(path);
    ASSERT_FALSE(back.IsNull()) << GetErrorText();
    // The size is asserted first because the probes below use fixed coordinates that must lie
    // inside the loaded page.
    ASSERT_EQ(back.Width(), 64);
    ASSERT_EQ(back.Height(), 48);
    // The probes stay at least 15 columns away from the border, where filtering mixes the colours.
    // Two lie in the red half and one in the blue half.
    for (const auto& [x, y] : { std::pair { 10, 10 }, std::pair { 50, 30 }, std::pair { 16, 40 } }) {
        SCOPED_TRACE(x);
        const Rgb got = back.PixelColor(x, y), want = page.PixelColor(x, y);
        // The halves differ by 180 in red and 190 in blue, so a tolerance of 8 still catches
        // swapped halves or swapped channels.
        EXPECT_LE(std::abs(RedOf(got) - RedOf(want)), 8);
        EXPECT_LE(std::abs(BlueOf(got) - BlueOf(want)), 8);
    }
}
