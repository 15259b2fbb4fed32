#pragma once

#include <string>

#include "outside/imaging/PageImage.h"

// Pages and files the tests make for themselves.
namespace fixtures {

// A 1-bit page with a black band whose height tells the page apart (page n: 10 * (n + 1) rows).
imaging::PageImage NumberedBilevelPage(int width, int height, int number, int xDpi, int yDpi);
imaging::PageImage GreyPage(int width, int height);
// A Group 4 TIFF of `pages` pages of 1728 x 2200 at 204 x 196 dpi under the test's folder.
std::string WriteGroup4Tiff(const std::string& name, int pages);
// Points the first strip of page `page` past the end of the file, so that page cannot load.
void BreakTiffPage(const std::string& path, int page);
std::string TestPath(const std::string& name);
// The number of pages pdfinfo reports, -1 when it cannot read the file.
int PdfPageCount(const std::string& path);

} // namespace fixtures
