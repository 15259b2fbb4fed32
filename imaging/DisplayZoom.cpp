/*
 * Does the arithmetic of zooming on whole-number fractions, so that repeated steps gather no
 * rounding error from floating point. The step tables in g_steps are shared by the program and
 * change only through SetZoomSteps, which refuses invalid ones and keeps the old. StepZoom works
 * on the tables it is handed, not on g_steps.
 */
#include "imaging/DisplayZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace display {
namespace {

ZoomSteps g_steps = BuiltInZoomSteps();

struct Fraction {
    std::int64_t num;
    std::int64_t den;
};

// Cross-multiplying compares exactly, but only for positive denominators: 1/3 is less than 1/2
// because 1 * 2 < 1 * 3.
bool Less(const Fraction& a, const Fraction& b)
{
    return a.num * b.den < b.num * a.den;
}

ZoomRatio Uniform(std::int64_t num, std::int64_t den)
{
    const std::int64_t g = std::gcd(num, den);
    const int n = int(num / g);
    const int d = int(den / g);
    return { n, d, n, d };
}

bool TableValid(const std::vector<int>& table, int base)
{
    if (table.empty() || table.size() > 10 || table.front() != base)
        return false;
    // adjacent_find looks for a step that does not rise, so 100, 150, 150 is refused.
    return std::adjacent_find(table.begin(), table.end(), [](int a, int b) { return b <= a; }) == table.end();
}

} // namespace

ZoomSteps BuiltInZoomSteps()
{
    ZoomSteps steps;
    steps.base = 100;
    steps.enlarge = { 100, 125, 150, 200, 300, 400, 600, 800, 1200, 1600 };
    steps.reduce = { 100, 125, 150, 200, 300, 400, 600, 800, 1200, 1600 };
    return steps;
}

const ZoomSteps& GetZoomSteps()
{
    return g_steps;
}

bool ZoomStepsValid(const ZoomSteps& steps)
{
    return steps.base >= 1 && steps.base <= 1000 && TableValid(steps.enlarge, steps.base)
        && TableValid(steps.reduce, steps.base);
}

bool SetZoomSteps(const ZoomSteps& steps)
{
    if (!ZoomStepsValid(steps))
        return false;
    g_steps = steps;
    return true;
}

ZoomRatio StepZoom(const ZoomRatio& ratio, bool zoomIn, const ZoomSteps& steps)
{
    // With a base of 100, an entry of 125 is 125/100 when enlarging and 100/125 when reducing.
    // Both tables start at the base, so 1:1 occurs twice, but the strict comparison steps past
    // both: from 1:1 the built-in tables lead to 5:4 or 4:5. Beyond the last level the ratio comes
    // back unchanged.
    std::vector<Fraction> levels;
    for (int e : steps.enlarge)
        levels.push_back({ e, steps.base });
    for (int r : steps.reduce)
        levels.push_back({ steps.base, r });
    std::sort(levels.begin(), levels.end(), Less);

    const Fraction current { std::max(ratio.hNum, 1), std::max(ratio.hDen, 1) };
    if (zoomIn) {
        for (const Fraction& level : levels) {
            if (Less(current, level))
                return Uniform(level.num, level.den);
        }
    } else {
        for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
            if (Less(*it, current))
                return Uniform(it->num, it->den);
        }
    }
    return ratio;
}

ZoomRatio RatioForFactor(double factor)
{
    factor = std::clamp(factor, 1.0 / 64.0, 64.0);
    std::int64_t bestNum = 1;
    std::int64_t bestDen = 1;
    double bestError = 1e300;
    for (std::int64_t den = 1; den <= 100; ++den) {
        const std::int64_t num = std::max<std::int64_t>(1, std::llround(factor * double(den)));
        const double error = std::fabs(double(num) / double(den) - factor);
        // The margin keeps the smallest denominator among equals: 0.75 is met exactly by 3/4, and
        // 6/8 does not replace it.
        if (error < bestError - 1e-12) {
            bestError = error;
            bestNum = num;
            bestDen = den;
        }
    }
    return Uniform(bestNum, bestDen);
}

ZoomRatio FrameZoom(
    const ZoomRatio& ratio, bool scaleMode, int screenDpiX, int screenDpiY, int imageDpiX, int imageDpiY)
{
    ZoomRatio z = ratio;
    if (scaleMode) {
        z.hNum *= screenDpiX;
        z.vNum *= screenDpiY;
        // An unknown image resolution counts as the screen's, which leaves the ratio's value as it
        // was.
        z.hDen *= imageDpiX > 0 ? imageDpiX : screenDpiX;
        z.vDen *= imageDpiY > 0 ? imageDpiY : screenDpiY;
    }
    // Halves both axes together until the numerators are at most 16: 1:1 on a 96 dpi screen with a
    // 200 dpi image goes from 96/200 over 48/100 and 24/50 to 12/25. It stops early where a
    // denominator would become 0.
    while (z.hNum > 16 || z.vNum > 16) {
        const ZoomRatio half { std::max(z.hNum / 2, 1), z.hDen / 2, std::max(z.vNum / 2, 1), z.vDen / 2 };
        if (half.hDen == 0 || half.vDen == 0)
            break;
        z = half;
    }
    return z;
}

// Only the numerators move, by about a tenth within 10 to 60: 20 goes up to 22 and back down to
// 20, and 57 goes up to 60.
ZoomRatio StepLens(const ZoomRatio& lens, bool down)
{
    ZoomRatio next = lens;
    if (down) {
        next.hNum = std::max(lens.hNum * 10 / 11, 10);
        next.vNum = std::max(lens.vNum * 10 / 11, 10);
    } else {
        next.hNum = std::min(lens.hNum * 11 / 10, 60);
        next.vNum = std::min(lens.vNum * 11 / 10, 60);
    }
    return next;
}

} // namespace display
