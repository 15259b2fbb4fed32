#pragma once

#include "outside/imaging/PageImage.h"
#include "tests/support/CommandOutput.h"

#include <gtest/gtest.h>

#include <string>

// Small pages made by the tests, one per depth, with patterns that show any lost or shifted bit.
imaging::PageImage MakeBilevelPage(int width = 37, int height = 23);
imaging::PageImage MakeGreyPage(int width = 33, int height = 17);
imaging::PageImage MakePalette4Page(int width = 19, int height = 11);
imaging::PageImage MakeColourPage(int width = 29, int height = 13);

// A fresh file name under the test's temporary folder.
std::string TempPath(const std::string& name);

// GraphicsMagick's own decoding of the file's first page as a 24-bit page (null when it fails).
imaging::PageImage GmDecode(const std::string& path, int width, int height);

// Largest difference of any colour channel between the pages (sizes must match, else 999).
int MaxColourDifference(const imaging::PageImage& a, const imaging::PageImage& b);

// Exact comparison of colours at every pixel.
::testing::AssertionResult SameColours(const imaging::PageImage& a, const imaging::PageImage& b);
