/*
 * Checks the arithmetic behind a bar chart of fax results per port: how its scales grow with the
 * counts and where fills, lines and labels land. Ports sets up the open slots, RecomputeBase fixes
 * the axis from the totals, and Count then adds results one by one. LayoutStatistics turns counts
 * and scales into plain shapes, which the tests compare by exact position and colour.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "broadcast/PortStatistics.h"

namespace {

// Bar i shows slot i + 1. Counts are kept by slot and the chart is drawn by bar, so the two
// numbers differ by one here.
PortStatistics Ports(int count, int total)
{
    PortStatistics s;
    s.portCount = count;
    s.totalFaxes = total;
    for (int i = 0; i < count; ++i)
        s.slot[size_t(i)] = i + 1; // slot 0 closed: the bars show slots 1...
    return s;
}

// Raises the slot's count and the matching total together, then updates the scales after each
// single fax, so they pass through every value on the way up.
void Count(PortStatistics& s, StatisticsScales& scales, int slot, bool ok, int times = 1)
{
    for (int n = 0; n < times; ++n) {
        (ok ? s.succeeded : s.failed)[size_t(slot)]++;
        (ok ? s.succeededTotal : s.failedTotal)++;
        scales.Update(s, s.BarOfSlot(slot));
    }
}

// Right-aligned texts are the axis values and the others the names under the bars. The two band
// texts contain "faxes" and are left out.
std::vector<StatText> Labels(const StatisticsLayout& l, bool rightAligned)
{
    std::vector<StatText> out;
    for (const StatText& t : l.texts)
        if (t.rightAligned == rightAligned && t.text.find("faxes") == std::string::npos)
            out.push_back(t);
    return out;
}

bool HasFill(const StatisticsLayout& l, const StatRect& r)
{
    return std::find(l.fills.begin(), l.fills.end(), r) != l.fills.end();
}

} // namespace

TEST(PortStatistics, HundredFaxesOnFourPortsGiveAnAxisOfFiftyThenHundred)
{
    PortStatistics s = Ports(4, 100);
    StatisticsScales scales;
    scales.RecomputeBase(s);
    // 100 faxes on 4 ports are 25 each, and twice that is the base height.
    EXPECT_EQ(scales.baseHeight, 50);
    Count(s, scales, 1, true, 10);
    Count(s, scales, 1, false, 15);
    // 1000 x 1000: margins 50, plot 900 wide and 700 high, its bottom at 750.
    StatisticsLayout l = LayoutStatistics(s, scales, 1000, 1000, 20);
    // A bar is 900 / 4 = 225 wide. The 15 failures take 15 / 50 x 700 = 210 and stand on the 10
    // successes, which take 140, from 610 down to 750.
    EXPECT_TRUE(HasFill(l, { 50, 400, 225, 210, kStatRed })); // 25 of 50: half the plot
    EXPECT_TRUE(HasFill(l, { 50, 610, 225, 140, kStatGreen }));
    std::vector<StatText> values = Labels(l, true);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].text, "50");
    EXPECT_EQ(values[1].text, "25");
    EXPECT_EQ(values[2].text, "0");
    Count(s, scales, 1, true, 26); // 51 on the bar
    // 36 successes and 15 failures make 51, one more than the base height of 50, so the scale
    // doubles and the axis now ends at 100.
    EXPECT_EQ(scales.barScale, 2);
    l = LayoutStatistics(s, scales, 1000, 1000, 20);
    EXPECT_EQ(Labels(l, true)[0].text, "100");
    // Labels name the bars' slots, in the normal font and black for 4 ports.
    std::vector<StatText> bars = Labels(l, false);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].text, "1");
    EXPECT_EQ(bars[3].text, "4");
    for (const StatText& t : bars) {
        EXPECT_FALSE(t.small);
        EXPECT_EQ(t.rgb, kStatBlack);
    }
    EXPECT_EQ(l.texts[1].text, "Succeeded faxes: 36 of 100");
}

TEST(PortStatistics, FailedBandDoublesItsScaleWhenFailuresPassTheTotal)
{
    PortStatistics s = Ports(2, 3);
    StatisticsScales scales;
    scales.RecomputeBase(s);
    EXPECT_EQ(scales.baseHeight, 2); // (3 / 2) x 2
    Count(s, scales, 2, false, 4); // retries fail more often than there are faxes
    EXPECT_EQ(scales.failedScale, 2);
    const StatisticsLayout l = LayoutStatistics(s, scales, 1000, 1000, 20);
    EXPECT_EQ(l.texts[0].text, "Failed faxes: 4 (Scale: x2)");
    // The band is 900 wide for 3 faxes. Four failures would need 1200, and the scale of 2 halves
    // that to 600.
    EXPECT_TRUE(HasFill(l, { 50, 800, 4 * 900 / 3 / 2, 50, kStatRed }));
}

TEST(PortStatistics, LabelsForManyPorts)
{
    // The number of labels is ports divided by step, rounded up: 618 / 13 gives 48, the last
    // naming slot 47 x 13 + 1 = 612. Above 12 ports every second label is yellow.
    struct Case {
        int ports;
        int labels;
        int step;
        bool small;
    } cases[] = { { 12, 12, 1, false }, { 30, 30, 1, true }, { 60, 30, 2, true }, { 618, 48, 13, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ports);
        PortStatistics s = Ports(c.ports, 10000);
        StatisticsScales scales;
        scales.RecomputeBase(s);
        const std::vector<StatText> bars = Labels(LayoutStatistics(s, scales, 1200, 800, 16), false);
        ASSERT_EQ(int(bars.size()), c.labels);
        for (size_t k = 0; k < bars.size(); ++k) {
            EXPECT_EQ(bars[k].text, std::to_string(int(k) * c.step + 1));
            EXPECT_EQ(bars[k].small, c.small);
            EXPECT_EQ(bars[k].rgb, c.ports > 12 && k % 2 == 1 ? kStatYellow : kStatBlack);
        }
    }
}

TEST(PortStatistics, CountsStayWithTheirSlotWhenBarsAreLaidOutAgain)
{
    PortStatistics s = Ports(3, 30);
    StatisticsScales scales;
    scales.RecomputeBase(s);
    Count(s, scales, 3, true, 5);
    // Slot 1 closes: the bars now show slots 2 and 3.
    s.portCount = 2;
    // Only the mapping from bar to slot changes. The counts stay where they are, so slot 3's five
    // faxes move from bar 2 to bar 1, and the closed slot 1 has no bar.
    s.slot[0] = 2;
    s.slot[1] = 3;
    EXPECT_EQ(s.SucceededOnBar(1), 5);
    EXPECT_EQ(s.SucceededOnBar(0), 0);
    EXPECT_EQ(s.BarOfSlot(1), -1);
}

TEST(PortStatistics, NothingDrawnBeforeTheBroadcastIsKnown)
{
    // Labels skips the band texts, so two empty results together with two texts in all mean that
    // nothing else is written.
    const StatisticsLayout l = LayoutStatistics(PortStatistics {}, StatisticsScales {}, 400, 300, 12);
    EXPECT_TRUE(Labels(l, false).empty());
    EXPECT_TRUE(Labels(l, true).empty());
    EXPECT_EQ(l.texts.size(), 2u); // the two bands' texts
    EXPECT_EQ(l.lines.size(), 6u); // the axis and its ticks
}
