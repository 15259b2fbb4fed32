/*
 * Writes a rendered page to disk as a one-page fax TIFF or as a JPEG, and reads a TIFF back as a
 * QImage. Both writers check the page depth first, build the file under a PendingFile's temporary
 * name and call Replace only once the library has finished and its file is closed, so a failed
 * write never gets that far. libtiff reports failure through return values, libjpeg through a
 * longjmp back into WriteJpeg. Callers get false or a null image, plus a text if they passed an
 * error pointer.
 */
#include "outside/coverpage/CpPageFiles.h"

#include <QFile>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <setjmp.h>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

#include "outside/coverpage/CpRender.h"
#include "outside/coverpage/CpTemplate.h"
#include "outside/platform/SafeFile.h"

namespace coverpage {
namespace {

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A temporary file beside the target, put in its place when complete.
std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// libtiff keeps its handlers process-wide, so once installed this one also silences messages for
// other libtiff users in the process. Failures still show in the return values.
void QuietTiffHandler(const char*, const char*, va_list) { }

// Mirrors each byte in place, bit i moving to bit 7 - i: 0x01 becomes 0x80 and 0xD0 becomes 0x0B.
// The order of the bytes does not change.
void ReverseBits(std::vector<std::uint8_t>& row)
{
    for (std::uint8_t& b : row) {
        std::uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            r = std::uint8_t(r | (((b >> i) & 1) << (7 - i)));
        b = r;
    }
}

// base must stay the first member: libjpeg only knows the jpeg_error_mgr pointer, and
// JpegErrorExit casts it back to this struct to reach jump.
struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg expects error_exit not to return. The jump buffer must have been filled by setjmp, in a
// function that is still running, before a libjpeg call can fail.
void JpegErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// sRGB (D65) to CIELAB (D50 as T.42 asks), scaled to T.42's default ranges:
// L 0..100, a -85..85, b -75..125 onto 0..255.
void RgbToLab(int r, int g, int b, std::uint8_t out[3])
{
    // Built once, on the first call, so that std::pow runs 256 times in all and not three times
    // for each pixel.
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table {};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            table[size_t(v)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    const double R = linear[size_t(r)], G = linear[size_t(g)], B = linear[size_t(b)];
    // Bradford-adapted sRGB to XYZ (D50).
    const double X = 0.4360747 * R + 0.3850649 * G + 0.1430804 * B;
    // Each matrix row sums to the D50 white point, so 255, 255, 255 gives Y = 1 and, after the
    // divisions below, fx = fy = fz = 1: L 100, a 0, b 0.
    const double Y = 0.2225045 * R + 0.7168786 * G + 0.0606169 * B;
    const double Z = 0.0139322 * R + 0.0971045 * G + 0.7141733 * B;
    // Below 216/24389 a straight line replaces the cube root. For black it gives 16/116, which
    // makes L exactly 0.
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(X / 0.96422), fy = f(Y), fz = f(Z / 0.82521);
    const double L = 116.0 * fy - 16.0, A = 500.0 * (fx - fy), Bv = 200.0 * (fy - fz);
    // Clamped because saturated colours can leave the ranges: pure blue has a b below -75 and is
    // stored as 0. The b range is not centred on zero, so a neutral grey gives 75 * 255 / 200 =
    // 95.6, stored as 96.
    auto scale = [](double v, double lo, double hi) {
        return std::uint8_t(std::clamp(std::lround((v - lo) * 255.0 / (hi - lo)), 0L, 255L));
    };
    out[0] = scale(L, 0, 100);
    out[1] = scale(A, -85, 85);
    out[2] = scale(Bv, -75, 125);
}

} // namespace

bool WriteFaxTiff(const QString& path, const imaging::PageImage& page, int format, QString* error)
{
    if (page.IsNull() || page.BitsPerPixel() != 1) {
        SetError(error, QStringLiteral("not a 1-bit page"));
        return false;
    }
    files::PendingFile temp(LocalPath(path));
    if (!temp.IsOpen()) {
        SetError(error, QStringLiteral("cannot create a file beside %1").arg(path));
        return false;
    }
    TIFFSetErrorHandler(QuietTiffHandler);
    TIFFSetWarningHandler(QuietTiffHandler);
    TIFF* tif = TIFFOpen(temp.TemporaryPath().c_str(), "w");
    if (!tif) {
        SetError(error, QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    const bool reversed = format == kFormatGammaLink;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(page.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(page.Height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, reversed ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole page is one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(page.Height()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(page.XDpi()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(page.YDpi()));
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, 0, 1);
    if (format == kFormatFaxTiff) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        // No 2-D flag is set, so the T.4 coding stays one-dimensional; the fill bits make each
        // end-of-line code finish on a byte boundary.
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, std::uint32_t(GROUP3OPT_FILLBITS));
    }
    // Our pages keep black as 0; the fax file keeps black as 1.
    const std::size_t bytes = std::size_t(page.Width() + 7) / 8;
    std::vector<std::uint8_t> row(bytes);
    bool ok = true;
    for (int y = 0; ok && y < page.Height(); ++y) {
        const std::uint8_t* in = page.Row(y);
        for (std::size_t i = 0; i < bytes; ++i)
            row[i] = std::uint8_t(~in[i]);
        // Clears the padding after the last pixel, which the inversion may have set. A width of
        // 1701 leaves 5 pixels in the last byte and the mask is 0xF8; 1728 divides by 8 and needs
        // none.
        if (page.Width() % 8)
            row[bytes - 1] &= std::uint8_t(0xFF << (8 - page.Width() % 8));
        if (reversed)
            ReverseBits(row);
        ok = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) >= 0;
    }
    // TIFFClose returns nothing, so the directory is written explicitly to learn whether that
    // failed. The file is closed on failure too.
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    if (!ok || !temp.Replace()) {
        SetError(error, QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

bool WriteJpeg(const QString& path, const imaging::PageImage& page, bool lab, int quality, QString* error)
{
    if (page.IsNull() || page.BitsPerPixel() != 24) {
        SetError(error, QStringLiteral("not a 24-bit page"));
        return false;
    }
    files::PendingFile temp(LocalPath(path));
    // The stream gets a duplicate descriptor, so that fclose below does not close the one temp
    // still owns.
    const int fd = temp.IsOpen() ? ::dup(temp.Descriptor()) : -1;
    FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        SetError(error, QStringLiteral("cannot create a file beside %1").arg(path));
        return false;
    }
    jpeg_compress_struct cinfo;
    JpegErrorManager jerr;
    cinfo.err = jpeg_std_error(&jerr.base);
    jerr.base.error_exit = JpegErrorExit;
    // Allocated before setjmp: a longjmp must not skip the destructor of an object created after
    // it.
    std::vector<std::uint8_t> row(std::size_t(page.Width()) * 3);
    // Set before jpeg_create_compress so that errors during setup also land here. Each libjpeg
    // error below resumes at this point with a nonzero result.
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(file);
        SetError(error, QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(page.Width());
    cinfo.image_height = JDIMENSION(page.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (lab) {
        // The samples are already L*a*b*: no colour transform, no JFIF marker.
        cinfo.in_color_space = JCS_YCbCr;
        // This call turns write_JFIF_header back on, so the flag has to be cleared after it. With
        // equal input and file colour spaces libjpeg passes the samples through unconverted.
        jpeg_set_colorspace(&cinfo, JCS_YCbCr);
        cinfo.write_JFIF_header = FALSE;
    } else {
        // Unit 1 means dots per inch. The density is set after jpeg_set_defaults, which would
        // reset it.
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(page.XDpi());
        cinfo.Y_density = UINT16(page.YDpi());
    }
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (lab) {
        const int dpi = page.XDpi();
        const JOCTET marker[] = { 'G', '3', 'F', 'A', 'X', 0, 0x07, 0xCA, JOCTET(dpi >> 8), JOCTET(dpi & 0xFF) };
        // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
        // The resolution goes in high byte first: 200 is stored as 0x00, 0xC8.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, marker, sizeof marker);
    }
    for (int y = 0; y < page.Height(); ++y) {
        const std::uint8_t* in = page.Row(y);
        if (lab)
            for (int x = 0; x < page.Width(); ++x)
                RgbToLab(in[3 * x], in[3 * x + 1], in[3 * x + 2], &row[std::size_t(3 * x)]);
        else
            std::copy(in, in + row.size(), row.begin());
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // fclose flushes the last buffered bytes, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    if (!closed || !temp.Replace()) {
        SetError(error, QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

QImage ReadTiffPicture(const QString& path, QString* error)
{
    TIFFSetErrorHandler(QuietTiffHandler);
    TIFFSetWarningHandler(QuietTiffHandler);
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif) {
        SetError(error, QStringLiteral("not a TIFF file"));
        return {};
    }
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    QImage image;
    // A missing size tag leaves w or h at 0 and is refused here too. The check comes before the
    // allocation and keeps the casts to int in range.
    if (w == 0 || h == 0 || w > std::uint32_t(kMaxPictureSide) || h > std::uint32_t(kMaxPictureSide)) {
        SetError(error, QStringLiteral("the picture is too large"));
    } else {
        // libtiff hands back R, G, B, A bytes per pixel; rows of 4-byte pixels have no padding.
        image = QImage(int(w), int(h), QImage::Format_RGBA8888);
        // libtiff's default origin is the bottom left; asking for the top left matches QImage's
        // row order. The final 0 lets decoding go on after a read error, so a damaged file may
        // still give a partial picture.
        if (image.isNull()
            || !TIFFReadRGBAImageOriented(
                tif, w, h, reinterpret_cast<std::uint32_t*>(image.bits()), ORIENTATION_TOPLEFT, 0)) {
            SetError(error, QStringLiteral("the TIFF picture cannot be decoded"));
            image = QImage();
        } else {
            // RGB32 has no alpha channel, so transparency is dropped here.
            image = std::move(image).convertToFormat(QImage::Format_RGB32);
        }
    }
    TIFFClose(tif);
    return image;
}

} // namespace coverpage
