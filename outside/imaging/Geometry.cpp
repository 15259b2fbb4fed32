/*
 * Builds turned, mirrored and cut copies of a page. The quarter turns, the half turn and the
 * horizontal flip each hand Remap a small function that names the source pixel for an output
 * pixel. The vertical flip and the cut copy whole rows instead, and RotateAngle does its own
 * sampling. Pages made by SameKind carry depth and palette but not resolution, so the code that
 * calls it has to add that itself.
 */
#include "outside/imaging/Geometry.h"

#include "outside/imaging/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace imaging {
namespace {

// Create gives the default palette of the depth, so the source's palette must replace it: the
// indexes copied later stand for the right colours only together with it.
PageImage SameKind(const PageImage& page, int width, int height)
{
    PageImage out = PageImage::Create(width, height, page.BitsPerPixel());
    if (out.IsNull())
        return out;
    out.SetPalette(page.Palette());
    return out;
}

// Copies pixel (sx, sy) of src to (dx, dy) of dst, any depth.
inline void CopyPixel(const PageImage& src, int sx, int sy, PageImage& dst, int dx, int dy)
{
    if (src.BitsPerPixel() == 24)
        std::memcpy(dst.Row(dy) + 3 * std::size_t(dx), src.Row(sy) + 3 * std::size_t(sx), 3);
    else
        dst.SetPixelIndex(dx, dy, src.PixelIndex(sx, sy));
}

// The map must give a position inside the source for every output position, as nothing checks it
// here. swapAxes is for quarter turns, where the caller also passes width and height exchanged.
template <typename Map> PageImage Remap(const PageImage& page, int width, int height, bool swapAxes, Map map)
{
    if (page.IsNull())
        return {};
    PageImage out = SameKind(page, width, height);
    if (out.IsNull())
        return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sx = 0, sy = 0;
            map(x, y, sx, sy);
            CopyPixel(page, sx, sy, out, x, y);
        }
    // A quarter turn makes source columns into output rows, so the two resolutions change places:
    // 204 x 98 dpi becomes 98 x 204.
    if (swapAxes)
        out.SetPixelsPerMeter(page.YPixelsPerMeter(), page.XPixelsPerMeter());
    else
        CopyResolution(page, out);
    return out;
}

// Compares squared distances in RGB, which order the same way as real distances. On a tie the
// lower index wins, and an empty palette gives 0. White against black and white gives distances
// 195075 and 0, so index 1.
int NearestPaletteIndex(const std::vector<Rgb>& palette, Rgb c)
{
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = RedOf(palette[i]) - RedOf(c), dg = GreenOf(palette[i]) - GreenOf(c),
                   db = BlueOf(palette[i]) - BlueOf(c);
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace

PageImage Rotate90(const PageImage& page)
{
    const int h = page.Height();
    // The left column, read from the bottom up, becomes the top row. On a page 3 rows high, output
    // (0, 0) takes source (0, 2) and output (2, 0) takes source (0, 0).
    return Remap(page, page.Height(), page.Width(), true, [h](int x, int y, int& sx, int& sy) {
        sx = y;
        sy = h - 1 - x;
    });
}

PageImage Rotate180(const PageImage& page)
{
    const int w = page.Width(), h = page.Height();
    return Remap(page, w, h, false, [w, h](int x, int y, int& sx, int& sy) {
        sx = w - 1 - x;
        sy = h - 1 - y;
    });
}

PageImage Rotate270(const PageImage& page)
{
    const int w = page.Width();
    // The right column, read downwards, becomes the top row: on a page 4 dots wide, output (0, 0)
    // takes source (3, 0).
    return Remap(page, page.Height(), page.Width(), true, [w](int x, int y, int& sx, int& sy) {
        sx = w - 1 - y;
        sy = x;
    });
}

PageImage FlipHorizontal(const PageImage& page)
{
    const int w = page.Width();
    return Remap(page, w, page.Height(), false, [w](int x, int y, int& sx, int& sy) {
        sx = w - 1 - x;
        sy = y;
    });
}

PageImage FlipVertical(const PageImage& page)
{
    if (page.IsNull())
        return {};
    PageImage out = page.Copy();
    if (out.IsNull())
        return out;
    for (int y = 0; y < page.Height(); ++y)
        std::memcpy(out.Row(y), page.Row(page.Height() - 1 - y), page.Stride());
    return out;
}

PageImage RotateAngle(const PageImage& page, double degrees)
{
    return RotateAngle(page, degrees, false, MakeRgb(255, 255, 255));
}

PageImage RotateAngle(const PageImage& page, double degrees, bool keepSize, Rgb fill)
{
    if (page.IsNull() || !std::isfinite(degrees))
        return {};
    const double radians = degrees * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const int w = page.Width(), h = page.Height();
    int outW = w, outH = h;
    if (!keepSize) {
        // The small allowance absorbs rounding in cos and sin. At 90 degrees the cosine comes out
        // near 6e-17 instead of 0, and a side of 50 could otherwise be rounded up to 51.
        outW = int(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-6));
        outH = int(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-6));
    }
    PageImage out = SameKind(page, std::max(outW, 1), std::max(outH, 1));
    if (out.IsNull())
        return out;
    CopyResolution(page, out);
    const int bpp = page.BitsPerPixel();
    // Mixing neighbours makes sense only where the stored byte is itself a brightness. With
    // another palette, the average of two indexes could be an unrelated colour.
    const bool interpolate = bpp == 24 || (bpp == 8 && page.Palette() == GreyPalette(256));
    const int fillIndex = bpp == 24 ? 0 : NearestPaletteIndex(page.Palette(), fill);
    const std::uint8_t fillRgb[3]
        = { std::uint8_t(RedOf(fill)), std::uint8_t(GreenOf(fill)), std::uint8_t(BlueOf(fill)) };
    const std::uint8_t fillGrey = std::uint8_t(GreyOf(fill));
    // Pixel centres lie on whole numbers, so the middle of a page 5 dots wide is 2.0 and of one 4
    // wide is 1.5. Turning about both middles keeps the content centred when the canvas differs in
    // size.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const double ocx = (outW - 1) / 2.0, ocy = (outH - 1) / 2.0;
    const int channels = bpp == 24 ? 3 : 1;
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            // Inverse mapping: counter-clockwise on screen (y down) means the source point is
            // the output point turned clockwise.
            const double dx = x - ocx, dy = y - ocy;
            const double sx = c * dx - s * dy + cx;
            const double sy = s * dx + c * dy + cy;
            if (!interpolate) {
                const int ix = int(std::lround(sx)), iy = int(std::lround(sy));
                if (ix < 0 || iy < 0 || ix >= w || iy >= h)
                    out.SetPixelIndex(x, y, fillIndex);
                else
                    out.SetPixelIndex(x, y, page.PixelIndex(ix, iy));
                continue;
            }
            std::uint8_t* d = out.Row(y) + std::size_t(x) * std::size_t(channels);
            // A pixel reaches half a dot to each side of its centre, so the page covers -0.5 to w
            // - 0.5; beyond that there is only fill.
            if (sx < -0.5 || sy < -0.5 || sx > w - 0.5 || sy > h - 0.5) {
                if (channels == 3)
                    std::memcpy(d, fillRgb, 3);
                else
                    *d = fillGrey;
                continue;
            }
            // Within the outer half dot the clamps repeat the edge pixel instead of reading
            // outside the row: sx = -0.3 gives x0 = 0 and fx = 0.
            const int x0 = std::clamp(int(std::floor(sx)), 0, w - 1), y0 = std::clamp(int(std::floor(sy)), 0, h - 1);
            const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const double fx = std::clamp(sx - x0, 0.0, 1.0), fy = std::clamp(sy - y0, 0.0, 1.0);
            const std::uint8_t* r0 = page.Row(y0);
            const std::uint8_t* r1 = page.Row(y1);
            for (int k = 0; k < channels; ++k) {
                const double top = r0[x0 * channels + k] * (1 - fx) + r0[x1 * channels + k] * fx;
                const double bottom = r1[x0 * channels + k] * (1 - fx) + r1[x1 * channels + k] * fx;
                d[k] = std::uint8_t(std::clamp(top * (1 - fy) + bottom * fy + 0.5, 0.0, 255.0));
            }
        }
    }
    return out;
}

bool Cut(const PageImage& page, int y, PageImage& first, PageImage& second)
{
    if (page.IsNull() || y <= 0 || y >= page.Height())
        return false;
    PageImage upper = SameKind(page, page.Width(), y);
    PageImage lower = SameKind(page, page.Width(), page.Height() - y);
    if (upper.IsNull() || lower.IsNull())
        return false;
    // Both parts have the page's width and depth and so its stride, which lets each be copied as
    // one block.
    std::memcpy(upper.Bits(), page.Bits(), upper.ByteCount());
    std::memcpy(lower.Bits(), page.Row(y), lower.ByteCount());
    CopyResolution(page, upper);
    CopyResolution(page, lower);
    // The results are handed over only after the last read of page, so a failure leaves them
    // untouched and page may be the same object as first or second.
    first = std::move(lower);
    second = std::move(upper);
    return true;
}

} // namespace imaging
