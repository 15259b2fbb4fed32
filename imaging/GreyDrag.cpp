/*
 * Turns mouse distances into a contrast and a brightness, builds a 256-entry grey table from them
 * and writes it into a page's palette, leaving the pixels alone.
 */
#include "imaging/GreyDrag.h"

#include <algorithm>

namespace greydrag {

int ContrastValue(int dx)
{
    dx = std::clamp(dx, -255, 512);
    if (dx <= 256)
        return dx;
    // Each round halves the segment and doubles its slope, so a full segment adds 256 until step
    // reaches 1. For 300: base 256, factor 2, value 512, giving 512 + 44 * 2 = 600.
    int bound = 256;
    int step = 256;
    int base = 0;
    int factor = 1;
    int value = 256;
    while (bound < dx) {
        base = bound;
        if (step > 1)
            step /= 2;
        bound += step;
        factor *= 2;
        value += 256;
    }
    return value + (dx - base) * factor;
}

int ClampBrightness(int dy)
{
    return std::clamp(dy, -255, 256);
}

GreyTable AdjustmentTable(int contrast, int brightness)
{
    GreyTable table {};
    for (int i = 0; i < 256; ++i)
        table[i] = std::uint8_t(std::clamp((i - 128) * (256 + contrast) / 256 + 128 + brightness, 0, 255));
    return table;
}

bool ApplyTable(imaging::PageImage& page, const GreyTable& table, const std::vector<imaging::Rgb>& original)
{
    if (page.BitsPerPixel() != 8 || original.size() != 256)
        return false;
    std::vector<imaging::Rgb> palette(256);
    for (int i = 0; i < 256; ++i) {
        // Starts from the original colours, not the page's current palette, so repeated calls do
        // not add up.
        const int grey = table[std::size_t(imaging::GreyOf(original[std::size_t(i)]))];
        palette[std::size_t(i)] = imaging::MakeRgb(grey, grey, grey);
    }
    page.SetPalette(std::move(palette));
    return true;
}

} // namespace greydrag
