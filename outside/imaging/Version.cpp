/*
 * Builds the version text of a component, adding the libtiff release for the TIFF part.
 */
#include "outside/imaging/Version.h"

#include "outside/imaging/TiffFormat.h"

namespace imaging {
namespace {
constexpr const char* kLayerVersion = "1.0";
}

std::string GetComponentVersion(ImagingComponent component)
{
    std::string text = kLayerVersion;
    if (component == ImagingComponent::Tiff) {
        // "LIBTIFF, Version 4.5.0" gives "1.0 libtiff 4.5.0".
        const std::string library = TiffLibraryVersion();
        const std::size_t at = library.rfind(' ');
        text += " libtiff " + (at == std::string::npos ? library : library.substr(at + 1));
    }
    // Keeps the promised limit of 20 characters; "1.0 libtiff 4.5.0" takes 17.
    return text.substr(0, 20);
}

} // namespace imaging
