#pragma once

#include <string>

// The rules of the cover page editor program that need no window.

// Where OK in the filler saves the page: the template's file name with its suffix replaced by
// "tif" ("offer.cpg" gives "offer.tif"), in the template's own folder; a name without a suffix
// gets ".tif" added. A dot in a folder name never counts.
std::string FillerOutputPath(const std::string& templatePath);

// The formats of "Save Cover Page As...", by filter index 1-5.
struct SaveAsFormat {
    const char* filter;
    int mode;
    int format;
};
constexpr int kSaveAsFormatCount = 5;
extern const SaveAsFormat kSaveAsFormats[kSaveAsFormatCount];

// The template both cover-page file dialogs start on: Images/Personal_Color.CPG of the
// program folder when it exists, else empty.
std::string InitialTemplatePath(const std::string& programFolder);
