#include "outside/scanner/ScanPage.h"

#include <cstring>

namespace scanner {

namespace {

// One sample of a line as 8 bits: 16-bit samples come in the host's byte order.
int Sample8(const uint8_t* line, int index, int depth)
{
    if (depth == 16) {
        uint16_t sample;
        std::memcpy(&sample, line + 2 * index, 2);
        return sample >> 8;
    }
    return line[index];
}

} // namespace

imaging::PageImage PageOf(const SANE_Parameters& p, const std::vector<uint8_t>& data, int dpi, std::string* why)
{
    const int lines = p.bytes_per_line > 0 ? int(data.size() / size_t(p.bytes_per_line)) : 0;
    const bool rgb = p.format == SANE_FRAME_RGB;
    if ((p.format != SANE_FRAME_GRAY && !rgb) || (p.depth != 1 && p.depth != 8 && p.depth != 16)
        || (rgb && p.depth == 1)) {
        *why = "The scanner sent its page in a form Sendwell cannot read.";
        return {};
    }
    if (p.pixels_per_line <= 0 || lines <= 0) {
        *why = "The scanner sent an empty page.";
        return {};
    }
    const int samples = p.pixels_per_line * (rgb ? 3 : 1);
    // Lines the device says are shorter than their pixels would be read past the data.
    const std::int64_t lineBytes
        = p.depth == 1 ? (std::int64_t(p.pixels_per_line) + 7) / 8 : std::int64_t(samples) * (p.depth / 8);
    if (p.bytes_per_line < lineBytes) {
        *why = "The scanner sent its page in a form Sendwell cannot read.";
        return {};
    }
    imaging::PageImage page = imaging::PageImage::Create(p.pixels_per_line, lines, p.depth == 1 ? 1 : rgb ? 24 : 8);
    if (!page) {
        *why = "The scanned page is too large.";
        return {};
    }
    if (p.depth == 1) // SANE's line art: a set bit is black
        page.SetPalette({ imaging::MakeRgb(255, 255, 255), imaging::MakeRgb(0, 0, 0) });
    for (int y = 0; y < lines; ++y) {
        const uint8_t* in = data.data() + size_t(y) * size_t(p.bytes_per_line);
        uint8_t* out = page.Row(y);
        if (p.depth == 1)
            std::memcpy(out, in, size_t(p.pixels_per_line + 7) / 8);
        else
            for (int i = 0; i < samples; ++i)
                out[i] = uint8_t(Sample8(in, i, p.depth));
    }
    page.SetDpi(dpi, dpi);
    return page;
}

} // namespace scanner
