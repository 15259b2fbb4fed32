/*
 * Builds the title text of an image document from its path, page position and display flags, and
 * exchanges the mode bits in the flags word.
 */
#include "imaging/DisplayMode.h"

namespace display {

std::uint16_t WithMode(std::uint16_t flags, std::uint16_t mode)
{
    return std::uint16_t((flags & ~(kNormal | kFit | kScale)) | mode);
}

std::string DisplayModeText(std::uint16_t flags, const ZoomRatio& zoom)
{
    std::string text;
    // Several bits can be set together, since WithMode leaves FitScreen and FitToWidth alone; the
    // first match in this order names the mode.
    if (flags & kNormal)
        text = "Normal";
    else if (flags & kScale)
        text = "Scale";
    else if (flags & kFit)
        text = "Preview";
    else if (flags & kFitScreen)
        text = "FitScreen";
    else if (flags & kFitToWidth)
        text = "FitToWidth";
    if (flags & kCenter)
        text += " Center";
    if (flags & (kNormal | kScale))
        text += " " + std::to_string(zoom.hNum) + ":" + std::to_string(zoom.hDen);
    return text;
}

std::string DocumentTitle(
    const std::string& path, int pageCount, int currentPage, std::uint16_t flags, const ZoomRatio& zoom)
{
    std::string title = path;
    // currentPage counts from 0: index 2 in a file of 5 pages gives ": 3 of 5".
    if (pageCount > 1)
        title += ": " + std::to_string(currentPage + 1) + " of " + std::to_string(pageCount);
    return title + " | " + DisplayModeText(flags, zoom);
}

} // namespace display
