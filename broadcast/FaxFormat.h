#pragma once

// FaxFormat (config.dat "Fax DPI").
enum FaxFormat : int {
    kFaxFormatStandard = 1, // bilevel 204x98 dpi, docpages.tif
    kFaxFormatFine = 2, // bilevel 204x196 dpi, docpages.tif
    kFaxFormatColour = 3, // 24-bit 200x200 dpi, docpages00001.jpg onwards
};

// Image type codes of the document pages for the fax library (config.dat "ImageType").
enum ImageTypeCode : int {
    kImageG3OneDim = 16,
    kImageG3TwoDim = 19,
    kImageG4 = 20,
    kImageColourJpeg = 22,
};

// The compression value the fax parameters carry for an image type: 1, 2 or 4.
constexpr int CompressionForImageType(int imageType)
{
    switch (imageType) {
    case kImageG3TwoDim:
        return 2;
    case kImageG4:
        return 4;
    default:
        return 1;
    }
}
