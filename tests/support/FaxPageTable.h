#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/imaging/PageImage.h"

// Source pages of every shape a fax broadcast meets, each with a ring drawn round in inches,
// and the checks that a page reached its fax form at its true size.
struct SourcePage {
    std::string name;
    imaging::PageImage page;
    double heightInches; // its physical height (an untagged page as the fax form it is nearest to)
};

// 300x300 A4, 200x200 letter, 204x98, 204x196, 1700 wide, no resolution tag, colour.
std::vector<SourcePage> SourcePageTable();
// The pages as one multi-page TIFF (bilevel pages Group 4, the colour page LZW).
bool WriteSourcePages(const std::string& path, const std::vector<SourcePage>& pages);

// A 24-bit page at 200 dpi: a pale background with a black box on a mid-tone blue area and dark
// text strokes on a mid-tone orange area (areas as below, in dots).
struct ColourTestPage {
    imaging::PageImage page;
    struct Area {
        int x, y, width, height;
    };
    Area blueArea, box, orangeArea, strokes;
};
ColourTestPage MakeColourTestPage();
// A page that runs from white to a pale tint, top to bottom, at 200 dpi.
imaging::PageImage MakePaleBackgroundPage();

// Share of black dots of a 1-bit page in an area given in inches from the top left corner.
double BlackShare(const imaging::PageImage& page, double left, double top, double width, double height);
double BlackShare(const imaging::PageImage& page);

// 1728 dots at 204 x 98 or 204 x 196, within 1 % of the source's height, the ring (measured
// below the top half inch, where a header band may be) round within 2 %.
::testing::AssertionResult IsTrueSizeFaxPage(const imaging::PageImage& page, double sourceHeightInches);

// What tiffinfo prints about the file, its errors included.
std::string TiffInfoReport(const std::string& path);
