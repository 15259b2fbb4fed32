#pragma once

#include <string>
#include <vector>

#include "outside/imaging/PageImage.h"
#include "outside/imaging/TextPages.h"

// Text files opened as image documents: the layout the conversion dialog starts from, the tab
// stops it hands on, and the rendering into at most ten fax pages with the fax adjustments.
namespace textdoc {

constexpr int kMaxTextPages = 10;

struct Resolution {
    int xDpi = 204;
    int yDpi = 98;
};

// [Methods_Settings] Fax_Converting: 2 fine, 3 colour, anything else standard.
Resolution PresetResolution(int faxConverting);

// The page size the dialog starts with for the preset's vertical resolution (1/100 inch).
int InitialPageWidth(int presetYDpi);
int InitialPageHeight(int presetYDpi);

// The three preset boxes of the dialog and what each writes into the edits.
enum class Preset { Standard, Fine, Color };
struct PresetLayout {
    int width;
    int height;
    int xDpi;
    int yDpi;
};
PresetLayout LayoutOf(Preset preset);
// The box that matches the preset's vertical resolution (98, 196, 200); false for none.
bool PresetForYDpi(int yDpi, Preset& preset);

// Comma-separated decimal tab stops; at most 16 are kept, further pieces are ignored.
std::vector<int> ParseTabStops(const std::string& text);

// What the rendering gave: the pages, whether it failed, and whether text was left over past
// the last page.
struct RenderedText {
    std::vector<imaging::PageImage> pages;
    bool failed = true;
    bool cut = false;
};

// Renders the text file into at most ten pages and adjusts every page for the fax: a page at
// 200 dpi across becomes 24-bit colour; a letter page at 204 dpi across is scaled to the fax
// width (1728 x 1100 at 98 dpi down, 1728 x 2200 at 196).
RenderedText RenderTextFile(const imaging::TextPageParams& params);

// The adjustment above on one page (kept as it is when a conversion fails).
void AdjustTextPage(imaging::PageImage& page, const imaging::TextPageParams& params);

} // namespace textdoc
