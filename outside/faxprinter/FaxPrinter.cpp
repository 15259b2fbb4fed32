/*
 * Turns an office, PDF or PostScript document into fax page files and a group file that lists
 * them, by running soffice and gs as child processes. PrintToFaxPages chooses the path by
 * extension, makes a job folder, and chains conversion, rendering and group file so that a step
 * runs only when the one before it succeeded. The steps share that folder and one reason string,
 * which the failing step fills. GroupFilePages later reads the group file back, and ClearSpool
 * finds job folders by the name prefix they were made with.
 */
#include "outside/faxprinter/FaxPrinter.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "outside/platform/IniFile.h"
#include "outside/platform/SafeFile.h"

namespace fs = std::filesystem;

namespace {

// WriteGroupFile writes this section and GroupFilePages looks it up, so both depend on the same
// spelling.
constexpr const char* kGroupSection = "Quillon Sendwell";
// A fax page is 1728 dots across; pages are set on ISO A4's length.
constexpr double kFaxDots = 1728.0;
// In points of 1/72 inch: 297 mm / 25.4 * 72 = 841.89.
constexpr double kPageHeightPoints = 841.89;

// Compared with the result of LowerExtension, so entries must be in lower case and without the
// full stop.
constexpr std::string_view kOfficeExtensions[]
    = { "doc", "docx", "rtf", "htm", "html", "xls", "xlsx", "pps", "ppt", "pptx", "odt", "ods", "odp" };
constexpr std::string_view kPdfExtensions[] = { "pdf", "ps" };

std::string LowerExtension(const std::string& path)
{
    // Only the file name is searched, so a full stop in a folder name does not count:
    // "/a.b/report" has no extension.
    std::string name = fs::path(path).filename().string();
    auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot + 1);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(
        extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

// Runs a tool to its end within the time limit; false with what it said otherwise.
bool RunTool(const QString& program, const QStringList& arguments, int timeLimitSeconds, std::string* why)
{
    QProcess tool;
    // Error output joins normal output, so the readAll below finds the tool's message whichever
    // stream it used.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForStarted(10000)) {
        *why = program.toStdString() + " could not be started";
        return false;
    }
    // QProcess counts in milliseconds: a limit of 180 seconds becomes 180000. The ten seconds for
    // starting are not part of it.
    if (!tool.waitForFinished(timeLimitSeconds * 1000)) {
        tool.kill();
        // kill() does not wait for the process to end. This second wait gives it up to five
        // seconds to go before the QProcess is destroyed and the caller removes the folder it
        // worked in.
        tool.waitForFinished(5000);
        *why = program.toStdString() + " did not finish within " + std::to_string(timeLimitSeconds) + " seconds";
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *why = program.toStdString() + " failed: " + tool.readAll().trimmed().left(400).toStdString();
        return false;
    }
    return true;
}

// LibreOffice makes the PDF; its private profile keeps a running LibreOffice of the user's
// out of the job (it would take the job over) and two jobs from each other.
bool OfficeToPdf(
    const fs::path& document, const fs::path& folder, int timeLimitSeconds, fs::path* pdf, std::string* why)
{
    const QString profile = QString::fromStdString("file://" + (folder / "profile").string());
    if (!RunTool(QStringLiteral("soffice"),
            { QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"),
                QStringLiteral("pdf"), QStringLiteral("--outdir"), QString::fromStdString(folder.string()),
                QString::fromStdString(document.string()) },
            timeLimitSeconds, why))
        return false;
    *pdf = folder / (document.stem().string() + ".pdf");
    // A zero exit code is not taken as proof of a PDF; the file must be there, named after the
    // document's stem.
    if (!fs::exists(*pdf)) {
        *why = "soffice made no PDF of the document";
        return false;
    }
    return true;
}

// Ghostscript renders every page at the mode's resolution onto a page 1728 dots wide,
// scaled to fit and turned when it is landscape. -dSAFER keeps the document's code away
// from the files.
bool RenderPages(
    const fs::path& pdf, const fs::path& folder, const FaxPageMode& mode, int timeLimitSeconds, std::string* why)
{
    // The page width is chosen so that the resolution brings it back to 1728 dots: 1728 * 72 / 204
    // = 609.88 points at 204 dpi, 622.08 points at 200 dpi.
    const double widthPoints = kFaxDots * 72.0 / mode.xDpi;
    // A JPEG holds one image, so gs fills %03d with the page number and writes a file per page; a
    // TIFF takes all pages in one file.
    const QString output = QString::fromStdString((folder / (mode.colour ? "page%03d.jpg" : "pages.tif")).string());
    return RunTool(QStringLiteral("gs"),
        { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
            mode.colour ? QStringLiteral("-sDEVICE=jpeg") : QStringLiteral("-sDEVICE=tiffg4"),
            QStringLiteral("-r%1x%2").arg(mode.xDpi).arg(mode.yDpi),
            QStringLiteral("-dDEVICEWIDTHPOINTS=%1").arg(widthPoints, 0, 'f', 2),
            QStringLiteral("-dDEVICEHEIGHTPOINTS=%1").arg(kPageHeightPoints, 0, 'f', 2), QStringLiteral("-dFIXEDMEDIA"),
            QStringLiteral("-dPDFFitPage"), QStringLiteral("-dJPEGQ=85"), QStringLiteral("-sOutputFile=") + output,
            QString::fromStdString(pdf.string()) },
        timeLimitSeconds, why);
}

// Bilevel jobs get a single [Page 1] naming the multi-page TIFF, with appending set to Yes. Colour
// jobs get one section per JPEG and No, which tells GroupFilePages to keep counting.
bool WriteGroupFile(const fs::path& folder, bool colour, std::string* groupFile, std::string* why)
{
    *groupFile = (folder / "group.ini").string();
    std::vector<std::string> pages;
    if (colour) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".jpg")
                pages.push_back(entry.path().string());
        // The directory is listed in no set order; the padded numbers let a plain sort put page002
        // before page010.
        std::sort(pages.begin(), pages.end());
    } else if (fs::exists(folder / "pages.tif")) {
        pages.push_back((folder / "pages.tif").string());
    }
    if (pages.empty()) {
        *why = "the document has no pages";
        return false;
    }
    // Written in one go: a write per key would make the file anew (and sync it) for each page.
    std::string text = std::string("[") + kGroupSection + "]\nAppend Image Enabled=" + (colour ? "No" : "Yes") + "\n";
    for (size_t i = 0; i < pages.size(); ++i)
        text += "[Page " + std::to_string(i + 1) + "]\nFileName=" + pages[i] + "\n";
    const bool written = files::ReplaceFileContents(*groupFile, text);
    if (!written)
        *why = "the group file could not be written";
    return written;
}

} // namespace

FaxPageMode FaxPageModeOf(int faxConverting)
{
    if (faxConverting == 1)
        return { 204, 98, false, "tif" };
    if (faxConverting == 3)
        return { 200, 200, true, "jpg" };
    return { 204, 196, false, "tif" };
}

PrintableKind PrintableKindOf(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    if (std::find(std::begin(kOfficeExtensions), std::end(kOfficeExtensions), extension) != std::end(kOfficeExtensions))
        return PrintableKind::Office;
    if (std::find(std::begin(kPdfExtensions), std::end(kPdfExtensions), extension) != std::end(kPdfExtensions))
        return PrintableKind::Pdf;
    return PrintableKind::None;
}

bool PrintToFaxPages(const std::string& document, int faxConverting, const FaxPrinterSettings& settings,
    FaxPrinterJob* job, std::string* why)
{
    const PrintableKind kind = PrintableKindOf(document);
    std::error_code error;
    // With the error argument a missing file makes is_regular_file return false instead of
    // throwing.
    if (kind == PrintableKind::None || !fs::is_regular_file(document, error)) {
        *why = kind == PrintableKind::None ? "not a document the fax printer prints" : "the document cannot be read";
        return false;
    }
    // On failure file_size returns the largest value, not 0, so an unreadable file passes here and
    // is reported by the copy below.
    if (fs::file_size(document, error) == 0) {
        *why = "the document is empty";
        return false;
    }
    // The result needs no test: if the spool folder is still missing, mkdtemp fails too.
    fs::create_directories(settings.spoolFolder, error);
    // mkdtemp overwrites the six X characters in place, so this must be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (fs::path(settings.spoolFolder) / "job-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        *why = "no spool folder for the job";
        return false;
    }
    const fs::path folder = pattern;
    // The job works on its own copy under a plain name: the document's name is no option to
    // the tools, and the job never touches the original.
    const fs::path copy = folder / ("document." + LowerExtension(document));
    fs::copy_file(document, copy, error);
    const FaxPageMode mode = FaxPageModeOf(faxConverting);
    // A PDF or PostScript file is rendered from the copy itself; OfficeToPdf changes this to the
    // PDF it made.
    fs::path pdf = copy;
    bool printed = !error
        && (kind == PrintableKind::Pdf || OfficeToPdf(copy, folder, settings.timeLimitSeconds, &pdf, why))
        && RenderPages(pdf, folder, mode, settings.timeLimitSeconds, why)
        && WriteGroupFile(folder, mode.colour, &job->groupFile, why);
    // Here error still holds the result of copy_file, since the steps above do not touch it. This
    // test must stay ahead of remove_all, which overwrites it.
    if (error)
        *why = "the document cannot be read";
    if (!printed) {
        fs::remove_all(folder, error);
        return false;
    }
    // On success only the pages and the group file stay. Removing a profile that was never made is
    // not an error.
    fs::remove_all(folder / "profile", error);
    fs::remove(copy, error);
    if (pdf != copy)
        fs::remove(pdf, error);
    job->folder = folder.string();
    return true;
}

std::vector<std::string> GroupFilePages(const std::string& groupFile)
{
    std::vector<std::string> pages;
    std::error_code error;
    // Both sides of the later comparison go through weakly_canonical, which resolves links and
    // ".." and accepts paths that do not exist. "/spool/job-a/../x.tif" becomes "/spool/x.tif",
    // whose parent is not the job folder.
    const fs::path folder = fs::weakly_canonical(fs::path(groupFile), error).parent_path();
    std::string append = ini::ReadString(groupFile, kGroupSection, "Append Image Enabled", "No");
    std::transform(append.begin(), append.end(), append.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The 1 << 20 (1048576) only bounds the loop; normally the first section without a FileName
    // ends it.
    const int last = append == "yes" ? 1 : 1 << 20;
    for (int page = 1; page <= last; ++page) {
        const std::string name = ini::ReadString(groupFile, "Page " + std::to_string(page), "FileName", "");
        if (name.empty())
            break;
        // A name that leads out of the job's folder is not the job's page.
        const fs::path file = fs::weakly_canonical(fs::path(name), error);
        if (!error && file.parent_path() == folder)
            pages.push_back(file.string());
    }
    return pages;
}

void ClearSpool(const std::string& spoolFolder)
{
    std::error_code error;
    // A missing spool folder yields an empty range instead of an exception. Entries whose names do
    // not start with "job-" are left alone.
    for (const auto& entry : fs::directory_iterator(spoolFolder, error))
        if (entry.path().filename().string().rfind("job-", 0) == 0)
            fs::remove_all(entry.path(), error);
}
