/*
 * Holds a page as one block of rows from top to bottom, with a palette for depths up to 8 bits and
 * red, green, blue bytes at 24. Create is where the block is allocated and the fields that
 * describe it are set together, so a page is either complete or null. The pixel accessors find
 * their byte through Row and do not check coordinates, which callers must keep inside the page.
 * The free functions supply unit conversion, standard palettes and the size limit for decoders.
 */
#include "outside/imaging/PageImage.h"

#include <cstdlib>
#include <cstring>

namespace imaging {

// Adding 0.5 before the cut rounds to the nearest value: 204 dpi is 8031.48 and becomes 8031,
// which PixelsPerMeterToDpi turns back into 204.
int DpiToPixelsPerMeter(int dpi)
{
    return int(double(dpi) * 39.37 + 0.5);
}

int PixelsPerMeterToDpi(int ppm)
{
    return int(double(ppm) / 39.37 + 0.5);
}

// Up to 16 MiB of pixels are allowed for any input; beyond that the input must hold about 1 byte
// for each 1024 of pixels. A 5000 x 5000 colour page takes 75,000,000 bytes and so needs at least
// 73,242 bytes of input.
bool WithinDecodeBudget(std::size_t pixelBytes, std::size_t inputBytes)
{
    constexpr std::size_t kFreeBytes = std::size_t(16) << 20;
    constexpr std::size_t kExpansion = 1024;
    return pixelBytes <= kFreeBytes || pixelBytes / kExpansion <= inputBytes;
}

std::vector<Rgb> BlackWhitePalette()
{
    return { MakeRgb(0, 0, 0), MakeRgb(255, 255, 255) };
}

std::vector<Rgb> Vga16Palette()
{
    static constexpr int kVga[16][3] = { { 0, 0, 0 }, { 128, 0, 0 }, { 0, 128, 0 }, { 128, 128, 0 }, { 0, 0, 128 },
        { 128, 0, 128 }, { 0, 128, 128 }, { 192, 192, 192 }, { 128, 128, 128 }, { 255, 0, 0 }, { 0, 255, 0 },
        { 255, 255, 0 }, { 0, 0, 255 }, { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 } };
    std::vector<Rgb> p;
    for (const auto& c : kVga)
        p.push_back(MakeRgb(c[0], c[1], c[2]));
    return p;
}

// Spreads the entries evenly from black to white: with 16 entries the step is 17, so entry 5 is
// 85. A single entry is black, which also avoids dividing by zero.
std::vector<Rgb> GreyPalette(int entries)
{
    std::vector<Rgb> p;
    for (int i = 0; i < entries; ++i) {
        const int v = entries > 1 ? i * 255 / (entries - 1) : 0;
        p.push_back(MakeRgb(v, v, v));
    }
    return p;
}

// The block comes from malloc, so it has to be released with free, not delete.
void PageImage::FreeBytes::operator()(std::uint8_t* p) const
{
    std::free(p);
}

// Rows are padded to whole 32-bit words: 1728 dots at 1 bit take 216 bytes, and 1729 take 220.
std::size_t PageImage::StrideFor(int width, int bitsPerPixel)
{
    return ((std::size_t(width) * std::size_t(bitsPerPixel) + 31) / 32) * 4;
}

bool PageImage::SizeAllowed(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return false;
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    return StrideFor(width, bitsPerPixel) * std::size_t(height) <= kMaxPixelBytes;
}

PageImage PageImage::Create(int width, int height, int bitsPerPixel)
{
    PageImage page;
    if (!SizeAllowed(width, height, bitsPerPixel))
        return page;
    const std::size_t stride = StrideFor(width, bitsPerPixel);
    // malloc reports a shortage as null instead of throwing, so the caller gets the null page.
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(stride * std::size_t(height)));
    if (!bytes)
        return page;
    page.m_pixels.reset(bytes);
    page.m_width = width;
    page.m_height = height;
    page.m_bpp = bitsPerPixel;
    page.m_stride = stride;
    if (bitsPerPixel == 1)
        page.m_palette = BlackWhitePalette();
    else if (bitsPerPixel == 4)
        page.m_palette = Vga16Palette();
    else if (bitsPerPixel == 8)
        page.m_palette = GreyPalette(256);
    // All bits set is white at every depth with these palettes.
    std::memset(bytes, 0xFF, page.ByteCount());
    return page;
}

int PageImage::PixelIndex(int x, int y) const
{
    const std::uint8_t* row = Row(y);
    switch (m_bpp) {
    case 1:
        // The leftmost dot is the highest bit: x = 10 is in byte 1, shifted down by 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8:
        return row[x];
    default:
        return 0;
    }
}

void PageImage::SetPixelIndex(int x, int y, int index)
{
    std::uint8_t* row = Row(y);
    switch (m_bpp) {
    case 1: {
        const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
        // Only the pixel's own bit changes, as the other seven belong to its neighbours.
        if (index & 1)
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= std::uint8_t(~mask);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = std::uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F));
        else
            row[x >> 1] = std::uint8_t((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case 8:
        row[x] = std::uint8_t(index);
        break;
    default:
        break;
    }
}

Rgb PageImage::PixelColor(int x, int y) const
{
    if (m_bpp == 24) {
        const std::uint8_t* p = Row(y) + std::size_t(x) * 3;
        return MakeRgb(p[0], p[1], p[2]);
    }
    const int index = PixelIndex(x, y);
    // A palette may have fewer entries than the depth can address; an index past its end reads as
    // black.
    if (std::size_t(index) < m_palette.size())
        return m_palette[std::size_t(index)];
    return MakeRgb(0, 0, 0);
}

void PageImage::SetPixelColor(int x, int y, Rgb c)
{
    if (m_bpp != 24)
        return;
    std::uint8_t* p = Row(y) + std::size_t(x) * 3;
    p[0] = std::uint8_t(RedOf(c));
    p[1] = std::uint8_t(GreenOf(c));
    p[2] = std::uint8_t(BlueOf(c));
}

// At 1 bit both orders of black and white count as grey. At 4 and 8 bits only the even ramp from
// black to white does, so a new 4-bit page, which has the VGA palette, is not grey.
bool PageImage::IsGreyPalette() const
{
    if (m_bpp == 1 && m_palette.size() == 2) {
        const auto bw = BlackWhitePalette();
        return m_palette == bw || (m_palette[0] == bw[1] && m_palette[1] == bw[0]);
    }
    if (m_bpp == 8 || m_bpp == 4)
        return m_palette == GreyPalette(1 << m_bpp);
    return false;
}

PageImage PageImage::Copy() const
{
    if (IsNull())
        return {};
    PageImage copy = Create(m_width, m_height, m_bpp);
    if (copy.IsNull())
        return copy;
    // The same width and depth give the same stride, so the block can be copied whole, padding
    // included.
    std::memcpy(copy.Bits(), Bits(), ByteCount());
    copy.m_palette = m_palette;
    copy.m_xppm = m_xppm;
    copy.m_yppm = m_yppm;
    return copy;
}

} // namespace imaging
