#pragma once

#include <string>

#include "outside/imaging/FaxPage.h"
#include "outside/imaging/PageImage.h"

// The rules of the Image menu's commands that need no window: when each is offered, the file
// names of a cut, and the Clean percent kept in the program ini.
namespace pageedits {

// Convert To is offered unless the page already is in that fax form.
bool CanConvertTo(const imaging::PageImage& page, imaging::FaxForm form);

// The page's colour table is all grey (a table with no entries is not); the brightness and
// contrast command toggles the view's grey drag for such pages.
bool HasGreyColourTable(const imaging::PageImage& page);

// The two files a cut at row y writes: the path without the extension of its file name, then
// y and "~1.tif" or "~2.tif".
struct CutNames {
    std::string first; // "~1.tif": the part the cut gives second (the upper one)
    std::string second; // "~2.tif"
};
CutNames CutFileNames(const std::string& path, int y);
constexpr std::size_t kMaxCutPathLength = 244;

// [Methods_Settings] Clean_Slow and Clean_Fast: 60..100, 80 when unset.
inline constexpr const char* kCleanSlowKey = "Clean_Slow";
inline constexpr const char* kCleanFastKey = "Clean_Fast";
constexpr int kCleanDefault = 80;
constexpr int kCleanMinimum = 60;
constexpr int kCleanMaximum = 100;

} // namespace pageedits
