#pragma once

// FaxFormat (config.dat "Fax DPI").
enum FaxFormat : int {
    kFaxFormatStandard = 1, // bilevel 204x98 dpi, docpages.tif
    kFaxFormatFine = 2, // bilevel 204x196 dpi, docpages.tif
    kFaxFormatColour = 3, // 24-bit 200x200 dpi, docpages00001.jpg onwards
};

// Image type codes of the document pages for the fax library (config.dat "ImageType"), with
// the compression value the fax parameters then carry: 1, 2, 4, and 1 for colour.
enum ImageTypeCode : int {
    kImageG3OneDim = 16,
    kImageG3TwoDim = 19,
    kImageG4 = 20,
    kImageColourJpeg = 22,
};
