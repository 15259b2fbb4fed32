#pragma once

#include "outside/imaging/PageImage.h"

// Scanned-page repair: straightening a skewed page and removing specks.
namespace imaging {

// The skew of the text lines in degrees (positive: lines rise to the right), searched within
// +-maxDegrees by the sharpness of the row profile of the ink.
double FindSkew(const PageImage& page, bool whiteBackground, double maxDegrees = 10.0);

// Turns the page so its lines are level; the page keeps its size and depth. Uncovered corners
// get the background colour when fillBackground, else the ink colour. Null on a null page.
PageImage Deskew(const PageImage& page, bool whiteBackground, bool fillBackground);

// Removes specks from 1-bit and 8-bit pages: a pixel flips to its neighbours' colour when at
// least percent (60..100) of its neighbours disagree with it. slow looks at the 5x5
// neighbourhood in two passes, fast at the 3x3 one in one pass. Null for other depths.
PageImage Clean(const PageImage& page, int percent, bool slow);

} // namespace imaging
