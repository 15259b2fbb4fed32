/*
 * Builds source pages in memory and measures pages that come out of the fax conversion. Each page
 * of the table carries a ring computed in inches, so its dots form an ellipse wherever the two
 * resolutions differ. IsTrueSizeFaxPage finds that ring again by its black extents and compares
 * width with height in inches, which shows a page stretched along one axis. The colour pages have
 * known areas instead, for use with the share of black that BlackShare computes.
 */
#include "tests/support/FaxPageTable.h"

#include "outside/imaging/TiffFormat.h"
#include "tests/support/CommandOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The ring reaches about 2.03 inches from its centre, so it spans roughly 1.97 to 6.03 inches
// across and 2.97 to 7.03 down. That fits a letter page and stays clear of the top half inch.
constexpr double kRingCentreX = 4.0; // inches
constexpr double kRingCentreY = 5.0;
constexpr double kRingRadius = 2.0;
constexpr double kRingWidth = 0.06;

// A resolution of 0 leaves the page without a call to SetDpi, which is how the untagged source
// page is made.
imaging::PageImage BlankPage(int width, int height, int bits, int xDpi, int yDpi)
{
    imaging::PageImage page = imaging::PageImage::Create(width, height, bits);
    if (xDpi > 0)
        page.SetDpi(xDpi, yDpi);
    return page;
}

// One-bit pages are drawn by palette index, where 0 is black here, and the colour argument is
// ignored.
void SetBlack(imaging::PageImage& page, int x, int y, imaging::Rgb colour)
{
    if (page.BitsPerPixel() == 24)
        page.SetPixelColor(x, y, colour);
    else
        page.SetPixelIndex(x, y, 0);
}

// The ring, round in inches at the page's own resolution.
void DrawRing(imaging::PageImage& page, double xDpi, double yDpi, imaging::Rgb colour)
{
    for (int y = 0; y < page.Height(); ++y) {
        // The half dot measures from the centre of the pixel, not from its edge.
        const double dy = (y + 0.5) / yDpi - kRingCentreY;
        // Rows that cannot touch the ring are skipped before the square roots.
        if (std::abs(dy) > kRingRadius + kRingWidth)
            continue;
        for (int x = 0; x < page.Width(); ++x) {
            const double dx = (x + 0.5) / xDpi - kRingCentreX;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Keeps dots between 1.97 and 2.03 inches from the centre.
            if (std::abs(r - kRingRadius) <= kRingWidth / 2)
                SetBlack(page, x, y, colour);
        }
    }
}

// An untagged page is drawn as if it were 204 dots per inch across and assumedYDpi down, so that
// value must be given when yDpi is 0; the height divides by it. The untagged table page becomes
// 2200 / 196, about 11.22 inches high.
SourcePage RingPage(const std::string& name, int width, int height, int xDpi, int yDpi, double assumedYDpi = 0)
{
    imaging::PageImage page = BlankPage(width, height, 1, xDpi, yDpi);
    DrawRing(page, xDpi > 0 ? xDpi : 204, yDpi > 0 ? yDpi : assumedYDpi, 0);
    return { name, std::move(page), double(height) / (yDpi > 0 ? yDpi : assumedYDpi) };
}

// The right and bottom edges are exclusive. Nothing is clipped, so the area must lie inside the
// page.
void Fill(imaging::PageImage& page, const ColourTestPage::Area& a, imaging::Rgb colour)
{
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
            page.SetPixelColor(x, y, colour);
}

} // namespace

std::vector<SourcePage> SourcePageTable()
{
    std::vector<SourcePage> table;
    // The heights follow from dots and resolution: 3508 / 300 is about 11.69 inches, while 1078 /
    // 98 and 2156 / 196 are both 11.
    table.push_back(RingPage("A4 at 300x300", 2480, 3508, 300, 300));
    table.push_back(RingPage("letter at 200x200", 1700, 2200, 200, 200));
    table.push_back(RingPage("standard 204x98", 1728, 1078, 204, 98));
    table.push_back(RingPage("fine 204x196", 1728, 2156, 204, 196));
    table.push_back(RingPage("1700 wide at 204x196", 1700, 2156, 204, 196));
    table.push_back(RingPage("no resolution tag", 1728, 2200, 0, 0, 196));
    imaging::PageImage colour = BlankPage(1700, 2200, 24, 200, 200);
    Fill(colour, { 0, 0, 1700, 2200 }, imaging::MakeRgb(250, 246, 232));
    DrawRing(colour, 200, 200, imaging::MakeRgb(20, 30, 90));
    table.push_back({ "colour at 200x200", std::move(colour), 11.0 });
    return table;
}

bool WriteSourcePages(const std::string& path, const std::vector<SourcePage>& pages)
{
    // Group 4 can only encode one-bit images, so the colour page needs LZW. A failure part way
    // leaves the pages already added in the file.
    for (const SourcePage& source : pages)
        if (!imaging::TiffAppendPage(path, source.page,
                source.page.BitsPerPixel() == 1 ? imaging::TiffCompression::Group4 : imaging::TiffCompression::Lzw))
            return false;
    return true;
}

ColourTestPage MakeColourTestPage()
{
    ColourTestPage t;
    t.page = BlankPage(1700, 2200, 24, 200, 200);
    t.blueArea = { 100, 200, 700, 500 };
    t.box = { 300, 350, 300, 200 };
    t.orangeArea = { 900, 200, 700, 500 };
    t.strokes = { 1000, 300, 500, 300 };
    // The order matters, as later fills cover earlier ones: the box lies inside the blue area and
    // the strokes inside the orange one.
    Fill(t.page, { 0, 0, 1700, 2200 }, imaging::MakeRgb(255, 255, 255));
    Fill(t.page, t.blueArea, imaging::MakeRgb(70, 120, 200));
    Fill(t.page, t.box, imaging::MakeRgb(10, 10, 20));
    Fill(t.page, t.orangeArea, imaging::MakeRgb(240, 150, 40));
    // Text-like strokes: vertical bars 4 dots wide, 8 apart.
    for (int x = t.strokes.x; x < t.strokes.x + t.strokes.width; x += 12)
        Fill(t.page, { x, t.strokes.y, 4, t.strokes.height }, imaging::MakeRgb(40, 20, 10));
    return t;
}

imaging::PageImage MakePaleBackgroundPage()
{
    imaging::PageImage page = BlankPage(1700, 2200, 24, 200, 200);
    for (int y = 0; y < page.Height(); ++y) {
        // Integer division gives 32 bands of about 69 rows, t running from 0 to 31. The last band
        // is (240, 224, 193): blue falls fastest, so the tint is yellowish.
        const int t = y * 32 / page.Height(); // white down to a tint of about 233 grey
        const imaging::Rgb c = imaging::MakeRgb(255 - t / 2, 255 - t, 255 - 2 * t);
        for (int x = 0; x < page.Width(); ++x)
            page.SetPixelColor(x, y, c);
    }
    return page;
}

// The page must carry a resolution, since inches become dots through it (39.37 inches to the
// metre). The area is clipped to the page, and one that holds no dots gives 0.
double BlackShare(const imaging::PageImage& page, double left, double top, double width, double height)
{
    const double xDpi = page.XPixelsPerMeter() / 39.37, yDpi = page.YPixelsPerMeter() / 39.37;
    const int x0 = std::max(0, int(left * xDpi)), y0 = std::max(0, int(top * yDpi));
    const int x1 = std::min(page.Width(), int((left + width) * xDpi));
    const int y1 = std::min(page.Height(), int((top + height) * yDpi));
    long black = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all)
            black += imaging::GreyOf(page.PixelColor(x, y)) < 128;
    return all ? double(black) / double(all) : 0;
}

double BlackShare(const imaging::PageImage& page)
{
    const double xDpi = page.XPixelsPerMeter() / 39.37, yDpi = page.YPixelsPerMeter() / 39.37;
    return BlackShare(page, 0, 0, page.Width() / xDpi, page.Height() / yDpi);
}

::testing::AssertionResult IsTrueSizeFaxPage(const imaging::PageImage& page, double sourceHeightInches)
{
    if (page.IsNull())
        return ::testing::AssertionFailure() << "no page";
    const int xDpi = page.XDpi(), yDpi = page.YDpi();
    if (page.BitsPerPixel() != 1 || page.Width() != 1728 || xDpi != 204 || (yDpi != 98 && yDpi != 196))
        return ::testing::AssertionFailure() << page.Width() << "x" << page.Height() << " at " << xDpi << "x" << yDpi
                                             << " dpi, " << page.BitsPerPixel() << " bits";
    const double height = double(page.Height()) / yDpi;
    // The extents start inside out, so the first black dot sets all four. With no black at all
    // right stays -1, which fails the check below.
    int left = page.Width(), right = -1, top = page.Height(), bottom = -1;
    // Starts half an inch down: row 49 at 98 dpi, row 98 at 196.
    for (int y = yDpi / 2; y < page.Height(); ++y) // below any header band
        for (int x = 0; x < page.Width(); ++x)
            if (imaging::GreyOf(page.PixelColor(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A true ring is about 4.06 inches both ways, near 828 dots across and 398 rows at 98 dpi.
    const double ringWidth = double(right - left + 1) / xDpi, ringHeight = double(bottom - top + 1) / yDpi;
    ::testing::AssertionResult result = std::abs(height - sourceHeightInches) <= 0.01 * sourceHeightInches && right >= 0
            && std::abs(ringWidth - ringHeight) <= 0.02 * std::max(ringWidth, ringHeight)
        ? ::testing::AssertionSuccess()
        : ::testing::AssertionFailure();
    // The measurements are attached to success as well, so an expectation of false can print them
    // too.
    return result << page.Width() << "x" << page.Height() << " at " << xDpi << "x" << yDpi << " dpi: " << height
                  << " in high (source " << sourceHeightInches << "), ring " << ringWidth << " x " << ringHeight
                  << " in";
}

// The redirect is needed because RunCommand collects stdout only; the quotes keep a path with
// spaces in one piece.
std::string TiffInfoReport(const std::string& path)
{
    return RunCommand("tiffinfo '" + path + "' 2>&1");
}
