#include "outside/imaging/Cleanup.h"

#include "outside/imaging/Geometry.h"
#include "outside/imaging/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace imaging {
namespace {

// Ink points of a page reduced to at most about 1000 pixels wide, for the skew search.
struct InkPoints {
    std::vector<std::pair<float, float>> points;
    int height = 0;
};

InkPoints CollectInk(const PageImage& page, bool whiteBackground)
{
    const std::vector<std::uint8_t> grey = GreyPlane(page);
    const int w = page.Width(), h = page.Height();
    const int step = std::max(1, w / 1000);
    InkPoints ink;
    ink.height = h;
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step) {
            const int v = grey[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            if (whiteBackground ? v < 128 : v >= 128)
                ink.points.emplace_back(float(x), float(y));
        }
    return ink;
}

// Sum of squared row counts of the ink sheared by the angle: largest when lines are level.
double ProfileSharpness(const InkPoints& ink, double degrees, int width)
{
    const double t = std::tan(degrees * M_PI / 180.0);
    const int margin = int(std::abs(t) * width) + 2;
    std::vector<int> rows(std::size_t(ink.height + 2 * margin), 0);
    for (const auto& [x, y] : ink.points) {
        const int r = int(std::lround(y + x * t)) + margin;
        if (r >= 0 && std::size_t(r) < rows.size())
            ++rows[std::size_t(r)];
    }
    double sum = 0;
    for (int c : rows)
        sum += double(c) * double(c);
    return sum;
}

// The ink decisions of a page, one cell a pixel.
struct InkPlane {
    std::vector<std::uint8_t> cells;
    int width = 0;
    int height = 0;

    std::size_t At(int x, int y) const { return std::size_t(y) * std::size_t(width) + std::size_t(x); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Whether at least pct percent of the pixel's neighbours within radius disagree with it.
bool Disagrees(const InkPlane& ink, int x, int y, int radius, int pct)
{
    int total = 0, disagree = 0;
    const std::uint8_t me = ink.cells[ink.At(x, y)];
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            if ((dx == 0 && dy == 0) || !ink.Inside(x + dx, y + dy))
                continue;
            ++total;
            disagree += ink.cells[ink.At(x + dx, y + dy)] != me;
        }
    return total > 0 && disagree * 100 >= pct * total;
}

// The new index of a flipped pixel of an 8-bit page: grey pages take the mean of the
// neighbours that agree with the new colour (other palettes: the first such neighbour's
// colour); -1 when no neighbour agrees.
int AgreeingNeighbourIndex(const PageImage& page, const InkPlane& ink, int x, int y, bool plainGrey)
{
    const std::uint8_t now = ink.cells[ink.At(x, y)];
    int sum = 0, n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx, yy = y + dy;
            if ((dx == 0 && dy == 0) || !ink.Inside(xx, yy))
                continue;
            if (ink.cells[ink.At(xx, yy)] == now && (plainGrey || n == 0)) {
                sum += page.PixelIndex(xx, yy);
                ++n;
            }
        }
    return n > 0 ? sum / n : -1;
}

} // namespace

double FindSkew(const PageImage& page, bool whiteBackground, double maxDegrees)
{
    if (page.IsNull())
        return 0;
    const InkPoints ink = CollectInk(page, whiteBackground);
    if (ink.points.empty())
        return 0;
    double best = 0, bestScore = -1;
    for (double a = -maxDegrees; a <= maxDegrees + 1e-9; a += 0.25) {
        const double score = ProfileSharpness(ink, a, page.Width());
        if (score > bestScore) {
            bestScore = score;
            best = a;
        }
    }
    const double centre = best;
    for (double a = centre - 0.25; a <= centre + 0.25 + 1e-9; a += 0.02) {
        const double score = ProfileSharpness(ink, a, page.Width());
        if (score > bestScore) {
            bestScore = score;
            best = a;
        }
    }
    // A shear that levels the rows is the page's rise, in screen terms.
    return best;
}

PageImage Deskew(const PageImage& page, bool whiteBackground, bool fillBackground)
{
    if (page.IsNull())
        return {};
    const double skew = FindSkew(page, whiteBackground);
    const Rgb background = whiteBackground ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0);
    const Rgb inkColour = whiteBackground ? MakeRgb(0, 0, 0) : MakeRgb(255, 255, 255);
    if (std::abs(skew) < 0.01)
        return page.Copy();
    return RotateAngle(page, -skew, true, fillBackground ? background : inkColour);
}

PageImage Clean(const PageImage& page, int percent, bool slow)
{
    if (page.IsNull() || (page.BitsPerPixel() != 1 && page.BitsPerPixel() != 8))
        return {};
    const int pct = std::clamp(percent, 60, 100);
    const int w = page.Width(), h = page.Height();
    std::vector<std::uint8_t> grey = GreyPlane(page);
    // Work on ink (1) and paper (0), then write the decisions back.
    InkPlane ink { std::vector<std::uint8_t>(grey.size()), w, h };
    for (std::size_t i = 0; i < grey.size(); ++i)
        ink.cells[i] = grey[i] < 128 ? 1 : 0;
    std::vector<std::uint8_t> flipped(grey.size(), 0);
    const int radius = slow ? 2 : 1;
    const int passes = slow ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<std::uint8_t> next = ink.cells;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Disagrees(ink, x, y, radius, pct)) {
                    next[ink.At(x, y)] = std::uint8_t(1 - ink.cells[ink.At(x, y)]);
                    flipped[ink.At(x, y)] ^= 1;
                }
        ink.cells.swap(next);
    }
    PageImage out = page.Copy();
    if (out.IsNull())
        return out;
    // Black and white pages take the palette entry on the other side of mid-grey.
    const auto& pal = page.Palette();
    const int darkIndex = pal.size() >= 2 && GreyOf(pal[1]) < GreyOf(pal[0]) ? 1 : 0;
    const bool plainGrey = page.BitsPerPixel() == 8 && pal == GreyPalette(256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = ink.At(x, y);
            if (!flipped[i])
                continue;
            if (page.BitsPerPixel() == 1) {
                out.SetPixelIndex(x, y, ink.cells[i] != 0 ? darkIndex : 1 - darkIndex);
                continue;
            }
            const int index = AgreeingNeighbourIndex(page, ink, x, y, plainGrey);
            if (index >= 0)
                out.SetPixelIndex(x, y, index);
        }
    return out;
}

} // namespace imaging
