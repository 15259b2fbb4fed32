#pragma once

#include <string>

// Version texts (at most 20 characters) of the parts of this layer, for the program's
// System Information dialog.
namespace imaging {

enum class ImagingComponent {
    ImageOperations, // dithering, tone and the other page operations
    Tiff, // TIFF, CALS and the fax codecs (with the libtiff release)
    Tga,
    Gif, // version only: the programs read no GIF files
    Pcx, // PCX and DCX
};

std::string GetComponentVersion(ImagingComponent component);

} // namespace imaging
