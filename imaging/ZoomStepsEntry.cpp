/*
 * Checks the numbers entered as zoom steps and converts them to and from the display's step lists.
 * The check stops at the first broken rule and names its field. The conversions move between fixed
 * tables of ten with a count and vectors that hold just the counted steps.
 */
#include "imaging/ZoomStepsEntry.h"

#include <algorithm>

namespace {
constexpr const char* kBadBase = "Bad base value (1..1000)";

bool CountInRange(int count)
{
    return count >= 1 && count <= ZoomStepsEntry::kMaxSteps;
}

// A table must start at the base and rise strictly.
ZoomStepsProblem CheckTable(const std::array<int, ZoomStepsEntry::kMaxSteps>& steps, int count, int base,
    ZoomStepsField field, const char* progression)
{
    // Slot 0 must repeat the base. With base 100, the steps 100, 150, 150 fail at index 2, since
    // equal neighbours do not rise.
    if (steps[0] != base)
        return { ZoomStepsField::Base, 0, kBadBase };
    for (int i = 1; i < count; ++i) {
        if (steps[std::size_t(i)] <= steps[std::size_t(i - 1)])
            return { field, i, progression };
    }
    return {};
}
} // namespace

bool BaseInRange(int base)
{
    return base >= 1 && base <= 1000;
}

ZoomStepsProblem CheckZoomStepsEntry(const ZoomStepsEntry& entry)
{
    if (!BaseInRange(entry.base))
        return { ZoomStepsField::Base, 0, kBadBase };
    if (!CountInRange(entry.enlargeCount))
        return { ZoomStepsField::EnlargeCount, 0, "Bad enlarge number (1..10)" };
    if (!CountInRange(entry.reduceCount))
        return { ZoomStepsField::ReduceCount, 0, "Bad reduce number (1..10)" };
    // The counts have passed by now, which CheckTable needs: it indexes up to count - 1 in a table
    // of ten.
    const ZoomStepsProblem enlarge = CheckTable(
        entry.enlarge, entry.enlargeCount, entry.base, ZoomStepsField::EnlargeStep, "Bad enlarge progression");
    if (enlarge.field != ZoomStepsField::None)
        return enlarge;
    return CheckTable(
        entry.reduce, entry.reduceCount, entry.base, ZoomStepsField::ReduceStep, "Bad reduce progression");
}

ZoomSteps ZoomStepsOf(const ZoomStepsEntry& entry)
{
    ZoomSteps steps;
    steps.base = entry.base;
    const auto take = [](const std::array<int, ZoomStepsEntry::kMaxSteps>& from, int count) {
        // The clamp keeps the copy inside the table for an unchecked entry too: 12 takes ten
        // steps, -1 takes none.
        const int n = std::clamp(count, 0, ZoomStepsEntry::kMaxSteps);
        return std::vector<int>(from.begin(), from.begin() + n);
    };
    steps.enlarge = take(entry.enlarge, entry.enlargeCount);
    steps.reduce = take(entry.reduce, entry.reduceCount);
    return steps;
}

ZoomStepsEntry EntryOf(const ZoomSteps& steps)
{
    ZoomStepsEntry entry;
    entry.base = steps.base;
    // Steps past the tenth are dropped; unused slots stay 0.
    entry.enlargeCount = int(std::min<std::size_t>(steps.enlarge.size(), ZoomStepsEntry::kMaxSteps));
    entry.reduceCount = int(std::min<std::size_t>(steps.reduce.size(), ZoomStepsEntry::kMaxSteps));
    std::copy_n(steps.enlarge.begin(), entry.enlargeCount, entry.enlarge.begin());
    std::copy_n(steps.reduce.begin(), entry.reduceCount, entry.reduce.begin());
    return entry;
}
