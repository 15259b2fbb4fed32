/*
 * Decides from a page's form and palette which commands apply to it, and builds the file names for
 * a cut.
 */
#include "imaging/PageEdits.h"

#include <algorithm>

namespace pageedits {

bool CanConvertTo(const imaging::PageImage& page, imaging::FaxForm form)
{
    return !page.IsNull() && !imaging::IsInFaxForm(page, form);
}

bool HasGreyColourTable(const imaging::PageImage& page)
{
    const auto& table = page.Palette();
    // The check for an empty table is needed because all_of is true for an empty range.
    return !table.empty() && std::all_of(table.begin(), table.end(), [](imaging::Rgb c) {
        return imaging::RedOf(c) == imaging::GreenOf(c) && imaging::GreenOf(c) == imaging::BlueOf(c);
    });
}

CutNames CutFileNames(const std::string& path, int y)
{
    // Only the file name's '.' starts the extension, never one in a folder name.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    // For "/a.b/scan.tif" and y = 120 the stem is "/a.b/scan120", giving "/a.b/scan120~1.tif" and
    // "/a.b/scan120~2.tif".
    const std::string stem = (hasExtension ? path.substr(0, dot) : path) + std::to_string(y);
    return { stem + "~1.tif", stem + "~2.tif" };
}

} // namespace pageedits
