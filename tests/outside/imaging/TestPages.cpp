/*
 * Builds small pages with computed pixels and compares pages colour by colour for the imaging
 * tests. A test typically makes a page, saves it under a name from TempPath, loads it back and
 * hands both pages to SameColours. MaxColourDifference gives a number instead, for checks that
 * allow some loss. The patterns depend only on position and size, so calling a maker again gives
 * the same expected page.
 */
#include "TestPages.h"

#include "tests/support/TestEnv.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace imaging;

PageImage MakeBilevelPage(int width, int height)
{
    PageImage page = PageImage::Create(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.SetPixelIndex(x, y, ((x * 7 + y * 3) % 5 == 0 || x == y) ? 0 : 1);
    page.SetDpi(204, 98);
    return page;
}

PageImage MakeGreyPage(int width, int height)
{
    PageImage page = PageImage::Create(width, height, 8);
    // The ramp runs from 0 at the left edge to 255 at the right: with width 33, x = 16 gives 16 *
    // 255 / 32 = 127. The max keeps a page one pixel wide from dividing by zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.Row(y)[x] = std::uint8_t((x * 255) / std::max(1, width - 1));
    page.SetDpi(200, 200);
    return page;
}

PageImage MakePalette4Page(int width, int height)
{
    PageImage page = PageImage::Create(width, height, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.SetPixelIndex(x, y, (x + 3 * y) % 16);
    page.SetDpi(300, 300);
    return page;
}

PageImage MakeColourPage(int width, int height)
{
    PageImage page = PageImage::Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.SetPixelColor(
                x, y, MakeRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), (x + y) * 4));
    page.SetDpi(200, 200);
    return page;
}

std::string TempPath(const std::string& name)
{
    // Each call takes the next number, so asking twice for one name gives two paths. Keep the
    // returned string to reach the same file again; nothing is created here.
    static std::atomic<int> counter { 0 };
    return TestTempRoot() + "/" + std::to_string(counter++) + "_" + name;
}

PageImage GmDecode(const std::string& path, int width, int height)
{
    const std::string rgb = RunCommand("gm convert '" + path + "[0]' -depth 8 rgb:- 2>/dev/null");
    // Raw rgb output has no header, so its length is the only sign of a failed command or a page
    // of another size.
    if (rgb.size() != std::size_t(width) * std::size_t(height) * 3)
        return {};
    PageImage page = PageImage::Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        std::memcpy(page.Row(y), rgb.data() + std::size_t(y) * std::size_t(width) * 3, std::size_t(width) * 3);
    return page;
}

int MaxColourDifference(const PageImage& a, const PageImage& b)
{
    // Channels differ by 255 at most, so 999 fails any sensible tolerance.
    if (a.IsNull() || b.IsNull() || a.Width() != b.Width() || a.Height() != b.Height())
        return 999;
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const Rgb p = a.PixelColor(x, y), q = b.PixelColor(x, y);
            worst = std::max({ worst, std::abs(RedOf(p) - RedOf(q)), std::abs(GreenOf(p) - GreenOf(q)),
                std::abs(BlueOf(p) - BlueOf(q)) });
        }
    return worst;
}

::testing::AssertionResult SameColours(const PageImage& a, const PageImage& b)
{
    if (a.IsNull() || b.IsNull())
        return ::testing::AssertionFailure() << "a page is null";
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure()
            << "sizes " << a.Width() << "x" << a.Height() << " and " << b.Width() << "x" << b.Height();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelColor(x, y) != b.PixelColor(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs: " << std::hex
                                                     << a.PixelColor(x, y) << " vs " << b.PixelColor(x, y);
    return ::testing::AssertionSuccess();
}
