/*
 * Sends one colour page through a table of gm convert settings and checks the layer's reader on
 * each file that results. The page is saved once as PNG, and each row of the table gives the
 * coder, the options, the format to be detected and the colour difference allowed. For each row
 * the file is written, its format detected and its first page loaded, then gm decodes the same
 * file for comparison. The reference comes from the written file and not from the source page, so
 * colours lost to a palette or to JPEG do not count as errors.
 */
#include "TestPages.h"

#include "outside/imaging/ImageFile.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/PngFormat.h"

#include <gtest/gtest.h>

using namespace imaging;

// Files written by GraphicsMagick in every format and colour type are read by the layer with the
// same pixels GraphicsMagick itself decodes from them.
TEST(ForeignFiles, FilesWrittenByGraphicsMagickAreRead)
{
    // The odd size reaches the edges of the codings. At one bit per pixel 41 dots end inside a
    // sixth byte, at 24 bits a row is 123 bytes and needs padding to 124 in a bitmap, and 16 x 16
    // tiles are cut off at the right and at the bottom.
    const std::string source = TempPath("source.png");
    ASSERT_TRUE(SavePng(source, MakeColourPage(41, 27)));
    const struct {
        const char* output; // gm's coder prefix and extension
        const char* options;
        ImageFileFormat format;
        // Lossless files must match exactly. JPEG data gets 2, since two decoders may round the
        // same coefficients differently.
        int tolerance;
    } cases[] = {
        { "BMP:x.bmp", "", ImageFileFormat::Bmp, 0 },
        { "BMP2:x.bmp", "", ImageFileFormat::Bmp, 0 },
        { "BMP3:x.bmp", "", ImageFileFormat::Bmp, 0 },
        { "BMP:x.bmp", "-type Palette", ImageFileFormat::Bmp, 0 },
        { "BMP3:x.bmp", "-type Grayscale", ImageFileFormat::Bmp, 0 },
        { "BMP:x.bmp", "-monochrome", ImageFileFormat::Bmp, 0 },
        { "BMP3:x.bmp", "-colors 16", ImageFileFormat::Bmp, 0 },
        { "BMP3:x.bmp", "-colors 200 -compress RLE", ImageFileFormat::Bmp, 0 },
        { "PCX:x.pcx", "", ImageFileFormat::Pcx, 0 },
        { "PCX:x.pcx", "-type Palette", ImageFileFormat::Pcx, 0 },
        { "PCX:x.pcx", "-monochrome", ImageFileFormat::Pcx, 0 },
        { "DCX:x.dcx", "", ImageFileFormat::Dcx, 0 },
        { "TGA:x.tga", "", ImageFileFormat::Tga, 0 },
        { "TGA:x.tga", "-compress RLE", ImageFileFormat::Tga, 0 },
        { "TGA:x.tga", "-type Palette", ImageFileFormat::Tga, 0 },
        { "TGA:x.tga", "-type Grayscale", ImageFileFormat::Tga, 0 },
        { "PNG:x.png", "-type Palette", ImageFileFormat::Png, 0 },
        { "PNG:x.png", "-type Grayscale", ImageFileFormat::Png, 0 },
        { "PNG:x.png", "-monochrome", ImageFileFormat::Png, 0 },
        { "PNG:x.png", "-depth 16", ImageFileFormat::Png, 0 },
        { "JPEG:x.jpg", "-quality 90", ImageFileFormat::Jpeg, 2 },
        { "JPEG:x.jpg", "-type Grayscale", ImageFileFormat::Jpeg, 2 },
        { "TIFF:x.tif", "-compress None", ImageFileFormat::Tiff, 0 },
        { "TIFF:x.tif", "-compress LZW", ImageFileFormat::Tiff, 0 },
        { "TIFF:x.tif", "-compress RLE", ImageFileFormat::Tiff, 0 },
        { "TIFF:x.tif", "-type Palette -compress LZW", ImageFileFormat::Tiff, 1 }, // 16-bit colour map rounding
        { "TIFF:x.tif", "-type Grayscale -compress Zip", ImageFileFormat::Tiff, 0 },
        { "TIFF:x.tif", "-monochrome -compress Fax", ImageFileFormat::Tiff, 0 },
        { "TIFF:x.tif", "-monochrome -compress Group4", ImageFileFormat::Tiff, 0 },
        { "TIFF:x.tif", "-compress JPEG", ImageFileFormat::Tiff, 2 },
        { "TIFF:x.tif", "-define tiff:tile-geometry=16x16", ImageFileFormat::Tiff, 0 },
        { "TIFF:x.tif", "-interlace Plane", ImageFileFormat::Tiff, 0 },
        { "CALS:x.cal", "-monochrome", ImageFileFormat::Cals, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " " + c.options);
        // "BMP3:x.bmp" is split at the colon into the coder BMP3 and the file x.bmp. The coder
        // goes back in front of the full path in the command, because the extension alone could
        // not tell BMP2 from BMP3.
        const std::string target = c.output;
        const std::string coder = target.substr(0, target.find(':'));
        const std::string path = TempPath(target.substr(target.find(':') + 1));
        RunCommand("gm convert '" + source + "' " + c.options + " " + coder + ":'" + path + "' 2>&1");
        ASSERT_EQ(GetFileFormat(path), c.format);
        PageImage page = LoadImagePage(path, 0);
        ASSERT_FALSE(page.IsNull()) << GetErrorText();
        // The size is settled before the pixels are compared, as the reference is decoded for 41 x
        // 27.
        ASSERT_EQ(page.Width(), 41);
        ASSERT_EQ(page.Height(), 27);
        const PageImage reference = GmDecode(path, 41, 27);
        ASSERT_FALSE(reference.IsNull());
        EXPECT_LE(MaxColourDifference(page, reference), c.tolerance);
    }
}
