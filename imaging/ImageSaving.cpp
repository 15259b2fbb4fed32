/*
 * Routes a save by its type to a writer and turns the result into a SaveOutcome. SavePage checks
 * the page and clears the layer's last error; single-page formats then need one imaging call,
 * while TIFF and DCX go through SaveTiff and SaveDcx. Those two either change a page inside the
 * document's own file or build a new file in a PendingFile and swap it in as the last step.
 * AppendToTiff is a separate path that adds pages to an existing choice of destination and returns
 * only success or failure.
 */
#include "imaging/ImageSaving.h"

#include <filesystem>
#include <system_error>

#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/CalsFormat.h"
#include "outside/imaging/ClipboardFile.h"
#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/PcxFormat.h"
#include "outside/imaging/PngFormat.h"
#include "outside/imaging/TgaFormat.h"
#include "outside/imaging/WmfFormat.h"
#include "outside/platform/SafeFile.h"

namespace imagesave {
namespace {
using imaging::PageImage;
using imaging::TiffCompression;

struct SaveTypeEntry {
    const char* filter;
    const char* patterns;
    const char* extension;
};

// The rows must stay in the order of ImageSaveType, because EntryOf finds them by position and
// nothing checks the match. Raising kSaveTypeCount without adding a row would leave null strings
// at the end.
constexpr SaveTypeEntry kSaveTypes[kSaveTypeCount] = {
    { "Bitmap Format", "*.BMP", ".bmp" },
    { "DCX", "*.DCX", ".dcx" },
    { "Paintbrush PCX", "*.PCX", ".pcx" },
    { "TGA File Format", "*.TGA", ".tga" },
    { "TIFF File Format", "*.TIF;*.TIFF", ".tif" },
    { "Windows Metafile", "*.WMF", ".wmf" },
    { "Clipboard Format", "*.CLP", ".clp" },
    { "CALS Format", "*.CAL", ".cal" },
    { "JPEG Format", "*.jpg", ".jpg" },
    { "PNG File Format", "*.png", ".png" },
    { "GammaLink file", "*.TIF;*.TIFF", ".tif" },
    { "Bicom/NMS file", "*.TIF;*.TIFF", ".tif" },
};

// Save types count from 1 and the array from 0, so type 5 is kSaveTypes[4]. Other values give
// null, and each caller supplies its own fallback text.
const SaveTypeEntry* EntryOf(int saveType)
{
    return saveType >= 1 && saveType <= kSaveTypeCount ? &kSaveTypes[saveType - 1] : nullptr;
}

// When both files exist the file system decides, so two spellings of one path or a link count as
// the same file. Otherwise, as for a new target, only the text of the paths is compared.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
        return std::filesystem::equivalent(a, b, ec);
    return a == b;
}

SaveOutcome Failed(std::string message)
{
    return { false, std::move(message), 1 };
}

// Prefers the imaging layer's own error text and falls back to the general message when there is
// none. This relies on SavePage having cleared the old error first.
SaveOutcome LayerFailure()
{
    return Failed(imaging::GetErrorText().empty() ? kSavingFailed : imaging::GetErrorText());
}

SaveOutcome Written(bool ok, int pageCount = 1)
{
    return ok ? SaveOutcome { true, {}, pageCount } : Failed(kSavingFailed);
}

// The whole document is written into a new file beside the target, then renamed over it.
bool WriteWholeTiff(files::PendingFile& staging, const SaveSource& source, const TiffChoice& tiff)
{
    const std::string& stage = staging.TemporaryPath();
    if (source.sourceIsTiff) {
        // The other pages keep their bytes; the page shown takes its own place.
        std::vector<std::uint8_t> bytes;
        // The order matters: the copy must be in the staging file before TiffWritePage can replace
        // the page at pageIndex in it. An unreadable source stops the chain before anything is
        // written.
        return imaging::ReadFileBytes(source.path, bytes)
            && staging.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
            && imaging::TiffWritePage(stage, *source.page, tiff.compression, tiff.fillOrder, source.pageIndex);
    }
    // A document of another format becomes a TIFF of all its pages.
    for (int i = 0; i < source.pageCount; ++i) {
        PageImage other;
        if (i != source.pageIndex) {
            // Without an otherPage callback the page stays null, which ends the save instead of
            // leaving a gap in the page order.
            other = source.otherPage ? source.otherPage(i) : PageImage();
            if (other.IsNull())
                return imaging::Fail(imaging::ImagingError::PageNotFound, "A page of the document cannot be read");
        }
        const PageImage& page = i == source.pageIndex ? *source.page : other;
        // Page 0 creates the content of the staging file and later pages are appended to it, so
        // the pages must be written in ascending order.
        const bool ok = i == 0 ? staging.Write([&] {
            const auto bytes = imaging::TiffEncodeToMemory(page, tiff.compression, tiff.fillOrder);
            return std::string(bytes.begin(), bytes.end());
        }())
                               : imaging::TiffAppendPage(stage, page, tiff.compression, tiff.fillOrder);
        if (!ok)
            return false;
    }
    return true;
}

SaveOutcome SaveTiff(const std::string& target, const SaveSource& source, const TiffChoice& tiff)
{
    const bool wholeDocument = !tiff.currentPageOnly && source.pageCount > 1;
    // Saving a TIFF onto itself replaces just the page shown and keeps the others, whatever
    // currentPageOnly says. A staged single-page file here would drop the rest of the document.
    if (SameFile(target, source.path) && source.sourceIsTiff) {
        if (!imaging::TiffWritePage(target, *source.page, tiff.compression, tiff.fillOrder, source.pageIndex))
            return LayerFailure();
        return { true, {}, std::max(1, imaging::TiffGetPageCount(target)) };
    }
    files::PendingFile staging(target);
    if (!staging.IsOpen())
        return Failed(kSavingFailed);
    bool ok = false;
    if (wholeDocument) {
        ok = WriteWholeTiff(staging, source, tiff);
    } else {
        const auto bytes = imaging::TiffEncodeToMemory(*source.page, tiff.compression, tiff.fillOrder);
        // An empty encoding counts as a failure, so an empty file never takes the target's place.
        ok = !bytes.empty()
            && staging.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // The swap runs only after everything was written; on failure the target has not been touched
    // by this path.
    if (!ok || !imaging::ReplaceWithTemporary(staging, target))
        return LayerFailure();
    return { true, {}, std::max(1, imaging::TiffGetPageCount(target)) };
}

SaveOutcome SaveDcx(const std::string& target, const SaveSource& source)
{
    // Saving the document's own DCX replaces its page instead of adding a copy.
    if (SameFile(target, source.path) && source.pageIndex < imaging::GetDcxPageCount(target)) {
        const bool ok = imaging::ReplaceDcxPage(target, source.pageIndex, *source.page);
        // The count is read after the replacement and raised to at least 1, so the outcome never
        // reports a file without pages.
        return Written(ok, std::max(1, imaging::GetDcxPageCount(target)));
    }
    files::PendingFile staging(target);
    if (!staging.IsOpen() || !imaging::CreateDcx(staging.TemporaryPath()))
        return Failed("Creating DXC file has failed !");
    // The container made by CreateDcx receives its one page before the swap, which is why the
    // default page count of 1 fits.
    return Written(imaging::AppendDcxPage(staging.TemporaryPath(), *source.page)
        && imaging::ReplaceWithTemporary(staging, target));
}
} // namespace

const char* FilterName(int saveType)
{
    const SaveTypeEntry* entry = EntryOf(saveType);
    return entry ? entry->filter : "";
}

const char* FilterPatterns(int saveType)
{
    const SaveTypeEntry* entry = EntryOf(saveType);
    return entry ? entry->patterns : "";
}

std::string GetFormatExtension(int saveType)
{
    const SaveTypeEntry* entry = EntryOf(saveType);
    return entry ? entry->extension : ".???";
}

// Any '.' in the name counts as an extension, even one of another type: for type 5, "/a.b/scan"
// becomes "/a.b/scan.tif", while "scan.bmp" stays as it is.
std::string WithSaveExtension(const std::string& path, int saveType)
{
    // Only the name counts: a '.' in a folder name is no extension.
    if (std::filesystem::path(path).filename().string().find('.') != std::string::npos)
        return path;
    return path + GetFormatExtension(saveType);
}

// Tag values without a case, including 1 for uncompressed data, give None.
TiffCompression CompressionOfTag(int tag)
{
    switch (tag) {
    case 2:
        return TiffCompression::CcittRle;
    case 3:
        return TiffCompression::Group3TwoD;
    case 4:
        return TiffCompression::Group4;
    case 5:
        return TiffCompression::Lzw;
    case 6:
    case 7: // new-style JPEG, which the JPEG writer produces
        return TiffCompression::Jpeg;
    case 32773:
        return TiffCompression::PackBits;
    default:
        return TiffCompression::None;
    }
}

// None can mean an uncompressed page, an unknown tag or a page whose information cannot be read;
// callers cannot tell these apart.
TiffCompression GetTiffPageCompression(const std::string& path, int page)
{
    imaging::TiffPageInfo info;
    if (path.empty() || !imaging::TiffGetPageInfo(path, page, info))
        return TiffCompression::None;
    return CompressionOfTag(info.compression);
}

// The resolution must match one of the listed values exactly. A page of 200 x 100 dpi passes, one
// of 204 x 98 is refused even at the right width.
bool GammaLinkAccepts(const PageImage& page)
{
    const int x = page.XDpi();
    const int y = page.YDpi();
    return !page.IsNull() && page.BitsPerPixel() == 1 && page.Width() == 1728 && (x == 199 || x == 200)
        && (y == 199 || y == 200 || y == 99 || y == 100);
}

// Unlike GammaLinkAccepts this ignores the resolution, so a 1-bit page 1728 wide passes at 204 x
// 98 dpi too.
bool BicomNmsAccepts(const PageImage& page)
{
    return !page.IsNull() && page.BitsPerPixel() == 1 && page.Width() == 1728;
}

SaveOutcome SavePage(
    const std::string& target, int saveType, const SaveSource& source, const TiffChoice& tiff, int jpegQuality)
{
    if (!source.page || source.page->IsNull())
        return Failed(kSavingFailed);
    // Without this, LayerFailure could report the text of an earlier, unrelated error.
    imaging::ClearLastError();
    const PageImage& page = *source.page;
    switch (saveType) {
    case kSaveBmp:
        return Written(imaging::SaveBmp(target, page));
    case kSaveDcx:
        return SaveDcx(target, source);
    case kSavePcx:
        return Written(imaging::SavePcx(target, page));
    case kSaveTga:
        return Written(imaging::SaveTga(target, page, false));
    case kSaveTiff:
        return SaveTiff(target, source, tiff);
    case kSaveMetafile:
        return Written(imaging::SaveMetafile(target, page));
    case kSaveClipboard:
        return Written(imaging::SaveClipboardFile(target, page));
    case kSaveCals:
        return imaging::SaveCals(target, page) ? SaveOutcome { true, {}, 1 } : LayerFailure();
    case kSaveJpeg:
        return Written(imaging::SaveJpeg(target, page, jpegQuality));
    case kSavePng:
        return Written(imaging::SavePng(target, page));
    case kSaveGammaLink:
        // The form is checked before the writer is called, so a refused page never reaches the
        // target.
        if (!GammaLinkAccepts(page))
            return Failed(kGammaLinkRefused);
        return imaging::TiffSaveGammaLink(target, page) ? SaveOutcome { true, {}, 1 } : LayerFailure();
    case kSaveBicomNms:
        if (!BicomNmsAccepts(page))
            return Failed(kBicomNmsRefused);
        return imaging::TiffSaveBicomNms(target, page) ? SaveOutcome { true, {}, 1 } : LayerFailure();
    default:
        return Failed(kSavingFailed);
    }
}

bool AppendToTiff(const std::string& destination, const SaveSource& source, const TiffChoice& tiff)
{
    if (!source.page || source.page->IsNull())
        return false;
    // A document that is no TIFF appends just the page shown, even when all pages were chosen.
    if (tiff.currentPageOnly || !source.sourceIsTiff)
        return imaging::TiffAppendPage(destination, *source.page, tiff.compression, tiff.fillOrder);
    bool all = true;
    for (int i = 0; i < source.pageCount; ++i) {
        if (i == source.pageIndex) {
            // The append stands before "&& all" so that it still runs after an earlier failure;
            // the other way round, one failed page would suppress the rest.
            all = imaging::TiffAppendPage(destination, *source.page, tiff.compression, tiff.fillOrder) && all;
            continue;
        }
        // A page that cannot be read is skipped; one that cannot be written fails the append.
        PageImage other = imaging::TiffLoadPage(source.path, i);
        if (other.IsNull())
            continue;
        all = imaging::TiffAppendPage(destination, other, GetTiffPageCompression(source.path, i), tiff.fillOrder)
            && all;
    }
    return all;
}

} // namespace imagesave
