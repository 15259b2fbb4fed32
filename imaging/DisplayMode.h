#pragma once

#include <cstdint>
#include <string>

// The display flags word of an image view and the texts the document title shows for it.
namespace display {

constexpr std::uint16_t kNormal = 0x04;
constexpr std::uint16_t kFit = 0x08;
constexpr std::uint16_t kScale = 0x40;
constexpr std::uint16_t kCenter = 0x80;
constexpr std::uint16_t kFitScreen = 0x100;
constexpr std::uint16_t kChangedImage = 0x800;
constexpr std::uint16_t kFitToWidth = 0x1000;
constexpr std::uint16_t kInitialFlags = kScale;

// Sets one of Normal, Fit and Scale, clearing the other two and keeping every other bit.
std::uint16_t WithMode(std::uint16_t flags, std::uint16_t mode);

// Horizontal and vertical zoom as numerator and denominator.
struct ZoomRatio {
    int hNum = 1;
    int hDen = 1;
    int vNum = 1;
    int vDen = 1;
    bool operator==(const ZoomRatio&) const = default;
};

// "Normal 2:1", "Scale 1:1", "Preview", "Preview Center"...: the part after " | " in the title.
std::string DisplayModeText(std::uint16_t flags, const ZoomRatio& zoom);

// The title of an image document: the path, ": n of m" for files of more than one page, then
// " | " and the display mode text.
std::string DocumentTitle(
    const std::string& path, int pageCount, int currentPage, std::uint16_t flags, const ZoomRatio& zoom);

} // namespace display
