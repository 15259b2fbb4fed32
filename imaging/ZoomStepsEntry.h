#pragma once

#include <array>

#include "shell/ZoomSteps.h"

// The Zoom Steps dialog's fields as numbers, and the checks its OK runs on them.
struct ZoomStepsEntry {
    static constexpr int kMaxSteps = 10;
    int base = 0;
    int enlargeCount = 0;
    int reduceCount = 0;
    std::array<int, kMaxSteps> enlarge {};
    std::array<int, kMaxSteps> reduce {};
};

enum class ZoomStepsField { None, Base, EnlargeCount, ReduceCount, EnlargeStep, ReduceStep };

// The first field that breaks a rule, its step index (for the step fields) and the message.
struct ZoomStepsProblem {
    ZoomStepsField field = ZoomStepsField::None;
    int step = 0;
    const char* message = "";
};

bool BaseInRange(int base);
ZoomStepsProblem CheckZoomStepsEntry(const ZoomStepsEntry& entry);
// The fields as the display's steps (only as many steps as the counts say).
ZoomSteps ZoomStepsOf(const ZoomStepsEntry& entry);
// The display's steps as fields.
ZoomStepsEntry EntryOf(const ZoomSteps& steps);
