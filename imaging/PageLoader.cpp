/*
 * Detects a file's type and loads one page of it, choosing the imaging reader by that type.
 * Callers normally pass the result of DetectImageFileType on to LoadImageFilePage. TIFF and DCX
 * use the page index and then count the file's pages; the other readers take only the path.
 */
#include "imaging/PageLoader.h"

#include "imaging/ImageFileType.h"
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

namespace {
LoadedPage LoadTiffPage(const std::string& path, int pageIndex)
{
    LoadedPage loaded;
    loaded.page = imaging::TiffLoadPage(path, pageIndex);
    // A failed load returns before the count and resolution are read, so pageCount keeps its
    // default of 1.
    if (loaded.page.IsNull())
        return loaded;
    loaded.pageCount = imaging::TiffGetPageCount(path);
    // The page's header takes the resolution of its tags in whole dots per inch.
    const std::uint32_t dpi = imaging::TiffGetResolution(path, pageIndex);
    // The two values share one number, horizontal in the low 16 bits and vertical in the high:
    // 0x00C400CC sets 204 x 196. Zero leaves the page's own resolution alone.
    if (dpi != 0)
        loaded.page.SetDpi(int(dpi & 0xFFFF), int(dpi >> 16));
    return loaded;
}

LoadedPage Single(imaging::PageImage page)
{
    LoadedPage loaded;
    loaded.page = std::move(page);
    return loaded;
}
} // namespace

int DetectImageFileType(const std::string& path)
{
    return FileTypeFromDetectionCode(int(imaging::GetFileFormat(path)));
}

// For the formats read through Single, pageIndex is ignored and any index gives the same page.
LoadedPage LoadImageFilePage(const std::string& path, int fileType, int pageIndex)
{
    switch (fileType) {
    case kFileTypeTiff:
        return LoadTiffPage(path, pageIndex);
    case kFileTypeDcx: {
        LoadedPage loaded = Single(imaging::LoadDcxPage(path, pageIndex));
        if (!loaded.page.IsNull())
            loaded.pageCount = imaging::GetDcxPageCount(path);
        return loaded;
    }
    case kFileTypeBmp:
        return Single(imaging::LoadBmp(path));
    case kFileTypePcx:
        return Single(imaging::LoadPcx(path));
    case kFileTypeTga:
        return Single(imaging::LoadTga(path));
    case kFileTypeMetafile:
        return Single(imaging::LoadMetafile(path));
    case kFileTypeClipboard:
        return Single(imaging::LoadClipboardFile(path));
    case kFileTypeCals:
        return Single(imaging::LoadCals(path));
    case kFileTypeJpeg:
        return Single(imaging::LoadJpeg(path));
    case kFileTypePng:
        return Single(imaging::LoadPng(path));
    default:
        // Text and unknown types end here; the error is set explicitly because no reader runs that
        // could set one.
        imaging::SetLastError(imaging::ImagingError::Unsupported, "The file type cannot be read");
        return {};
    }
}
