#include "outside/imaging/FaxPage.h"

#include "outside/imaging/PixelAccess.h"
#include "outside/imaging/Scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace imaging {
namespace {

struct FormResolution {
    int xPpm;
    int yPpm;
    bool colour;
};

FormResolution ResolutionOf(FaxForm form)
{
    switch (form) {
    case FaxForm::Standard:
        return { 8031, 3858, false };
    case FaxForm::Fine:
        return { 8031, 7717, false };
    case FaxForm::Colour:
        break;
    }
    return { 7874, 7874, true };
}

// Resolutions this close (203 for 204 dpi, 3.85 lines/mm for 98 lpi) need no resampling.
bool Near(int ppm, int target)
{
    return std::abs(ppm - target) * 100 <= target;
}

// A 1-bit page thinned by resampling keeps every stroke that covers a quarter of a dot.
constexpr int kBilevelThreshold = 192;

// Tones at or below the black point print black, at or above the white point white (paper and
// pale tints cost nothing on the line); the tones between go to the screen.
constexpr int kBlackPoint = 40;
constexpr int kWhitePoint = 216;

// Clustered dot, 8 x 8 dots a cell: each cell's dot grows from its centre. Few, long runs code
// compactly (half the data of a 4 x 4 cell, a fraction of error diffusion) and survive the far
// end's printer.
constexpr int kCell = 8;
using ScreenCell = std::array<int, kCell * kCell>;

// Each dot's rank: the order in which the growing dot covers it, nearest the centre first.
ScreenCell MakeScreenCell()
{
    std::array<std::pair<double, int>, kCell * kCell> order {};
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const double dx = x + 0.5 - kCell / 2.0, dy = y + 0.5 - kCell / 2.0;
            // The angle parts ties, so the dot grows round and the same way in every cell.
            order[std::size_t(y * kCell + x)] = { dx * dx + dy * dy + 1e-3 * std::atan2(dy, dx), y * kCell + x };
        }
    std::sort(order.begin(), order.end());
    ScreenCell rank {};
    for (int i = 0; i < kCell * kCell; ++i)
        rank[std::size_t(order[std::size_t(i)].second)] = i;
    return rank;
}

// Dark content (text, rules, solid shapes) and the dots of the screen within this many dots of it,
// which are left white: text on a tinted area keeps a clear outline instead of touching the dots.
constexpr int kSolidGrey = kBlackPoint + 24;
constexpr int kOutline = 2;

// 1 where a dot lies within kOutline dots (across and down) of dark content.
std::vector<std::uint8_t> NearDarkContent(const std::vector<std::uint8_t>& grey, int width, int height)
{
    std::vector<std::uint8_t> across(grey.size()), near(grey.size());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = grey.data() + std::size_t(y) * std::size_t(width);
        std::uint8_t* d = across.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0, last = -kOutline - 1; x < width + kOutline; ++x) {
            if (x < width && s[x] <= kSolidGrey)
                last = x;
            if (x - kOutline >= 0 && x - last <= 2 * kOutline)
                d[x - kOutline] = 1;
        }
    }
    for (int x = 0; x < width; ++x)
        for (int y = 0, last = -kOutline - 1; y < height + kOutline; ++y) {
            if (y < height && across[std::size_t(y) * std::size_t(width) + std::size_t(x)])
                last = y;
            if (y - kOutline >= 0 && y - last <= 2 * kOutline)
                near[std::size_t(y - kOutline) * std::size_t(width) + std::size_t(x)] = 1;
        }
    return near;
}

int Darkness(int grey)
{
    if (grey <= kBlackPoint)
        return 255;
    if (grey >= kWhitePoint)
        return 0;
    return (kWhitePoint - grey) * 255 / (kWhitePoint - kBlackPoint);
}

PageImage Screen(const std::vector<std::uint8_t>& grey, int width, int height)
{
    PageImage page = PageImage::Create(width, height, 1);
    if (page.IsNull())
        return page;
    static const ScreenCell screen = MakeScreenCell();
    int darkness[256];
    for (int g = 0; g < 256; ++g)
        darkness[g] = Darkness(g);
    const std::vector<std::uint8_t> near = NearDarkContent(grey, width, height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width);
        const std::uint8_t* s = grey.data() + row;
        std::uint8_t* d = page.Row(y);
        const int* cell = screen.data() + (y % kCell) * kCell;
        // Dark content is black; elsewhere black where the tone's share of the cell reaches
        // past the dot's rank, except in the outline of dark content.
        for (int x = 0; x < width; ++x)
            if (s[x] <= kSolidGrey
                || (!near[row + std::size_t(x)]
                    && darkness[s[x]] * 2 * kCell * kCell > (2 * cell[x % kCell] + 1) * 255))
                d[x >> 3] &= std::uint8_t(~(0x80 >> (x & 7)));
    }
    return page;
}

// A 1-bit page with index 0 black and 1 white, as every page this layer makes.
PageImage BlackIsZero(const PageImage& page)
{
    PageImage out = page.Copy();
    const auto& p = page.Palette();
    if (out.IsNull() || p.size() < 2 || GreyOf(p[0]) <= GreyOf(p[1]))
        return out;
    for (std::size_t i = 0; i < out.ByteCount(); ++i)
        out.Bits()[i] = std::uint8_t(~out.Bits()[i]);
    out.SetPalette(BlackWhitePalette());
    return out;
}

// The page centred on white, width dots wide (1 or 24 bits).
PageImage Centred(const PageImage& page, int width)
{
    PageImage out = PageImage::Create(width, page.Height(), page.BitsPerPixel());
    if (out.IsNull())
        return out;
    const int left = (width - page.Width()) / 2;
    for (int y = 0; y < page.Height(); ++y) {
        const std::uint8_t* s = page.Row(y);
        std::uint8_t* d = out.Row(y);
        if (page.BitsPerPixel() == 24) {
            std::memcpy(d + std::size_t(left) * 3, s, std::size_t(page.Width()) * 3);
            continue;
        }
        for (int x = 0; x < page.Width(); ++x)
            if (!(s[x >> 3] & (0x80 >> (x & 7)))) {
                const int to = x + left;
                d[to >> 3] &= std::uint8_t(~(0x80 >> (to & 7)));
            }
    }
    return out;
}

std::vector<std::uint8_t> Resampled(
    std::vector<std::uint8_t> plane, const PageImage& page, int channels, int width, int height)
{
    if (width == page.Width() && height == page.Height())
        return plane;
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height) * std::size_t(channels));
    ResamplePlane(
        plane.data(), page.Width(), page.Height(), channels, out.data(), width, height, ScaleMethod::Bilinear);
    return out;
}

} // namespace

FaxForm NearestBilevelForm(const PageImage& page)
{
    const int y = page.YPixelsPerMeter();
    if (page.XPixelsPerMeter() > 0 && y > 0)
        return y < (ResolutionOf(FaxForm::Standard).yPpm + ResolutionOf(FaxForm::Fine).yPpm) / 2 ? FaxForm::Standard
                                                                                                 : FaxForm::Fine;
    return page.Height() < page.Width() ? FaxForm::Standard : FaxForm::Fine;
}

bool IsInFaxForm(const PageImage& page, FaxForm form)
{
    const FormResolution target = ResolutionOf(form);
    return !page.IsNull() && page.Width() == kFaxPageWidth && page.BitsPerPixel() == (target.colour ? 24 : 1)
        && Near(page.XPixelsPerMeter(), target.xPpm) && Near(page.YPixelsPerMeter(), target.yPpm);
}

PageImage ToFaxPage(const PageImage& page, FaxForm form)
{
    if (page.IsNull())
        return {};
    const FormResolution target = ResolutionOf(form);
    int sourceX = page.XPixelsPerMeter(), sourceY = page.YPixelsPerMeter();
    if (sourceX <= 0 || sourceY <= 0) {
        const FormResolution assumed = ResolutionOf(NearestBilevelForm(page));
        sourceX = assumed.xPpm;
        sourceY = assumed.yPpm;
    }
    const double scaleX = Near(sourceX, target.xPpm) ? 1.0 : double(target.xPpm) / sourceX;
    const double scaleY = Near(sourceY, target.yPpm) ? 1.0 : double(target.yPpm) / sourceY;
    int width = std::max(1, int(std::lround(page.Width() * scaleX)));
    int height = std::max(1, int(std::lround(page.Height() * scaleY)));
    if (width > kFaxPageWidth) {
        height = std::max(1, int(std::lround(double(height) * kFaxPageWidth / width)));
        width = kFaxPageWidth;
    }
    const bool resample = width != page.Width() || height != page.Height();
    PageImage out;
    if (target.colour) {
        out = page.BitsPerPixel() == 24 && !resample
            ? page.Copy()
            : RgbPageFromPlane(Resampled(RgbPlane(page), page, 3, width, height), width, height);
    } else if (page.BitsPerPixel() == 1 && !resample) {
        out = BlackIsZero(page);
    } else {
        const std::vector<std::uint8_t> grey = Resampled(GreyPlane(page), page, 1, width, height);
        out = page.BitsPerPixel() == 1 ? ThresholdToBilevel(grey, width, height, kBilevelThreshold)
                                       : Screen(grey, width, height);
    }
    if (!out.IsNull() && width < kFaxPageWidth)
        out = Centred(out, kFaxPageWidth);
    if (!out.IsNull())
        out.SetPixelsPerMeter(target.xPpm, target.yPpm);
    return out;
}

} // namespace imaging
