#pragma once

#include <string>
#include <vector>

// The fax printer: documents the program cannot read itself (office, HTML and PDF files)
// printed into fax pages. Office and HTML files go through LibreOffice into PDF, PDF and
// PostScript through Ghostscript into pages 1728 dots wide; landscape pages are turned.
// Each job keeps its pages and its group file in a spool folder of its own.

// The page form of a [Methods_Settings] "Fax_Converting" value: 1 standard (204 x 98 dpi,
// bilevel TIFF), 3 colour (200 x 200 dpi JPEG), anything else fine (204 x 196 dpi).
struct FaxPageMode {
    int xDpi;
    int yDpi;
    bool colour;
    const char* extension; // of the page files
};
FaxPageMode FaxPageModeOf(int faxConverting);

enum class PrintableKind { None, Office, Pdf };
// By the extension after the last full stop, in any letter case.
PrintableKind PrintableKindOf(const std::string& path);

struct FaxPrinterSettings {
    std::string spoolFolder; // each job makes a folder of its own in it
    int timeLimitSeconds = 180; // per tool run; a tool past it is ended
};

struct FaxPrinterJob {
    std::string folder;
    std::string groupFile;
};

// Prints the document into fax pages and writes the job's group file. Blocking (run it off
// the user-interface thread). False with the reason in *why; a failed job leaves no folder.
bool PrintToFaxPages(const std::string& document, int faxConverting, const FaxPrinterSettings& settings,
    FaxPrinterJob* job, std::string* why);

// The page files a group file names, in order: [Page 1] only when [Quillon Sendwell]
// "Append Image Enabled" is "Yes" in any case, else [Page 1], [Page 2], ... up to the first
// without a file name. A name outside the group file's own folder is passed over.
std::vector<std::string> GroupFilePages(const std::string& groupFile);

// Removes the job folders of the spool folder.
void ClearSpool(const std::string& spoolFolder);
