/*
 * Brings the pages of image documents into one fax form and writes them as a broadcast's page
 * files. WritePageImages first stores the choice in the broadcast, then gets each page from PageOf
 * and hands it to the bilevel writer, which appends to one TIFF, or to the colour writer, which
 * makes one JPEG per page. It stops at the first page that fails. DetectDocumentsFormat walks the
 * pages in the same way, so its answer is about the pages that would be written.
 */
#include "broadcast/PageImages.h"

#include <unistd.h>

#include "broadcast/CBroadcast.h"
#include "broadcast/FaxFormat.h"
#include "broadcast/FileIo.h"
#include "outside/imaging/FaxPage.h"
#include "outside/imaging/ImageFile.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/TiffFormat.h"

namespace {

constexpr int kJpegQuality = 75;

struct Compression {
    int button;
    int faxCompression;
    int imageType;
    imaging::TiffCompression tiff;
};
constexpr Compression kCompressions[] = {
    { 195, 1, kImageG3OneDim, imaging::TiffCompression::Group3 },
    { 196, 2, kImageG3TwoDim, imaging::TiffCompression::Group3TwoD },
    { 197, 4, kImageG4, imaging::TiffCompression::Group4 },
};

const Compression& CompressionOf(int button)
{
    for (const Compression& c : kCompressions)
        if (c.button == button)
            return c;
    // An unknown button number falls back to the first row, the one for button 195.
    return kCompressions[0];
}

// The page to send: the one in memory (never changed here) or a page loaded for the purpose.
struct SourcePage {
    imaging::PageImage loaded;
    const imaging::PageImage* page = nullptr;
    bool fromMemory = false;
};

SourcePage PageOf(const DocumentPages& doc, int p, bool currentOnly)
{
    SourcePage source;
    // With currentOnly, p is just a counter and the page in memory is taken whatever its number.
    // Otherwise memory is used for the current page alone, so that edits made there are what is
    // sent.
    if ((currentOnly || p == doc.currentPage) && doc.current) {
        source.page = doc.current;
        source.fromMemory = true;
    } else if (doc.loadPage) {
        source.loaded = doc.loadPage(p);
        source.page = &source.loaded;
    }
    return source;
}

bool WriteBilevelPage(const imaging::PageImage& page, const std::string& tif, int format, const Compression& c)
{
    const imaging::PageImage out
        = imaging::ToFaxPage(page, format == kFaxFormatStandard ? imaging::FaxForm::Standard : imaging::FaxForm::Fine);
    return !out.IsNull() && imaging::TiffAppendPage(tif, out, c.tiff, imaging::FillOrder::MsbFirst);
}

bool WriteColourPage(const DocumentPages& doc, const SourcePage& source, const std::string& jpg)
{
    const imaging::PageImage& page = *source.page;
    // A JPEG file already in the colour form goes as it is; a page edited in memory is not the file any more.
    const bool unchangedFile = GetDibBitCount(page) == 24 && imaging::IsInFaxForm(page, imaging::FaxForm::Colour)
        && !(source.fromMemory && doc.modified);
    // Copying the file spares the picture a second lossy JPEG pass. A page already in the colour
    // form but from another file type is still encoded below.
    if (unchangedFile && imaging::GetFileFormat(doc.path) == imaging::ImageFileFormat::Jpeg)
        return CopyFileNew(doc.path, jpg);
    const imaging::PageImage out = imaging::ToFaxPage(page, imaging::FaxForm::Colour);
    return !out.IsNull() && imaging::SaveJpeg(jpg, out, kJpegQuality);
}

} // namespace

int GetDibBitCount(const imaging::PageImage& page)
{
    return page.BitsPerPixel();
}

int PageFaxFormat(const imaging::PageImage& page)
{
    // The resolutions are in pixels per metre: 8031 x 0.0254 is 204 dpi, and likewise 3858 is 98,
    // 7717 is 196 and 7874 is 200. The match is exact, so an x of 8030 already gives 0.
    const int x = page.XPixelsPerMeter(), y = page.YPixelsPerMeter(), bits = page.BitsPerPixel();
    if (x == 8031 && y == 3858 && bits == 1)
        return kFaxFormatStandard;
    if (x == 8031 && y == 7717 && bits == 1)
        return kFaxFormatFine;
    if (x == 7874 && y == 7874 && bits == 24)
        return kFaxFormatColour;
    return 0;
}

int DetectDocumentsFormat(const std::vector<DocumentPages>& documents, bool currentOnly)
{
    int common = 0;
    for (const DocumentPages& doc : documents) {
        const int pages = currentOnly ? std::min(doc.pages, 1) : doc.pages;
        for (int p = 0; p < pages; ++p) {
            const SourcePage source = PageOf(doc, p, currentOnly);
            const int format = source.page ? PageFaxFormat(*source.page) : 0;
            // The first page sets the common format while it is still 0. Pages of formats 1, 1 and
            // 2 end here at the third; no pages at all also give 0.
            if (format == 0 || (common != 0 && format != common))
                return 0;
            common = format;
        }
    }
    return common;
}

void ApplyPageChoice(CBroadcast& b, const PageChoice& choice)
{
    // The compression button has no say in a colour broadcast.
    if (choice.faxFormat == kFaxFormatColour) {
        b.m_FaxParam.compression = 1;
        b.m_nImageType = kImageColourJpeg;
        b.SetColourMode(1);
    } else {
        const Compression& c = CompressionOf(choice.compressionButton);
        b.m_FaxParam.compression = c.faxCompression;
        b.m_nImageType = c.imageType;
    }
    b.SetFaxFormat(choice.faxFormat);
}

PageImagesResult WritePageImages(CBroadcast& b, const std::vector<DocumentPages>& documents, const PageChoice& choice)
{
    // The old TIFF is deleted before the first page is written, because the bilevel writer appends
    // and would otherwise put the new pages behind the old ones.
    ApplyPageChoice(b, choice);
    ::unlink(b.m_szDocPagesTif.c_str());
    const Compression& c = CompressionOf(choice.compressionButton);
    PageImagesResult result;
    for (const DocumentPages& doc : documents) {
        const int pages = choice.currentOnly ? std::min(doc.pages, 1) : doc.pages;
        for (int p = 0; p < pages; ++p) {
            const SourcePage source = PageOf(doc, p, choice.currentOnly);
            bool written = source.page && !source.page->IsNull();
            // result.pages runs on across documents, so after a document of two pages the next
            // one's first colour page is number 3.
            if (written && choice.faxFormat == kFaxFormatColour)
                written = WriteColourPage(doc, source, ColourPagePath(b.m_strFolder, result.pages + 1));
            else if (written)
                written = WriteBilevelPage(*source.page, b.m_szDocPagesTif, choice.faxFormat, c);
            if (!written) {
                result.failure = "page " + std::to_string(p + 1) + " of " + doc.path;
                return result;
            }
            ++result.pages;
        }
    }
    return result;
}
