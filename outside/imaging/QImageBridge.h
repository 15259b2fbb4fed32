#pragma once

#include "outside/imaging/PageImage.h"

#include <QImage>

// Pages to QImage for display, painting and printing, and back (clipboard, rendered pages).
namespace imaging {

// 1 bit -> Format_Mono, 4 and 8 bits -> Format_Indexed8, 24 bits -> Format_RGB888, each with
// the page's colours and resolution. A null page gives a null image.
QImage ToQImage(const PageImage& page);

// Mono images -> 1 bit, indexed and grey images -> 8 bits, everything else -> 24 bits
// (transparent parts drawn on white).
PageImage FromQImage(const QImage& image);

} // namespace imaging
