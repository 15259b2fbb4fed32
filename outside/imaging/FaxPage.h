#pragma once

#include "outside/imaging/PageImage.h"

// Bringing any page to a form a fax machine takes, at the page's physical size. Preparation and
// the fax line both use this one conversion, so what is prepared is what goes out.
namespace imaging {

constexpr int kFaxPageWidth = 1728;

enum class FaxForm {
    Standard, // 1 bit, 204 x 98 dpi
    Fine, // 1 bit, 204 x 196 dpi
    Colour, // 24 bits, 200 x 200 dpi
};

// The bilevel form nearest to the page's own row resolution. A page with no resolution is
// taken as the fax form its shape suggests: wider than tall in dots is standard, else fine.
FaxForm NearestBilevelForm(const PageImage& page);

// True when the page is in the form already: its depth, 1728 dots wide, its resolution.
bool IsInFaxForm(const PageImage& page, FaxForm form);

// The page in the form: rows and columns resampled to the form's resolution (never relabelled),
// a page wider than 1728 dots scaled down to that width keeping its proportions, a narrower one
// centred on white. A grey or colour page goes to black and white legibly: light tones become
// white, dark ones black, and the tones between a clustered dot screen, so dark text on a
// coloured area stays visible while pale backgrounds cost no airtime. A page already in the
// form comes back unchanged. Null when memory runs out.
PageImage ToFaxPage(const PageImage& page, FaxForm form);

} // namespace imaging
