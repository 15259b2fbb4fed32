/*
 * Writes a one-bit TIFF page by page through libtiff, asking an optional painter for the content
 * of each row. The first failed row or page ends the loops and turns the result false.
 */
#include "tests/support/BilevelTiff.h"

#include <algorithm>
#include <tiffio.h>

bool WriteBilevelTiff(const std::string& path, const BilevelTiffLayout& layout, const BilevelRowPainter& paint)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    // Rows are padded to whole bytes: 1728 dots need 216 bytes, 1700 dots need 213.
    std::vector<unsigned char> row((static_cast<size_t>(layout.width) + 7) / 8);
    bool written = true;
    for (int p = 0; p < layout.pages && written; ++p) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(layout.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(layout.height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        // The whole page is a single strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(layout.height));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, layout.xDpi);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, layout.yDpi);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Page numbers count from 0, next to the total.
        if (layout.pages > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tif, TIFFTAG_PAGENUMBER, p, layout.pages);
        }
        for (int y = 0; y < layout.height && written; ++y) {
            // The buffer is reused, so the previous row must be wiped before painting.
            std::fill(row.begin(), row.end(), 0);
            if (paint)
                paint(p, y, row);
            written = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
        }
        // Finishes this page and starts an empty directory, which is why all tags are set again on
        // each pass.
        written = written && TIFFWriteDirectory(tif) == 1;
    }
    // Reached after a failure too, so the handle is always released.
    TIFFClose(tif);
    return written;
}
