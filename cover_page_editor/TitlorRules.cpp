/*
 * Supplies the paths and save formats that the editor's dialogs and filler work with.
 */
#include "cover_page_editor/TitlorRules.h"

#include <filesystem>
#include <system_error>

// SaveAs picks an entry by filter index minus one, so the order here is the order in the dialog.
const SaveAsFormat kSaveAsFormats[kSaveAsFormatCount] = {
    { "TIFF Format for faxing(*.tif)", 0, 0 },
    { "JPEG Format(*.jpg)", 1, 3 },
    { "JPEG L*A*B Format for color faxing(*.jpg)", 1, 4 },
    { "GammaLink TIFF Format (*.tif)", 1, 1 },
    { "Bicom/NMS TIFF Format (*.tif)", 1, 2 },
};

std::string FillerOutputPath(const std::string& templatePath)
{
    const std::size_t slash = templatePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = templatePath.rfind('.');
    // A leading dot names a hidden file, not a suffix.
    if (dot == std::string::npos || dot <= nameStart)
        return templatePath + ".tif";
    return templatePath.substr(0, dot + 1) + "tif";
}

std::string InitialTemplatePath(const std::string& programFolder)
{
    if (programFolder.empty())
        return {};
    const std::string path = programFolder + "/Images/Personal_Color.CPG";
    std::error_code ec;
    // With ec, a failed lookup counts as no file instead of throwing.
    return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}
