#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "shell/CBroadcastApp.h"

// What the port statistics window of a broadcast counts, and how it is drawn, apart from
// any window. Counts are kept by PortTable slot, so a bar keeps its port's counts when ports
// open or close and the bars are laid out again.
struct PortStatistics {
    std::time_t start = 0;
    int portCount = 0; // bars
    int totalFaxes = 0;
    int failedTotal = 0;
    int succeededTotal = 0;
    std::array<int, kPortTableSize> failed {}; // by slot
    std::array<int, kPortTableSize> succeeded {}; // by slot
    std::array<int, kPortTableSize> slot {}; // the slot each bar shows

    int FailedOnBar(int bar) const { return failed[size_t(slot[size_t(bar)])]; }
    int SucceededOnBar(int bar) const { return succeeded[size_t(slot[size_t(bar)])]; }
    // The bar that shows the slot, -1 when none does.
    int BarOfSlot(int s) const;
};

// The view's scales: the axis maximum is base height x bar scale; the failed band is drawn at
// failed total / failed scale.
struct StatisticsScales {
    int barScale = 1;
    int failedScale = 1;
    int baseHeight = 0; // 0: nothing to draw yet

    // After the port count or the total number of faxes changed.
    void RecomputeBase(const PortStatistics& s);
    // After a count on the bar; the scales double as the counts pass them.
    void Update(const PortStatistics& s, int bar);
};

// The drawing as data: filled rectangles, frames, lines and texts in the order they are drawn.
struct StatRect {
    int x, y, w, h;
    std::uint32_t rgb; // 0xRRGGBB
    bool operator==(const StatRect&) const = default;
};
struct StatLine {
    int x1, y1, x2, y2;
    bool operator==(const StatLine&) const = default;
};
struct StatText {
    int x, y, w, h; // the box the text is placed in
    std::string text;
    std::uint32_t rgb;
    bool small; // the small font
    bool rightAligned; // else centred
};
struct StatisticsLayout {
    std::vector<StatRect> fills;
    std::vector<StatRect> frames; // black
    std::vector<StatLine> lines; // black
    std::vector<StatText> texts;
};

constexpr std::uint32_t kStatRed = 0xFF0000, kStatGreen = 0x00FF00, kStatWhite = 0xFFFFFF, kStatBlack = 0x000000,
                        kStatYellow = 0xFFFF00;

// The client area of width w and height h; textHeight is the normal font's height in pixels.
StatisticsLayout LayoutStatistics(
    const PortStatistics& s, const StatisticsScales& scales, int w, int h, int textHeight);

// " - [%m %d %Y %H:%M]" of the start, added to the window's title.
std::string StatisticsTitleSuffix(std::time_t start);
