#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One page held in memory: 1, 4, 8 or 24 bits per pixel, rows top-down, each row padded to a
// multiple of 4 bytes (as a packed device-independent bitmap). 1-bit rows hold the leftmost
// pixel in the highest bit; 4-bit rows hold it in the high nibble; 1/4/8-bit pixels are
// palette indexes; 24-bit pixels are three bytes in the order red, green, blue.
//
// The page owns its pixels and can only be moved, never copied by accident: every page is freed
// exactly once, when its last owner goes away. Copy() makes an explicit duplicate.
//
// Resolution is kept as pixels per metre, as the page files store it: dpi x 39.37 rounded
// (204, 98, 196, 200 dpi give 8031, 3858, 7717, 7874). 0 means the file gave no resolution.
namespace imaging {

// 0xAARRGGBB, the same layout as QRgb.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b)
{
    return 0xFF000000u | (std::uint32_t(r & 0xFF) << 16) | (std::uint32_t(g & 0xFF) << 8) | std::uint32_t(b & 0xFF);
}
constexpr int RedOf(Rgb c)
{
    return int((c >> 16) & 0xFF);
}
constexpr int GreenOf(Rgb c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int BlueOf(Rgb c)
{
    return int(c & 0xFF);
}
// Luminance 0..255 (ITU-R BT.601 weights, integer).
constexpr int GreyOf(int r, int g, int b)
{
    return (r * 77 + g * 150 + b * 29 + 128) >> 8;
}
constexpr int GreyOf(Rgb c)
{
    return GreyOf(RedOf(c), GreenOf(c), BlueOf(c));
}

int DpiToPixelsPerMeter(int dpi); // dpi x 39.37 + 0.5, truncated
int PixelsPerMeterToDpi(int ppm); // ppm / 39.37 + 0.5, truncated

class PageImage {
public:
    // Pages larger than these are refused before any memory is taken.
    static constexpr int kMaxDimension = 65000;
    static constexpr std::size_t kMaxPixelBytes = std::size_t(768) << 20;

    PageImage() = default; // the null page
    PageImage(PageImage&&) noexcept = default;
    PageImage& operator=(PageImage&&) noexcept = default;
    PageImage(const PageImage&) = delete;
    PageImage& operator=(const PageImage&) = delete;
    ~PageImage() = default;

    // A white page (palette index of white for 1/4/8 bits) with the default palette of its
    // depth: 1 bit black/white, 4 bits the 16 VGA colours, 8 bits 256 greys, 24 bits none.
    // The null page when the size or depth is invalid, too large, or memory runs out.
    static PageImage Create(int width, int height, int bitsPerPixel);
    // True when a page of this size and depth would be accepted by Create().
    static bool SizeAllowed(int width, int height, int bitsPerPixel);
    static std::size_t StrideFor(int width, int bitsPerPixel);

    bool IsNull() const { return !m_pixels; }
    explicit operator bool() const { return !IsNull(); }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bpp; }
    std::size_t Stride() const { return m_stride; }
    std::size_t ByteCount() const { return m_stride * std::size_t(m_height); }

    std::uint8_t* Bits() { return m_pixels.get(); }
    const std::uint8_t* Bits() const { return m_pixels.get(); }
    std::uint8_t* Row(int y) { return m_pixels.get() + std::size_t(y) * m_stride; }
    const std::uint8_t* Row(int y) const { return m_pixels.get() + std::size_t(y) * m_stride; }

    // Palette of a 1/4/8-bit page: up to 2^bpp entries. Empty for 24 bits.
    const std::vector<Rgb>& Palette() const { return m_palette; }
    void SetPalette(std::vector<Rgb> palette) { m_palette = std::move(palette); }

    int XPixelsPerMeter() const { return m_xppm; }
    int YPixelsPerMeter() const { return m_yppm; }
    void SetPixelsPerMeter(int x, int y)
    {
        m_xppm = x;
        m_yppm = y;
    }
    int XDpi() const { return PixelsPerMeterToDpi(m_xppm); }
    int YDpi() const { return PixelsPerMeterToDpi(m_yppm); }
    void SetDpi(int x, int y) { SetPixelsPerMeter(DpiToPixelsPerMeter(x), DpiToPixelsPerMeter(y)); }

    // Pixel access for code where speed does not matter (tests, small pages).
    int PixelIndex(int x, int y) const; // 1/4/8 bits
    void SetPixelIndex(int x, int y, int index); // 1/4/8 bits
    Rgb PixelColor(int x, int y) const; // any depth (through the palette)
    void SetPixelColor(int x, int y, Rgb c); // 24 bits only

    // True when the palette is exactly ascending greys from black to white (1 and 8 bits) or
    // the page is 1 bit with a black/white palette in either order.
    bool IsGreyPalette() const;

    // An exact duplicate (pixels, palette, resolution); null when memory runs out.
    PageImage Copy() const;

private:
    struct FreeBytes {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t[], FreeBytes> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    std::size_t m_stride = 0;
    std::vector<Rgb> m_palette;
    int m_xppm = 0;
    int m_yppm = 0;
};

// A reader may take this much memory for the pixels of a page coded in inputBytes of data:
// run-length, Group 4 and similar codes shrink blank pages a thousandfold, but a tiny file that
// claims a huge page is refused before any memory is taken.
bool WithinDecodeBudget(std::size_t pixelBytes, std::size_t inputBytes);

// Default palettes of each depth.
std::vector<Rgb> BlackWhitePalette(); // index 0 black, 1 white
std::vector<Rgb> Vga16Palette();
std::vector<Rgb> GreyPalette(int entries);

} // namespace imaging
