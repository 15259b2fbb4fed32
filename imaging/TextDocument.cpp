/*
 * Holds the page sizes and resolutions of the fax presets and renders a text file into pages that
 * fit them. RenderTextFile produces the pages and passes each through AdjustTextPage, which
 * chooses colour conversion or scaling by the resolution. The preset functions only look up
 * numbers and share no state.
 */
#include "imaging/TextDocument.h"

#include <cstdlib>

#include "outside/imaging/Scale.h"
#include "outside/imaging/Tone.h"

namespace textdoc {

Resolution PresetResolution(int faxConverting)
{
    switch (faxConverting) {
    case 2:
        return { 204, 196 };
    case 3:
        return { 200, 200 };
    default:
        return { 204, 98 };
    }
}

// Other resolutions get 847, a width that IsLetterPage does not accept.
int InitialPageWidth(int presetYDpi)
{
    if (presetYDpi == 98 || presetYDpi == 196)
        return 848;
    return presetYDpi == 200 ? 850 : 847;
}

int InitialPageHeight(int presetYDpi)
{
    return presetYDpi == 200 ? 1100 : 1122;
}

// These numbers repeat those of PresetResolution, InitialPageWidth and InitialPageHeight, so a
// change must be made in both places.
PresetLayout LayoutOf(Preset preset)
{
    switch (preset) {
    case Preset::Fine:
        return { 848, 1122, 204, 196 };
    case Preset::Color:
        return { 850, 1100, 200, 200 };
    case Preset::Standard:
        break;
    }
    return { 848, 1122, 204, 98 };
}

// The vertical resolution identifies the preset, since Standard and Fine share 204 dpi across. On
// false, preset keeps its value.
bool PresetForYDpi(int yDpi, Preset& preset)
{
    switch (yDpi) {
    case 98:
        preset = Preset::Standard;
        return true;
    case 196:
        preset = Preset::Fine;
        return true;
    case 200:
        preset = Preset::Color;
        return true;
    default:
        return false;
    }
}

// "8,,16" gives 8, 0, 16 and "8," gives 8, 0. Stops after the sixteenth are dropped.
std::vector<int> ParseTabStops(const std::string& text)
{
    constexpr std::size_t kMaxTabStops = 16;
    std::vector<int> stops;
    if (text.empty())
        return stops;
    std::size_t start = 0;
    while (stops.size() < kMaxTabStops) {
        const std::size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Read as a decimal integer: leading digits count, anything else reads as 0.
        stops.push_back(int(std::strtol(piece.c_str(), nullptr, 10)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return stops;
}

namespace {
// The millimetre sizes are the inch ones times 25.4, rounded: 848 gives 21539 and 1122 gives
// 28499.
bool IsLetterPage(const imaging::TextPageParams& params)
{
    const bool inch = (params.flags & imaging::kTextUnitMillimetre) == 0;
    return inch ? params.pageWidth == 848 && params.pageHeight == 1122
                : params.pageWidth == 21539 && params.pageHeight == 28499;
}

// Keeps the old page when a conversion yields nothing, so a failed adjustment does not lose the
// rendered text.
void ReplaceWhenMade(imaging::PageImage& page, imaging::PageImage made)
{
    if (!made.IsNull())
        page = std::move(made);
}
} // namespace

void AdjustTextPage(imaging::PageImage& page, const imaging::TextPageParams& params)
{
    if (page.IsNull())
        return;
    if (params.xDpi == 200) {
        ReplaceWhenMade(page, imaging::To8Bit(page));
        ReplaceWhenMade(page, imaging::To24Bit(page));
        return;
    }
    if (params.xDpi != 204 || !IsLetterPage(params))
        return;
    int height = 0;
    if (params.yDpi == 98)
        height = 1100;
    else if (params.yDpi == 196)
        height = 2200;
    // Scaling fixes the pixel size, 1728 x 1100 at 98 dpi and 1728 x 2200 at 196; other vertical
    // resolutions leave the page unscaled.
    if (height != 0)
        ReplaceWhenMade(page, imaging::Scale(page, imaging::ScaleMethod::Bilinear, 1728, height));
}

RenderedText RenderTextFile(const imaging::TextPageParams& params)
{
    RenderedText rendered;
    imaging::TextRenderStatus status = imaging::TextRenderStatus::Failed;
    const int count = imaging::TextToImages(params, kMaxTextPages, rendered.pages, status);
    if (count <= 0 || status == imaging::TextRenderStatus::Failed) {
        // Pages made before a failure are discarded, so a failed result never carries part of the
        // text.
        rendered.pages.clear();
        return rendered;
    }
    // Every page goes out as a fax page, so every page gets the same adjustment.
    for (imaging::PageImage& page : rendered.pages)
        AdjustTextPage(page, params);
    rendered.failed = false;
    // Reaching the page limit still counts as success; cut tells the caller that text is missing.
    rendered.cut = status == imaging::TextRenderStatus::PageLimit;
    return rendered;
}

} // namespace textdoc
