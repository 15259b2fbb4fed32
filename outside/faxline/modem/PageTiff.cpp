/*
 * Turns the pages into a multi-page Group 4 TIFF, one directory per page: convert to one bit, set
 * the tags, write the rows, close the directory. After the first failed write no more rows or
 * directories are written, but the file is still closed and stays on disk.
 */
#include "outside/faxline/modem/PageTiff.h"

#include <QImage>
#include <cmath>
#include <tiffio.h>
#include <vector>

namespace {

// Dots per metre to the fax's dots per inch (204, 98, 196, 200 ...).
float Dpi(int dotsPerMetre)
{
    // Rounding recovers the whole number: 8031 dots per metre times 0.0254 is 203.99, stored as
    // 204.
    return static_cast<float>(std::lround(dotsPerMetre * 0.0254));
}

} // namespace

bool WriteFaxTiff(const std::string& path, const std::vector<QImage>& pages)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    bool ok = true;
    int pageNumber = 0;
    for (const QImage& source : pages) {
        // A page in the fax's form: 1-bit, 0 = white, one byte row after another.
        QImage page = source.convertToFormat(QImage::Format_Mono);
        // With black at index 0, a black pixel is a 0 bit, which MINISWHITE would show as white;
        // inverting makes it 1.
        if (page.colorCount() == 2 && qGray(page.color(0)) < qGray(page.color(1)))
            page.invertPixels(); // index 0 must be white
        const int width = page.width();
        const int height = page.height();
        // TIFFWriteDirectory leaves a fresh directory behind, so every tag is set again for each
        // page, before its first row.
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, Dpi(page.dotsPerMeterX()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, Dpi(page.dotsPerMeterY()));
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, pageNumber, static_cast<int>(pages.size()));
        // QImage keeps the leftmost pixel in the high bit, as TIFF does.
        for (int y = 0; y < height && ok; ++y) {
            // TIFFWriteScanline takes a writable buffer, so it gets a copy of the row. Only the
            // used bytes are copied, without QImage's padding: 1728 pixels take 216 bytes, 1730
            // take 217.
            std::vector<unsigned char> row(page.constScanLine(y), page.constScanLine(y) + (width + 7) / 8);
            ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(tif) == 1;
        ++pageNumber;
    }
    TIFFClose(tif);
    return ok && !pages.empty();
}
