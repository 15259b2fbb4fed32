/*
 * Changes the depth, polarity and tone of a page, either in place or as a new page that keeps the
 * source's resolution. Tone changes go through a 256-entry table: MakeGreyTable or
 * BrightnessContrast fills it and ApplyGreyTable applies it. Invert and ApplyGreyTable both choose
 * between rewriting the samples and rewriting the palette, with IsIdentityGreyPalette deciding for
 * 8-bit pages.
 */
#include "outside/imaging/Tone.h"

#include "outside/imaging/PixelAccess.h"

#include <algorithm>
#include <cstring>

namespace imaging {
namespace {

Rgb MapColour(Rgb c, const GreyTable& t)
{
    return MakeRgb(t[std::size_t(RedOf(c))], t[std::size_t(GreenOf(c))], t[std::size_t(BlueOf(c))]);
}

// True only when each index equals its own grey level, so a change to the pixel value is the same
// as a change to the colour.
bool IsIdentityGreyPalette(const PageImage& page)
{
    return page.BitsPerPixel() == 8 && page.Palette() == GreyPalette(256);
}

} // namespace

bool Invert(PageImage& page)
{
    if (page.IsNull())
        return false;
    // Black/white and plain grey pages keep their palette, so their pixels are inverted.
    if (page.BitsPerPixel() == 24 || page.BitsPerPixel() == 1 || IsIdentityGreyPalette(page)) {
        for (std::size_t i = 0; i < page.ByteCount(); ++i)
            page.Bits()[i] = std::uint8_t(~page.Bits()[i]);
        return true;
    }
    std::vector<Rgb> palette = page.Palette();
    for (Rgb& c : palette)
        c = MakeRgb(255 - RedOf(c), 255 - GreenOf(c), 255 - BlueOf(c));
    page.SetPalette(std::move(palette));
    return true;
}

PageImage To8Bit(const PageImage& page)
{
    if (page.IsNull())
        return {};
    if (page.BitsPerPixel() == 8)
        return page.Copy();
    PageImage out;
    if (page.BitsPerPixel() == 24) {
        out = GreyPageFromPlane(GreyPlane(page), page.Width(), page.Height());
    } else {
        out = PageImage::Create(page.Width(), page.Height(), 8);
        if (out.IsNull())
            return out;
        std::vector<Rgb> palette = page.Palette();
        // A 1-bit or 4-bit page has fewer colours, so black fills the entries up to 256 while the
        // copied indices keep their meaning.
        palette.resize(256, MakeRgb(0, 0, 0));
        out.SetPalette(palette);
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x)
                out.Row(y)[x] = std::uint8_t(page.PixelIndex(x, y));
    }
    CopyResolution(page, out);
    return out;
}

PageImage To24Bit(const PageImage& page)
{
    if (page.IsNull())
        return {};
    PageImage out = RgbPageFromPlane(RgbPlane(page), page.Width(), page.Height());
    CopyResolution(page, out);
    return out;
}

// Slope 1 at value 0, pivoting on level 128. With value 128 and dy 10, level 200 becomes 72 * 384
// / 256 + 128 + 10 = 246.
GreyTable MakeGreyTable(int value, int dy)
{
    GreyTable t {};
    for (int i = 0; i < 256; ++i)
        t[std::size_t(i)] = std::uint8_t(std::clamp((i - 128) * (256 + value) / 256 + 128 + dy, 0, 255));
    return t;
}

bool ApplyGreyTable(PageImage& page, const GreyTable& table)
{
    if (page.IsNull())
        return false;
    if (page.BitsPerPixel() == 24 || IsIdentityGreyPalette(page)) {
        for (int y = 0; y < page.Height(); ++y) {
            std::uint8_t* row = page.Row(y);
            const int n = page.Width() * (page.BitsPerPixel() == 24 ? 3 : 1);
            for (int x = 0; x < n; ++x)
                row[x] = table[row[x]];
        }
        return true;
    }
    // Here 1-bit pages also go through the palette, since their pixels hold indices and not levels
    // the table could map.
    std::vector<Rgb> palette = page.Palette();
    for (Rgb& c : palette)
        c = MapColour(c, table);
    page.SetPalette(std::move(palette));
    return true;
}

PageImage BrightnessContrast(const PageImage& page, int brightness, int contrast)
{
    if (page.IsNull())
        return {};
    const int b = std::clamp(brightness, -100, 100);
    const int c = std::clamp(contrast, -100, 100);
    // Contrast scales around mid-grey by 0..2 (from -100 to 100); brightness shifts by up to a full range.
    GreyTable t {};
    // With contrast 50 and brightness 20, level 200 gives 108 + 128 + 51 = 287, which the clamp
    // holds at 255.
    for (int i = 0; i < 256; ++i)
        t[std::size_t(i)] = std::uint8_t(std::clamp((i - 128) * (100 + c) / 100 + 128 + b * 255 / 100, 0, 255));
    PageImage out = page.Copy();
    if (out.IsNull() || !ApplyGreyTable(out, t))
        return {};
    return out;
}

bool SetResolution(PageImage& page, int xDpi, int yDpi)
{
    if (page.IsNull() || xDpi < 1 || yDpi < 1 || xDpi > 65535 || yDpi > 65535)
        return false;
    page.SetDpi(xDpi, yDpi);
    return true;
}

} // namespace imaging
