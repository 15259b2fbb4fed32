/*
 * Converts between packed pages of any depth and plain byte planes without row padding, where
 * pixel x of row y starts at (y x width + x) x bytes per pixel. Image operations can work on such
 * a plane and then build a new page from it. A plane carries neither size nor resolution, so the
 * caller passes the size back in and uses CopyResolution to keep the resolution.
 */
#include "outside/imaging/PixelAccess.h"

#include <cstring>

namespace imaging {

// Judges the palette and not the pixels: one coloured entry gives false even if no pixel uses it.
// The order of the greys does not matter, and 24-bit pages give false without a look at their
// pixels.
bool IsGreyPage(const PageImage& page)
{
    if (page.BitsPerPixel() == 24)
        return false;
    for (Rgb c : page.Palette())
        if (RedOf(c) != GreenOf(c) || GreenOf(c) != BlueOf(c))
            return false;
    return true;
}

std::vector<std::uint8_t> GreyPlane(const PageImage& page)
{
    const int w = page.Width(), h = page.Height();
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h));
    // Each palette entry's grey is worked out once instead of once per pixel. Indexes beyond the
    // palette stay 0, so they come out black.
    std::uint8_t lut[256] = {};
    if (page.BitsPerPixel() != 24)
        for (std::size_t i = 0; i < page.Palette().size() && i < 256; ++i)
            lut[i] = std::uint8_t(GreyOf(page.Palette()[i]));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = page.Row(y);
        std::uint8_t* d = out.data() + std::size_t(y) * std::size_t(w);
        switch (page.BitsPerPixel()) {
        case 1:
            for (int x = 0; x < w; ++x)
                d[x] = lut[(s[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                d[x] = lut[(x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4)];
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                d[x] = lut[s[x]];
            break;
        default:
            // Weights the three bytes directly: pure red gives (255 x 77 + 128) >> 8 = 77.
            for (int x = 0; x < w; ++x)
                d[x] = std::uint8_t(GreyOf(s[3 * x], s[3 * x + 1], s[3 * x + 2]));
            break;
        }
    }
    return out;
}

std::vector<std::uint8_t> RgbPlane(const PageImage& page)
{
    const int w = page.Width(), h = page.Height();
    const std::size_t rowBytes = std::size_t(w) * 3;
    std::vector<std::uint8_t> out(rowBytes * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = out.data() + std::size_t(y) * rowBytes;
        if (page.BitsPerPixel() == 24) {
            // Only the pixel bytes are copied; the page's row padding stays behind.
            std::memcpy(d, page.Row(y), rowBytes);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const Rgb c = page.PixelColor(x, y);
            d[3 * x] = std::uint8_t(RedOf(c));
            d[3 * x + 1] = std::uint8_t(GreenOf(c));
            d[3 * x + 2] = std::uint8_t(BlueOf(c));
        }
    }
    return out;
}

// Grey must hold width x height bytes. With a threshold of 128, 127 turns black and 128 white; 0
// makes the whole page white and 256 makes it black.
PageImage ThresholdToBilevel(const std::vector<std::uint8_t>& grey, int width, int height, int threshold)
{
    PageImage page = PageImage::Create(width, height, 1);
    if (page.IsNull())
        return page;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = grey.data() + std::size_t(y) * std::size_t(width);
        std::uint8_t* d = page.Row(y);
        // Create() returns a white page, so the row is cleared to black (index 0) before the white
        // pixels are set.
        std::memset(d, 0, page.Stride());
        for (int x = 0; x < width; ++x)
            if (s[x] >= threshold)
                d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
    return page;
}

namespace {

// Plane must hold width x height x bytesPerPixel bytes. Rows are copied one by one because page
// rows are padded: 5 RGB pixels are 15 bytes in the plane but 16 in the page.
PageImage PageFromPlane(const std::vector<std::uint8_t>& plane, int width, int height, int bytesPerPixel)
{
    PageImage page = PageImage::Create(width, height, 8 * bytesPerPixel);
    if (page.IsNull())
        return page;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bytesPerPixel);
    for (int y = 0; y < height; ++y)
        std::memcpy(page.Row(y), plane.data() + std::size_t(y) * rowBytes, rowBytes);
    return page;
}

} // namespace

// The grey values can serve as palette indexes because Create() gives 8-bit pages a palette of 256
// greys.
PageImage GreyPageFromPlane(const std::vector<std::uint8_t>& grey, int width, int height)
{
    return PageFromPlane(grey, width, height, 1);
}

PageImage RgbPageFromPlane(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    return PageFromPlane(rgb, width, height, 3);
}

// A resolution of 0 is copied too, so the target then counts as having none.
void CopyResolution(const PageImage& from, PageImage& to)
{
    if (!to.IsNull())
        to.SetPixelsPerMeter(from.XPixelsPerMeter(), from.YPixelsPerMeter());
}

} // namespace imaging
