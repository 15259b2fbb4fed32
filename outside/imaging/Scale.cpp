/*
 * Resizes pages by one of three routes chosen from depth and palette. Colour, 1-bit and plain grey
 * pages are unpacked to byte planes, filtered by ResamplePlane and packed again; other palette
 * pages copy the nearest source index. The filter is separable: MakeTaps works out the weights
 * once per output column and once per output row, and the two passes only multiply and add. The
 * weights are fixed-point integers, which Clamp8 turns back into bytes.
 */
#include "outside/imaging/Scale.h"

#include "outside/imaging/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace imaging {
namespace {

// Linear interpolation: the weight falls from 1 at the centre to 0 one sample away.
double Triangle(double x)
{
    x = std::abs(x);
    return x < 1 ? 1 - x : 0;
}

// Catmull-Rom: a cubic spline through the samples that keeps edges sharp.
double CatmullRom(double x)
{
    x = std::abs(x);
    if (x < 1)
        return 1.5 * x * x * x - 2.5 * x * x + 1;
    // The outer piece meets the inner one at 0 for x = 1 and dips below zero up to x = 2, for
    // example -0.0625 at x = 1.5. Sums can therefore leave 0..255, and Clamp8 has to limit them.
    if (x < 2)
        return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// A weight of 1.0 is 16384, so a full-white sum is 255 * 16384 = 4177920, well inside an int.
constexpr int kWeightBits = 14;

// For each output position: the first source index and fixed-point weights that sum to 1.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> weights; // count[i] weights per output, at offset i * stride
    int stride = 0;
};

Taps MakeTaps(int srcSize, int dstSize, ScaleMethod method)
{
    const double radius = method == ScaleMethod::Cubic ? 2.0 : 1.0;
    const double scale = double(dstSize) / double(srcSize);
    // When shrinking, the kernel is stretched by the reduction factor so that the samples between
    // output centres still count; when enlarging it keeps its own width.
    const double widen = scale < 1 ? 1 / scale : 1;
    const double support = radius * widen;
    Taps taps;
    taps.stride = int(std::ceil(support)) * 2 + 2;
    taps.first.resize(std::size_t(dstSize));
    taps.count.resize(std::size_t(dstSize));
    taps.weights.assign(std::size_t(dstSize) * std::size_t(taps.stride), 0);
    std::vector<double> w(std::size_t(taps.stride));
    for (int i = 0; i < dstSize; ++i) {
        // Maps pixel centres onto pixel centres; without the two halves the picture would shift.
        const double centre = (i + 0.5) / scale - 0.5;
        int lo = int(std::floor(centre - support)) + 1;
        int hi = int(std::floor(centre + support));
        lo = std::max(lo, 0);
        hi = std::min(hi, srcSize - 1);
        // Keeps the window within the room each output has in w and in the weights.
        if (hi - lo + 1 > taps.stride)
            hi = lo + taps.stride - 1;
        if (hi < lo)
            lo = hi = std::clamp(int(std::lround(centre)), 0, srcSize - 1);
        double sum = 0;
        for (int k = lo; k <= hi; ++k) {
            const double d = (k - centre) / widen;
            w[std::size_t(k - lo)] = method == ScaleMethod::Cubic ? CatmullRom(d) : Triangle(d);
            sum += w[std::size_t(k - lo)];
        }
        // With no usable weight the first sample is taken whole, which also avoids dividing by
        // zero.
        if (sum == 0) {
            w[0] = 1;
            sum = 1;
            hi = lo;
        }
        taps.first[std::size_t(i)] = lo;
        taps.count[std::size_t(i)] = hi - lo + 1;
        int total = 0;
        for (int k = 0; k <= hi - lo; ++k) {
            // Dividing by the sum makes up for taps cut off at the borders, so edges do not
            // darken.
            const int q = int(std::lround(w[std::size_t(k)] / sum * (1 << kWeightBits)));
            taps.weights[std::size_t(i) * std::size_t(taps.stride) + std::size_t(k)] = q;
            total += q;
        }
        // Put the rounding remainder on the centre tap so flat areas stay exactly flat.
        const int centreTap = std::clamp(int(std::lround(centre)) - lo, 0, hi - lo);
        taps.weights[std::size_t(i) * std::size_t(taps.stride) + std::size_t(centreTap)] += (1 << kWeightBits) - total;
    }
    return taps;
}

// Adds half a unit (8192) before the shift, so the value is rounded to nearest and not cut down.
inline std::uint8_t Clamp8(int v)
{
    v = (v + (1 << (kWeightBits - 1))) >> kWeightBits;
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

// Both planes are packed, with rows of width * channels bytes and no padding, and dst must already
// hold dstW * dstH * channels bytes. The intermediate is rounded to 8 bits between the passes.
void ResamplePlane(const std::uint8_t* src, int srcW, int srcH, int channels, std::uint8_t* dst, int dstW, int dstH,
    ScaleMethod method)
{
    const Taps horizontal = MakeTaps(srcW, dstW, method);
    const Taps vertical = MakeTaps(srcH, dstH, method);
    // Horizontal pass into an intermediate of dstW x srcH, then vertical.
    std::vector<std::uint8_t> mid(std::size_t(dstW) * std::size_t(srcH) * std::size_t(channels));
    for (int y = 0; y < srcH; ++y) {
        const std::uint8_t* s = src + std::size_t(y) * std::size_t(srcW) * std::size_t(channels);
        std::uint8_t* d = mid.data() + std::size_t(y) * std::size_t(dstW) * std::size_t(channels);
        for (int x = 0; x < dstW; ++x) {
            const int first = horizontal.first[std::size_t(x)];
            const int count = horizontal.count[std::size_t(x)];
            const int* w = horizontal.weights.data() + std::size_t(x) * std::size_t(horizontal.stride);
            for (int c = 0; c < channels; ++c) {
                int acc = 0;
                for (int k = 0; k < count; ++k)
                    acc += w[k] * s[(first + k) * channels + c];
                d[x * channels + c] = Clamp8(acc);
            }
        }
    }
    const std::size_t rowBytes = std::size_t(dstW) * std::size_t(channels);
    // Sums a whole output row at once, so the intermediate is read row by row and not down its
    // columns.
    std::vector<int> acc(rowBytes);
    for (int y = 0; y < dstH; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const int first = vertical.first[std::size_t(y)];
        const int count = vertical.count[std::size_t(y)];
        const int* w = vertical.weights.data() + std::size_t(y) * std::size_t(vertical.stride);
        for (int k = 0; k < count; ++k) {
            const std::uint8_t* s = mid.data() + std::size_t(first + k) * rowBytes;
            const int weight = w[k];
            for (std::size_t i = 0; i < rowBytes; ++i)
                acc[i] += weight * s[i];
        }
        std::uint8_t* d = dst + std::size_t(y) * rowBytes;
        for (std::size_t i = 0; i < rowBytes; ++i)
            d[i] = Clamp8(acc[i]);
    }
}

PageImage Scale(const PageImage& page, ScaleMethod method, int width, int height)
{
    if (page.IsNull() || !PageImage::SizeAllowed(width, height, page.BitsPerPixel()))
        return {};
    const int bpp = page.BitsPerPixel();
    PageImage out;
    if (bpp == 24) {
        const std::vector<std::uint8_t> rgb = RgbPlane(page);
        std::vector<std::uint8_t> scaled(std::size_t(width) * std::size_t(height) * 3);
        ResamplePlane(rgb.data(), page.Width(), page.Height(), 3, scaled.data(), width, height, method);
        out = RgbPageFromPlane(scaled, width, height);
    } else if (bpp == 1 || (bpp == 8 && page.Palette() == GreyPalette(256))) {
        // Filtering needs values that are grey levels, so an 8-bit page comes here only when its
        // palette equals the full grey ramp.
        const std::vector<std::uint8_t> grey = GreyPlane(page);
        std::vector<std::uint8_t> scaled(std::size_t(width) * std::size_t(height));
        ResamplePlane(grey.data(), page.Width(), page.Height(), 1, scaled.data(), width, height, method);
        out = bpp == 1 ? ThresholdToBilevel(scaled, width, height, 128) : GreyPageFromPlane(scaled, width, height);
    } else {
        out = PageImage::Create(width, height, bpp);
        if (out.IsNull())
            return out;
        // Indexes cannot be averaged, since the value between two of them may be an unrelated
        // colour; they are copied along with the palette.
        out.SetPalette(page.Palette());
        for (int y = 0; y < height; ++y) {
            // Takes the source pixel under the centre of the output pixel. Going from 10 rows to
            // 4, row 0 reads 1 * 10 / 8 = 1 and row 3 reads 7 * 10 / 8 = 8, so the result stays
            // below the source height. The 64-bit product keeps large sizes from overflowing.
            const int sy = int((std::int64_t(y) * 2 + 1) * page.Height() / (std::int64_t(height) * 2));
            for (int x = 0; x < width; ++x) {
                const int sx = int((std::int64_t(x) * 2 + 1) * page.Width() / (std::int64_t(width) * 2));
                out.SetPixelIndex(x, y, page.PixelIndex(sx, sy));
            }
        }
    }
    CopyResolution(page, out);
    return out;
}

} // namespace imaging
