/*
 * Reduces a page to few colours by pushing each pixel's rounding error onto neighbours still to be
 * visited, or by comparing its grey with a pattern or a fixed level. Dither and Halftone flatten
 * the page to a byte plane, pick a route and copy the resolution to the result last.
 * Floyd-Steinberg to 1 bit has a dedicated loop that both share; other kernels and depths go
 * through Diffuse, which is handed a function from pixel value to palette index. Rows run top to
 * bottom and pixels left to right, so the error may only travel right or down.
 */
#include "outside/imaging/Dither.h"

#include "outside/imaging/PixelAccess.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace imaging {
namespace {

// One share of a pixel's error: weight parts of the kernel's divisor go to the pixel dx across and
// dy down. With dy 0, dx must be positive, or the error would land on a finished pixel.
struct Tap {
    int dx, dy, weight;
};
struct Kernel {
    std::vector<Tap> taps;
    int divisor;
};

// In each kernel the weights add up to the divisor (7 + 3 + 5 + 1 = 16), so the error is passed on
// whole and the page keeps its average tone.
const Kernel& KernelFor(DitherKernel k)
{
    static const Kernel floyd { { { 1, 0, 7 }, { -1, 1, 3 }, { 0, 1, 5 }, { 1, 1, 1 } }, 16 };
    static const Kernel jarvis { { { 1, 0, 7 }, { 2, 0, 5 }, { -2, 1, 3 }, { -1, 1, 5 }, { 0, 1, 7 }, { 1, 1, 5 },
                                     { 2, 1, 3 }, { -2, 2, 1 }, { -1, 2, 3 }, { 0, 2, 5 }, { 1, 2, 3 }, { 2, 2, 1 } },
        48 };
    static const Kernel stucki { { { 1, 0, 8 }, { 2, 0, 4 }, { -2, 1, 2 }, { -1, 1, 4 }, { 0, 1, 8 }, { 1, 1, 4 },
                                     { 2, 1, 2 }, { -2, 2, 1 }, { -1, 2, 2 }, { 0, 2, 4 }, { 1, 2, 2 }, { 2, 2, 1 } },
        42 };
    static const Kernel sierraLite { { { 1, 0, 2 }, { -1, 1, 1 }, { 0, 1, 1 } }, 4 };
    switch (k) {
    case DitherKernel::JarvisJudiceNinke:
        return jarvis;
    case DitherKernel::Smooth:
        return stucki;
    case DitherKernel::Sharp:
        return sierraLite;
    default:
        return floyd;
    }
}

// Floyd-Steinberg to black and white, the hot path of fax conversion: one row of errors ahead.
PageImage FloydToBilevel(const std::vector<std::uint8_t>& grey, int w, int h)
{
    PageImage out = PageImage::Create(w, h, 1);
    if (out.IsNull())
        return out;
    // Errors are kept in sixteenths. The spare cell at each end takes the writes to x - 1 and x +
    // 1 at the page edges, so the inner loop needs no bounds test.
    std::vector<int> cur(std::size_t(w) + 2, 0), next(std::size_t(w) + 2, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = grey.data() + std::size_t(y) * std::size_t(w);
        std::uint8_t* d = out.Row(y);
        std::memset(d, 0, out.Stride());
        // After the swap this row still holds the errors spent two rows up, which would otherwise
        // be added again.
        std::fill(next.begin(), next.end(), 0);
        int* e = cur.data() + 1;
        int* n = next.data() + 1;
        for (int x = 0; x < w; ++x) {
            // On an untouched row, grey 100 turns black and leaves 700 sixteenths to its right;
            // the next 100 then reads 100 + 43 = 143 and turns white with error -112.
            const int v = s[x] + (e[x] >> 4);
            int err;
            if (v >= 128) {
                d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
                err = v - 255;
            } else {
                err = v;
            }
            e[x + 1] += err * 7;
            n[x - 1] += err * 3;
            n[x] += err * 5;
            n[x + 1] += err;
        }
        std::swap(cur, next);
    }
    return out;
}

// Generic error diffusion of one or three channels onto a palette (nearest entry by lookup).
template <typename Nearest>
void Diffuse(std::vector<std::uint8_t>& plane, int w, int h, int channels, const Kernel& kernel,
    const std::vector<Rgb>& palette, Nearest nearest, PageImage& out)
{
    // The kernel's reach sets the buffers: one error row for the current line and each line below
    // it, with maxDx spare pixels at both ends.
    int maxDy = 0, maxDx = 0;
    for (const Tap& t : kernel.taps) {
        maxDy = std::max(maxDy, t.dy);
        maxDx = std::max(maxDx, std::abs(t.dx));
    }
    const int rowLen = (w + 2 * maxDx) * channels;
    std::vector<std::vector<int>> rows(std::size_t(maxDy) + 1, std::vector<int>(std::size_t(rowLen), 0));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = plane.data() + std::size_t(y) * std::size_t(w) * std::size_t(channels);
        for (int x = 0; x < w; ++x) {
            int value[3];
            for (int c = 0; c < channels; ++c) {
                const int v = s[x * channels + c] + rows[0][std::size_t((x + maxDx) * channels + c)] / kernel.divisor;
                // Clamping before the error is taken keeps it from building up without limit, and
                // keeps the value within the range the index functions can look up.
                value[c] = std::clamp(v, 0, 255);
            }
            const int index = nearest(value);
            out.SetPixelIndex(x, y, index);
            const Rgb chosen = palette[std::size_t(index)];
            // A single channel is compared by grey alone; the other two entries are then not read.
            const int got[3] = { channels == 1 ? GreyOf(chosen) : RedOf(chosen), GreenOf(chosen), BlueOf(chosen) };
            for (int c = 0; c < channels; ++c) {
                const int err = value[c] - got[c];
                for (const Tap& t : kernel.taps) {
                    const int tx = x + t.dx;
                    // Shares that fall off the side are dropped, not given to other pixels.
                    if (tx < 0 || tx >= w)
                        continue;
                    rows[std::size_t(t.dy)][std::size_t((tx + maxDx) * channels + c)] += err * t.weight;
                }
            }
        }
        // The next line's errors move to the front, and the spent row goes to the back, cleared to
        // serve as the farthest line the kernel reaches.
        std::rotate(rows.begin(), rows.begin() + 1, rows.end());
        std::fill(rows.back().begin(), rows.back().end(), 0);
    }
}

int NearestIndex(const std::vector<Rgb>& palette, int r, int g, int b)
{
    int best = 0, bestD = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = RedOf(palette[i]) - r, dg = GreenOf(palette[i]) - g, db = BlueOf(palette[i]) - b;
        // Green weighs most and blue least. The largest possible distance, 9 * 255 * 255, is far
        // below the starting 1 << 30, and on a tie the lower index wins.
        const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace

std::vector<Rgb> CubePalette()
{
    std::vector<Rgb> p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(MakeRgb(r * 51, g * 51, b * 51));
    // Greys between the cube's own six.
    for (int i = 0; p.size() < 256; ++i) {
        // Forty greys fill indices 216 to 255, rising from 5 to 255 in steps of 6 or 7.
        const int v = 5 + i * 250 / 39;
        p.push_back(MakeRgb(v, v, v));
    }
    return p;
}

PageImage Dither(const PageImage& page, DitherKernel kernel, int bits)
{
    if (page.IsNull() || (bits != 1 && bits != 4 && bits != 8))
        return {};
    const int w = page.Width(), h = page.Height();
    PageImage out;
    if (bits == 1 && kernel == DitherKernel::FloydSteinberg) {
        out = FloydToBilevel(GreyPlane(page), w, h);
    } else if (bits == 1 || IsGreyPage(page)) {
        std::vector<std::uint8_t> grey = GreyPlane(page);
        out = PageImage::Create(w, h, bits);
        if (out.IsNull())
            return out;
        const std::vector<Rgb> palette = bits == 1 ? BlackWhitePalette() : GreyPalette(1 << bits);
        out.SetPalette(palette);
        const int levels = (1 << bits) - 1;
        // The level is computed by rounding instead of searching the palette: with 4 bits, 128
        // gives (128 * 15 + 127) / 255 = 8. With 1 bit the cut falls between 127 and 128.
        Diffuse(
            grey, w, h, 1, KernelFor(kernel), palette, [levels](const int* v) { return (v[0] * levels + 127) / 255; },
            out);
    } else {
        std::vector<std::uint8_t> rgb = RgbPlane(page);
        out = PageImage::Create(w, h, bits);
        if (out.IsNull())
            return out;
        const std::vector<Rgb> palette = bits == 4 ? Vga16Palette() : CubePalette();
        out.SetPalette(palette);
        // Nearest colour by a 32x32x32 table, built once per call.
        std::vector<std::uint8_t> table(32 * 32 * 32);
        // Each cell stands for 8 values a channel and is judged at its middle: 200 falls in cell
        // 25, judged as 204. Diffuse still measures the error from the exact value, so this
        // coarseness is passed on to the neighbours too.
        for (int r = 0; r < 32; ++r)
            for (int g = 0; g < 32; ++g)
                for (int b = 0; b < 32; ++b)
                    table[std::size_t((r << 10) | (g << 5) | b)]
                        = std::uint8_t(NearestIndex(palette, r * 8 + 4, g * 8 + 4, b * 8 + 4));
        Diffuse(
            rgb, w, h, 3, KernelFor(kernel), palette,
            [&table](const int* v) {
                return int(table[std::size_t(((v[0] >> 3) << 10) | ((v[1] >> 3) << 5) | (v[2] >> 3))]);
            },
            out);
    }
    CopyResolution(page, out);
    return out;
}

PageImage Halftone(const PageImage& page, HalftoneMethod method, int intensity)
{
    if (page.IsNull())
        return {};
    const int w = page.Width(), h = page.Height();
    std::vector<std::uint8_t> grey = GreyPlane(page);
    const int shift = std::clamp(intensity, -128, 128);
    // Clamped before narrowing to a byte, as 250 + 20 would otherwise wrap round to 14 and turn a
    // pale pixel dark.
    for (auto& v : grey)
        v = std::uint8_t(std::clamp(int(v) + shift, 0, 255));
    PageImage out;
    if (method == HalftoneMethod::ErrorDiffusion) {
        out = FloydToBilevel(grey, w, h);
    } else if (method == HalftoneMethod::OrderedDither) {
        static constexpr int kBayer[8][8] = { { 0, 32, 8, 40, 2, 34, 10, 42 }, { 48, 16, 56, 24, 50, 18, 58, 26 },
            { 12, 44, 4, 36, 14, 46, 6, 38 }, { 60, 28, 52, 20, 62, 30, 54, 22 }, { 3, 35, 11, 43, 1, 33, 9, 41 },
            { 51, 19, 59, 27, 49, 17, 57, 25 }, { 15, 47, 7, 39, 13, 45, 5, 37 }, { 63, 31, 55, 23, 61, 29, 53, 21 } };
        out = PageImage::Create(w, h, 1);
        if (out.IsNull())
            return out;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* d = out.Row(y);
            std::memset(d, 0, out.Stride());
            // Grey is scaled to 0..63 to compare with the tiled matrix; 128 gives 32, which
            // exceeds half of the 64 cells, so half the dots turn white.
            for (int x = 0; x < w; ++x)
                if (grey[std::size_t(y) * std::size_t(w) + std::size_t(x)] * 64 / 256 > kBayer[y & 7][x & 7])
                    d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
    } else {
        out = ThresholdToBilevel(grey, w, h, 128);
    }
    CopyResolution(page, out);
    return out;
}

} // namespace imaging
