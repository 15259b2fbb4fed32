#pragma once

#include <string>
#include <vector>

#include "broadcast/PageImages.h"
#include "outside/mail/MimeMessage.h"

// What becomes of one leaf part, by its content type (and, for some, its file name's extension).
enum class EmailPartKind {
    None = 0,
    Tiff = 1,
    Text = 2,
    Word = 3,
    Rtf = 4,
    Excel = 5,
    Html = 6,
    Pdf = 7,
    PowerPoint = 8
};
EmailPartKind EmailPartKindOf(const std::string& mimeType, const std::string& fileName);

struct EmailDocumentSettings {
    std::string emailFolder; // the parts are saved here, under names of our own
    int faxConverting = 1; // [Methods_Settings] "Fax_Converting"
    int printTimeLimitSeconds = 180;
};

// The document of a request: the page files to send (a TIFF file, or the pages of a printout).
struct EmailDocument {
    bool ok = false;
    std::string refusal; // why not, for the troubleshooting log
    std::string path; // the last part saved (a TIFF file from then on)
    std::vector<std::string> pageFiles; // whole files (a TIFF part) or first pages (a printout)
    bool allPagesOfEach = true;
    std::string printJobFolder; // removed once the broadcast holds its own copy of the pages
};

// Saves the parts into the e-mail folder (text rendered into fax pages, TIFF images as they
// are, office/HTML/PDF files printed into pages); the last part saved is the document. Blocking.
EmailDocument ExtractEmailDocument(const MimeMessage& message, const EmailDocumentSettings& settings);

// The pages of the document as the broadcast setup takes them.
std::vector<DocumentPages> EmailDocumentPages(const EmailDocument& document);
