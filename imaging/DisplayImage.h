#pragma once

#include <QImage>
#include <QSize>

#include "outside/imaging/PageImage.h"

// The page as the screen draws it. 1, 8 and 24-bit pages are shown in place, without a copy
// (the QImage reads the page's own rows and must not outlive them); 4-bit pages are widened to
// 8 bits.
QImage DisplayImageOf(const imaging::PageImage& page);

// The page reduced to size for display. Bilevel and palette pages go through grey or colour
// first, so that thin black strokes of a fax page turn grey instead of vanishing.
QImage ReducedDisplayImage(const QImage& source, QSize size);

// A page made from an outside picture (the clipboard's): bilevel and 8-bit indexed pictures
// keep their depth and palette, everything else becomes 24 bits. Null for none or no memory.
imaging::PageImage PageImageFromQImage(const QImage& image);
