/*
 * Turns the parts of a mail message into page files that can be faxed, and those files into the
 * form the broadcast preparation takes. ExtractEmailDocument sorts each part by content type,
 * saves the usable ones under new names, checks images and renders text on the spot; each saved
 * part replaces the one before as the document. Only after the loop is the final part printed, if
 * its kind needs that. EmailDocumentPages later opens the resulting files and offers their pages
 * through loader functions, so the files must still be there at that time.
 */
#include "shell/email/EmailDocument.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "imaging/PageLoader.h"
#include "outside/faxprinter/FaxPrinter.h"
#include "outside/imaging/TextPages.h"
#include "outside/imaging/TiffFormat.h"

namespace fs = std::filesystem;

namespace {

// A prefix is enough, so parameters after the type do no harm: "text/plain; charset=utf-8" still
// matches "text/plain". A text shorter than the prefix does not match.
bool PrefixNoCase(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0; // mimeType is lower case already
}

// Takes at most three characters after the last dot, in lower case. "Report.XLSX" therefore gives
// "xls" and "talk.pptx" gives "ppt", so longer extensions fall in with the short ones. A name
// without a dot gives "".
std::string ExtensionPrefix(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot + 1, 3);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

const char* SavedExtension(EmailPartKind kind)
{
    switch (kind) {
    case EmailPartKind::Text:
        return "txt";
    case EmailPartKind::Word:
        return "doc";
    case EmailPartKind::Rtf:
        return "rtf";
    case EmailPartKind::Excel:
        return "xls";
    case EmailPartKind::Html:
        return "htm";
    case EmailPartKind::Pdf:
        return "pdf";
    case EmailPartKind::PowerPoint:
        return "pps";
    default:
        return "tif";
    }
}

// No bytes or one blank, the line breaks at its end not counted.
bool IsBlankText(const std::string& body)
{
    // For " \r\n" the last character that is no line break is the blank at index 0, so the text is
    // blank. Two blanks put it at index 1 and count as text.
    const std::size_t end = body.find_last_not_of("\r\n");
    return end == std::string::npos || (end == 0 && body[0] == ' ');
}

bool IsPrinted(EmailPartKind kind)
{
    // Relies on the numeric order of EmailPartKind: Word and all values after it are printed,
    // while None, Tiff and Text come before. A new kind must be placed on the right side of Word.
    return kind >= EmailPartKind::Word;
}

// EMAIL<n>.<ext> with the smallest free n, created exclusively so that nothing is replaced.
std::string SaveNewPartFile(const std::string& folder, const char* extension, const std::string& bytes)
{
    for (int n = 0; n < 100000; ++n) {
        const std::string path = folder + "/EMAIL" + std::to_string(n) + "." + extension;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // A taken name just moves on to the next number. Other errors, such as a missing
            // folder, would meet each number alike, so they end the search with an empty path.
            if (errno == EEXIST)
                continue;
            return {};
        }
        std::size_t written = 0;
        // write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped. An empty body skips the loop and leaves an empty file, which counts as saved.
        while (written < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (w <= 0)
                break;
            written += std::size_t(w);
        }
        // close stands first in the condition so that the descriptor is closed even after a short
        // write. A failed close counts as a failed save, and the partial file is removed.
        const bool ok = ::close(fd) == 0 && written == bytes.size();
        if (!ok) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

struct PageGeometry {
    int xDpi, yDpi, width, height;
};
// Resolution and page size go together for each converting mode. Values other than 2 and 3, the
// default 1 among them, take the 204 by 98 dpi page.
PageGeometry TextGeometry(int faxConverting)
{
    switch (faxConverting) {
    case 2:
        return { 204, 196, 848, 1122 };
    case 3:
        return { 200, 200, 864, 1122 };
    default:
        return { 204, 98, 848, 1122 };
    }
}

// Replaces the saved text by its fax pages (the file keeps its name).
bool TextToFaxImage(const std::string& path, const std::string& text, int faxConverting, std::string& why)
{
    const PageGeometry g = TextGeometry(faxConverting);
    imaging::TextPageParams params;
    params.path = path;
    params.pageWidth = g.width;
    params.pageHeight = g.height;
    params.xMargin = params.yMargin = 25;
    params.fontFace = "System";
    params.fontPoints = 10;
    params.xDpi = g.xDpi;
    params.yDpi = g.yDpi;
    params.flags = imaging::kTextUnitInch;
    std::vector<imaging::PageImage> pages;
    imaging::TextRenderStatus status {};
    // The pages are rendered from the text in memory, not from the saved file, which is why that
    // file can be removed before the pages are written.
    const int count = imaging::TextToImagesFromString(text, params, 10, pages, status);
    if (count <= 0 || status == imaging::TextRenderStatus::Failed) {
        why = "Error converting ASCII to image !!!";
        return false;
    }
    ::unlink(path.c_str());
    // Pages are appended one by one to path, so the text file had to go first. The result is a
    // TIFF whose name still ends in ".txt".
    for (const imaging::PageImage& page : pages)
        if (!imaging::TiffAppendPage(path, page, imaging::TiffCompression::Group3, imaging::FillOrder::MsbFirst)) {
            why = "the text pages could not be written";
            return false;
        }
    return true;
}

} // namespace

// The order of the tests matters: the named application types must come before the general
// "applic" test, which takes the remaining ones as images. "application/zip" thus becomes Tiff and
// has to pass the page count check later. Octet streams are decided by the extension alone and
// never reach that general test.
EmailPartKind EmailPartKindOf(const std::string& mimeType, const std::string& fileName)
{
    const std::string ext = ExtensionPrefix(fileName);
    if (PrefixNoCase(mimeType, "text/plain"))
        return EmailPartKind::Text;
    if (PrefixNoCase(mimeType, "application/msword"))
        return ext == "rtf" ? EmailPartKind::Rtf : EmailPartKind::Word;
    if (PrefixNoCase(mimeType, "application/octet-stream"))
        return ext == "xls"                ? EmailPartKind::Excel
            : ext == "pps" || ext == "ppt" ? EmailPartKind::PowerPoint
                                           : EmailPartKind::None;
    if (PrefixNoCase(mimeType, "application/vnd.ms-excel"))
        return EmailPartKind::Excel;
    if (PrefixNoCase(mimeType, "application/vnd.ms-powerpoint"))
        return EmailPartKind::PowerPoint;
    if (PrefixNoCase(mimeType, "application/pdf"))
        return EmailPartKind::Pdf;
    if (PrefixNoCase(mimeType, "text/html"))
        return EmailPartKind::Html;
    if (PrefixNoCase(mimeType, "image/") || PrefixNoCase(mimeType, "applic"))
        return EmailPartKind::Tiff;
    return EmailPartKind::None;
}

EmailDocument ExtractEmailDocument(const MimeMessage& message, const EmailDocumentSettings& settings)
{
    EmailDocument doc;
    if (!message.parsed || message.leaves.empty()) {
        doc.refusal = "the message has no parts";
        return doc;
    }
    std::error_code error;
    fs::create_directories(settings.emailFolder, error);
    EmailPartKind lastKind = EmailPartKind::None;
    for (const MimeLeaf& leaf : message.leaves) {
        const EmailPartKind kind = EmailPartKindOf(leaf.mimeType, leaf.fileName);
        // Parts of no use are passed over before the size test, so a huge part of an unknown kind
        // does not refuse the whole message.
        if (kind == EmailPartKind::None || leaf.encoding == MimeEncoding::Other)
            continue;
        if (leaf.tooLarge) {
            doc.refusal = "a part is too large";
            return doc;
        }
        // An empty body is a refusal only where something had to be decoded. An empty plain text
        // without such an encoding is skipped as blank below.
        const bool encoded = leaf.encoding == MimeEncoding::Base64 || leaf.encoding == MimeEncoding::QuotedPrintable;
        if (encoded && leaf.body.empty()) {
            doc.refusal = "a part decodes to nothing";
            return doc;
        }
        // Without this skip, a blank text following an attachment would replace it as the
        // document.
        if (kind == EmailPartKind::Text && IsBlankText(leaf.body))
            continue;
        const std::string path = SaveNewPartFile(settings.emailFolder, SavedExtension(kind), leaf.body);
        if (path.empty()) {
            doc.refusal = "a part could not be saved in the e-mail folder";
            return doc;
        }
        // The general image and application types arrive here unchecked; a file in which no TIFF
        // page can be counted refuses the request.
        if (kind == EmailPartKind::Tiff && imaging::TiffGetPageCount(path) <= 0) {
            doc.refusal = "an image part is not a TIFF file";
            return doc;
        }
        if (kind == EmailPartKind::Text && !TextToFaxImage(path, leaf.body, settings.faxConverting, doc.refusal))
            return doc;
        doc.path = path;
        // Set together with doc.path, so that the kind tested after the loop belongs to the file
        // that is printed.
        lastKind = kind;
    }
    if (doc.path.empty()) {
        doc.refusal = "the message holds no document to fax";
        return doc;
    }
    if (IsPrinted(lastKind)) {
        const FaxPrinterSettings printer { settings.emailFolder + "/spool", settings.printTimeLimitSeconds };
        FaxPrinterJob job;
        std::string why;
        const bool printed = PrintToFaxPages(doc.path, settings.faxConverting, printer, &job, &why);
        ::unlink(doc.path.c_str());
        if (!printed) {
            doc.refusal = "Error printing email attachment! (" + why + ")";
            return doc;
        }
        doc.pageFiles = GroupFilePages(job.groupFile);
        // A printout of one file is taken with all pages in it. With several files each stands for
        // one page: three files give three pages, whatever else they hold.
        doc.allPagesOfEach = doc.pageFiles.size() == 1;
        // The folder is handed to the caller, who must keep it until the broadcast has been built;
        // FinishEmailPoll removes it.
        doc.printJobFolder = job.folder;
        doc.path = job.groupFile;
    } else {
        doc.pageFiles = { doc.path };
    }
    doc.ok = !doc.pageFiles.empty();
    if (!doc.ok)
        doc.refusal = "the printout has no pages";
    return doc;
}

std::vector<DocumentPages> EmailDocumentPages(const EmailDocument& document)
{
    std::vector<DocumentPages> documents;
    for (const std::string& file : document.pageFiles) {
        const int type = DetectImageFileType(file);
        const LoadedPage first = LoadImageFilePage(file, type, 0);
        // The first page is loaded as a test. Files that give no image are left out, and if none
        // remain, StartEmailBroadcast refuses the empty list.
        if (first.page.IsNull())
            continue;
        DocumentPages pages;
        pages.path = file;
        pages.pages = document.allPagesOfEach ? first.pageCount : 1;
        // The loader keeps copies of file and type because it is called after this loop has ended.
        // Pages are read from disk at each call.
        pages.loadPage = [file, type](int p) { return LoadImageFilePage(file, type, p).page; };
        documents.push_back(std::move(pages));
    }
    return documents;
}
