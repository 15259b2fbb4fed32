#pragma once

#include <functional>
#include <string>
#include <vector>

// Bilevel (1 bit, 0 = white) TIFF page files as the tests and benchmarks feed them to the fax
// layer and the broadcast engine.
struct BilevelTiffLayout {
    int pages = 1;
    int width = 1728;
    int height = 32;
    float xDpi = 204;
    float yDpi = 98;
    int compression = 1; // libtiff's COMPRESSION_NONE; 4 = CCITT Group 4
};

// Paints one row of a page (bytes of 8 pixels, 1 = black); the row comes cleared.
using BilevelRowPainter = std::function<void(int page, int y, std::vector<unsigned char>& row)>;

// Writes the file; false when it cannot be written.
bool WriteBilevelTiff(const std::string& path, const BilevelTiffLayout& layout, const BilevelRowPainter& paint = {});
