/*
 * Adjusts the scales of the port statistics and turns the counts into drawing data.
 * LayoutStatistics only reads the counts and scales and returns lists of rectangles, lines and
 * texts; nothing is painted here. RecomputeBase has to run with some ports and faxes before bars
 * appear, since a base height of 0 gives just the axis and unfilled bands. Update then lets the
 * scales grow as counts come in.
 */
#include "broadcast/PortStatistics.h"

#include <algorithm>
#include <utility>

#include "outside/faxline/LogLines.h"

int PortStatistics::BarOfSlot(int s) const
{
    for (int bar = 0; bar < portCount; ++bar)
        if (slot[size_t(bar)] == s)
            return bar;
    return -1;
}

void StatisticsScales::RecomputeBase(const PortStatistics& s)
{
    if (s.totalFaxes == 0 || s.portCount == 0)
        return;
    // Twice the average number of faxes per bar, in whole numbers: 100 faxes on 8 ports give 12 x
    // 2 = 24. With no more faxes than ports it is 2.
    baseHeight = s.portCount < s.totalFaxes ? (s.totalFaxes / s.portCount) * 2 : 2;
}

void StatisticsScales::Update(const PortStatistics& s, int bar)
{
    if (s.totalFaxes * failedScale < s.failedTotal)
        failedScale *= 2;
    // A call doubles each scale at most once, so it belongs after every single count. With a base
    // of 24, the 25th result on a bar takes its scale to 2 and the axis to 48.
    const int v = s.FailedOnBar(bar) + s.SucceededOnBar(bar);
    if (baseHeight * barScale < v)
        barScale *= 2;
}

namespace {

// A band of the summary: the coloured part, white for the rest, a frame and its text.
void AddBand(
    StatisticsLayout& out, int x, int y, int width, int height, int filled, std::uint32_t rgb, std::string text)
{
    if (filled > 0)
        out.fills.push_back({ x, y, filled, height, rgb });
    if (filled < width)
        out.fills.push_back({ x + std::max(filled, 0), y, width - std::max(filled, 0), height, kStatWhite });
    out.frames.push_back({ x, y, width, height, kStatBlack });
    out.texts.push_back({ x, y, width, height, std::move(text), kStatBlack, false, false });
}

} // namespace

StatisticsLayout LayoutStatistics(const PortStatistics& s, const StatisticsScales& scales, int w, int h, int textHeight)
{
    StatisticsLayout out;
    const int mx = w * 5 / 100, my = h * 5 / 100;
    const int pw = w - 2 * mx;
    const int bottom = h * 75 / 100;
    const int ph = bottom - my;
    const int P = s.portCount, T = s.totalFaxes;
    const bool drawing = scales.baseHeight != 0 && P > 0;
    const int M = scales.baseHeight * scales.barScale;

    out.fills.push_back({ 0, 0, w, h, kStatWhite });
    if (drawing) {
        int x = mx;
        for (int i = 0; i < P; ++i) {
            // Widths are differences of rounded edges, so they add up to exactly pw: 100 pixels
            // over 3 bars give 33, 33 and 34.
            const int width = (i + 1) * pw / P - i * pw / P;
            const int f = s.FailedOnBar(i), ok = s.SucceededOnBar(i);
            // Red is drawn as total less green, not rounded by itself, so the two parts fill the
            // frame. With ph 100, M 24, 1 failed and 5 succeeded, that is 25 - 20 = 5.
            const int total = (f + ok) * ph / M, green = ok * ph / M;
            out.fills.push_back({ x, bottom - total, width, total - green, kStatRed });
            out.fills.push_back({ x, bottom - green, width, green, kStatGreen });
            out.frames.push_back({ x, bottom - total, width, total, kStatBlack });
            x += width;
        }
    }

    std::string failedText = "Failed faxes: " + std::to_string(s.failedTotal);
    if (scales.failedScale > 1)
        failedText += " (Scale: x" + std::to_string(scales.failedScale) + ")";
    // Failures can outnumber the faxes, and the scale then keeps the band inside pw: 150 failures
    // for 100 faxes at scale 2 fill three quarters of it.
    const int failedWidth = drawing && T > 0 ? s.failedTotal * pw / T / scales.failedScale : 0;
    AddBand(out, mx, h * 80 / 100, pw, my, failedWidth, kStatRed, failedText);
    const int succeededWidth = drawing && T > 0 ? s.succeededTotal * pw / T : 0;
    AddBand(out, mx, h * 90 / 100, pw, my, succeededWidth, kStatGreen,
        "Succeeded faxes: " + std::to_string(s.succeededTotal) + " of " + std::to_string(T));

    // The axis: long ticks at the top, middle and bottom, short ones at the quarters.
    out.lines.push_back({ mx / 5, my, mx / 5, bottom });
    for (int q = 0; q <= 4; ++q) {
        const int y = my + ph * q / 4;
        out.lines.push_back({ mx / 5, y, q % 2 == 0 ? 4 * mx / 5 : mx / 2, y });
    }
    if (!drawing)
        return out;

    // At most 48 bars get a label: 48 bars give a step of 1, 49 a step of 2 and 97 a step of 3.
    const int step = (P - 1) / 48 + 1;
    const int labelY = bottom + (my - textHeight) / 2;
    int labelled = 0;
    for (int i = 0; i < P; i += step) {
        const int x = mx + i * pw / P, width = (i + 1) * pw / P - i * pw / P;
        // The colour alternates by labels, not bars, because with a step of 2 every i is even.
        const std::uint32_t rgb = P > 12 && labelled % 2 == 1 ? kStatYellow : kStatBlack;
        out.texts.push_back({ x, labelY, width, textHeight, std::to_string(s.slot[size_t(i)]), rgb, P > 24, false });
        ++labelled;
    }
    const bool smallValues = M >= 1000;
    const int right = w - mx / 5;
    for (auto [value, y] : { std::pair { M, my }, std::pair { M / 2, my + ph / 2 }, std::pair { 0, bottom } })
        out.texts.push_back(
            { 0, y - textHeight / 2, right, textHeight, std::to_string(value), kStatBlack, smallValues, true });
    return out;
}

std::string StatisticsTitleSuffix(std::time_t start)
{
    return LocalTimeText(start, " - [%m %d %Y %H:%M]");
}
