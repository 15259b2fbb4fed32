/*
 * Tells a file's format from its first bytes and passes the path to the loader for that format.
 * GetFileFormat reads the sample and DetectFileFormat runs the tests in a fixed order, from
 * signatures to the looser checks of content. LoadImagePage and GetImagePageCount both start with
 * that detection and then switch on its result. The detection also clears the thread's last error,
 * which LoadImagePage relies on when it decides what to report.
 */
#include "outside/imaging/ImageFile.h"

#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/CalsFormat.h"
#include "outside/imaging/ClipboardFile.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/PcxFormat.h"
#include "outside/imaging/PngFormat.h"
#include "outside/imaging/TgaFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/imaging/WmfFormat.h"

#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace imaging {
namespace {

constexpr std::size_t kSniffBytes = 64 * 1024;

bool StartsWith(const std::uint8_t* d, std::size_t n, std::string_view magic)
{
    return n >= magic.size() && std::memcmp(d, magic.data(), magic.size()) == 0;
}

// Looks for the "rtype:" record at the start of each 128-byte record of the header, so its place
// among the records doesn't matter.
bool LooksLikeCals(const std::uint8_t* d, std::size_t n)
{
    if (n < kCalsHeaderBytes)
        return false;
    for (std::size_t r = 0; r < kCalsHeaderBytes; r += 128)
        if (StartsWith(d + r, n - r, "rtype:"))
            return true;
    return false;
}

// Printable text, tabs, line ends and form feeds, in valid UTF-8 (a character cut at the end of
// the sample is allowed).
bool LooksLikeText(const std::uint8_t* d, std::size_t n)
{
    if (n == 0)
        return false;
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = d[i];
        if (c < 0x80) {
            // Other control characters mark the data as binary; a single zero byte is enough to
            // rule out text.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
                return false;
            if (c == 0x7F)
                return false;
            ++i;
            continue;
        }
        // The lead byte tells the length of the character: 0xC3 starts two bytes, 0xE2 three, 0xF0
        // four. A stray continuation byte such as 0x80 gives 0 and is refused.
        const std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // 0xC0 and 0xC1 could only begin overlong forms of ASCII characters, which UTF-8 forbids.
        if (len == 0 || c == 0xC0 || c == 0xC1)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            // Only a full sample may end inside a character, since the file can go on after it. In
            // a shorter sample, say 10 bytes ending in 0xC3, the character is simply incomplete.
            if (i + k >= n)
                return n == kSniffBytes;
            if ((d[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += len;
    }
    return true;
}

} // namespace

ImageFileFormat DetectFileFormat(const std::uint8_t* d, std::size_t n)
{
    if (StartsWith(d, n, "II*\0") || StartsWith(d, n, "MM\0*") || StartsWith(d, n, "II+\0")
        || StartsWith(d, n, "MM\0+"))
        return ImageFileFormat::Tiff;
    if (StartsWith(d, n, "\xB1\x68\xDE\x3A"))
        return ImageFileFormat::Dcx;
    // One signature byte proves little, so the version and encoding bytes must be plausible too,
    // and the whole 128-byte header must be there.
    if (n >= 128 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1)
        return ImageFileFormat::Pcx;
    // 26 bytes are the 14-byte file header and the smallest, 12-byte, bitmap header.
    if (StartsWith(d, n, "BM") && n >= 26)
        return ImageFileFormat::Bmp;
    if (StartsWith(d, n, "\xFF\xD8\xFF"))
        return ImageFileFormat::Jpeg;
    if (StartsWith(d, n, "\x89PNG\r\n\x1A\n"))
        return ImageFileFormat::Png;
    if (LooksLikeMetafile(d, n))
        return ImageFileFormat::Wmf;
    if (LooksLikeClipboardFile(d, n))
        return ImageFileFormat::Clipboard;
    // A CALS header is itself readable text, so this test has to come before the one for text.
    if (LooksLikeCals(d, n))
        return ImageFileFormat::Cals;
    if (LooksLikeText(d, n))
        return ImageFileFormat::Text;
    // TGA has no signature: only a plausible header counts, and only after everything else.
    if (LooksLikeTga(d, n))
        return ImageFileFormat::Tga;
    return ImageFileFormat::Unknown;
}

ImageFileFormat GetFileFormat(const std::string& path)
{
    ClearLastError();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetLastError(ImagingError::CannotOpen, "Cannot open the file " + path);
        return ImageFileFormat::Unknown;
    }
    std::vector<std::uint8_t> head(kSniffBytes);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // A file shorter than the sample leaves zeros at the end of the buffer; cutting them off keeps
    // them from being judged as content.
    head.resize(std::size_t(in.gcount()));
    return DetectFileFormat(head.data(), head.size());
}

PageImage LoadImagePage(const std::string& path, int pageIndex)
{
    const ImageFileFormat format = GetFileFormat(path);
    // The loaders for the other formats take no page index, so any index but 0 has to be turned
    // down before the switch.
    if (pageIndex != 0 && format != ImageFileFormat::Tiff && format != ImageFileFormat::Dcx) {
        SetLastError(ImagingError::PageNotFound, "The file has one page only");
        return {};
    }
    switch (format) {
    case ImageFileFormat::Tiff:
        return TiffLoadPage(path, pageIndex);
    case ImageFileFormat::Dcx:
        return LoadDcxPage(path, pageIndex);
    case ImageFileFormat::Pcx:
        return LoadPcx(path);
    case ImageFileFormat::Tga:
        return LoadTga(path);
    case ImageFileFormat::Bmp:
        return LoadBmp(path);
    case ImageFileFormat::Wmf:
        return LoadMetafile(path);
    case ImageFileFormat::Clipboard:
        return LoadClipboardFile(path);
    case ImageFileFormat::Cals:
        return LoadCals(path);
    case ImageFileFormat::Jpeg:
        return LoadJpeg(path);
    case ImageFileFormat::Png:
        return LoadPng(path);
    case ImageFileFormat::Text:
        SetLastError(ImagingError::Unsupported, "Text files are rendered, not loaded");
        return {};
    case ImageFileFormat::Unknown:
        break;
    }
    // When the file could not be opened, the error set by the detection says more than "unknown
    // format" and is kept. The detection cleared older errors first, so the code seen here cannot
    // be left from an earlier call.
    if (GetLastError() != int(ImagingError::CannotOpen))
        SetLastError(ImagingError::UnknownFormat, "Cannot determine the file format");
    return {};
}

int GetImagePageCount(const std::string& path)
{
    switch (GetFileFormat(path)) {
    case ImageFileFormat::Tiff:
        return TiffGetPageCount(path);
    case ImageFileFormat::Dcx:
        return GetDcxPageCount(path);
    case ImageFileFormat::Unknown:
    case ImageFileFormat::Text:
        return -1;
    default:
        return 1;
    }
}

} // namespace imaging
