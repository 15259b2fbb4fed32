#pragma once

#include <optional>

// What the enable rules of the main window's own commands look at.
struct FrameState {
    bool broadcastCurrent = false;
    bool anyPortOpen = false;
    bool anyPortOpenAndIdle = false;
    bool brooktroutPresent = false;
    bool clipboardHasImage = false;
};

// Whether one of the frame's own commands is enabled; nothing for a command whose rule
// belongs to the window or subsystem that handles it.
std::optional<bool> FrameCommandEnabled(int id, const FrameState& state);
