/*
 * Works on file paths and dialog filters purely as text, without touching the disk. One part
 * classifies a path by its extension or cuts it down to its folder. The other builds filter
 * strings in the form Qt's file dialogs take, "Name (*.a *.b);;Name (*.c)", either from the
 * built-in table or from "|"-separated pairs.
 */
#include "shell/DocumentPaths.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {
// Kept in lower case and without the dot, because the path's extension is lowered and cut after
// the dot before comparing.
constexpr const char* kOfficeExtensions[] = { "doc", "docx", "htm", "html", "rtf", "xls", "xlsx", "pps", "ppt", "pptx", "pdf" };

struct Filter {
    const char* description;
    const char* patterns;
};
constexpr Filter kOpenFilters[] = {
    { "All Supported Files",
        "*.BMP;*.TIF;*.TIFF;*.JPG;*.TGA;*.DCX;*.PCX;*.WMF;*.CLP;*.CAL;*.PNG;*.TXT;*.DOC;*.DOCX;*"
        ".RTF;*.XLS;*.XLSX;*.PPS;*.PPT;*.PPTX;*.HTM;*.HTML;*.pdf" },
    { "Microsoft Word Documents", "*.DOC;*.DOCX;*.RTF" },
    { "Microsoft Excel Documents", "*.XLS;*.XLSX" },
    { "Microsoft Power Point Documents", "*.PPS;*.PPT;*.PPTX" },
    { "HTML Files", "*.HTM;*.HTML" },
    { "PDF Files", "*.PDF" },
    { "Bitmap Format", "*.BMP" },
    { "DCX", "*.DCX" },
    { "Paintbrush PCX", "*.PCX" },
    { "TGA File Format", "*.TGA" },
    { "TIFF File Format", "*.TIF;*.TIFF" },
    { "Windows Metafile", "*.WMF" },
    { "Clipboard Format", "*.CLP" },
    { "CALS Format", "*.CAL" },
    { "JPEG Format", "*.jpg" },
    { "PNG File Format", "*.png" },
    { "ASCII Text File", "*.TXT" },
    { "All Files", "*" },
};

std::string Lower(std::string text)
{
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
} // namespace

bool IsOfficeDocument(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/jobs.doc/scan" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string extension = Lower(path.substr(dot + 1));
    return std::any_of(std::begin(kOfficeExtensions), std::end(kOfficeExtensions),
        [&](const char* known) { return extension == known; });
}

std::string WorkDirOf(const std::string& chosenPath)
{
    const size_t slash = chosenPath.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    // "/home/a/x.tif" gives "/home/a", but "/x.tif" must give "/", since cutting at position 0
    // would leave nothing. A bare "x.tif" has already returned empty.
    return slash == 0 ? std::string("/") : chosenPath.substr(0, slash);
}

// File names on Linux compare with their letter case, so every pattern is offered in
// both cases ("*.BMP" also finds "scan.bmp").
std::string OpenFileFilters()
{
    std::string filters;
    for (const Filter& filter : kOpenFilters) {
        std::vector<std::string> patterns;
        const std::string list = filter.patterns;
        for (size_t start = 0; start <= list.size();) {
            // When no ";" is left, find returns npos and min turns it into the list's size, so the
            // last pattern is taken whole and the next start passes the end.
            size_t end = std::min(list.find(';', start), list.size());
            const std::string lower = Lower(list.substr(start, end - start));
            std::string upper = lower;
            std::transform(
                upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
            // A pattern without letters, such as "*", is the same in both cases and is listed
            // once.
            for (const std::string& p : { lower, upper })
                if (std::find(patterns.begin(), patterns.end(), p) == patterns.end())
                    patterns.push_back(p);
            start = end + 1;
        }
        std::string joined;
        for (const std::string& p : patterns)
            joined += (joined.empty() ? "" : " ") + p;
        // The TIFF row becomes "TIFF File Format (*.tif *.TIF *.tiff *.TIFF)", with ";;" before
        // every row but the first.
        filters += (filters.empty() ? "" : ";;") + std::string(filter.description) + " (" + joined + ")";
    }
    return filters;
}

std::string DialogFiltersFromPairs(const std::string& pairs)
{
    std::vector<std::string> parts;
    for (size_t start = 0; start < pairs.size();) {
        const size_t end = std::min(pairs.find('|', start), pairs.size());
        parts.push_back(pairs.substr(start, end - start));
        start = end + 1;
    }
    std::string filters;
    // Parts are taken two at a time: "Text|*.a;*.b||" splits into "Text", "*.a;*.b" and an empty
    // part, giving "Text (*.a *.b)". A description left without patterns is dropped, and an empty
    // description ends the list.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        std::string patterns = parts[i + 1];
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        // A description that already names its patterns keeps them once.
        std::string description = parts[i];
        // "Text (*.a)" is cut to "Text" before its patterns are appended. The cut is at the first
        // " (", so any earlier bracketed words in a description go too.
        if (const size_t paren = description.find(" ("); paren != std::string::npos)
            description.erase(paren);
        filters += (filters.empty() ? "" : ";;") + description + " (" + patterns + ")";
    }
    return filters;
}
