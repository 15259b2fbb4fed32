#pragma once

class CBroadcastApp;

// The mouse tool modes every image view shares, kept in the application object: at most one of
// Zoom Mode, Magnify Glass and Cut is on, and annotation mode is on exactly when none is.
enum class ToolMode { Zoom, Magnify, Cut };

// What the views must do beyond the flags after a change.
struct ToolModeEffects {
    bool showLenses = false; // Magnify Glass came on
    bool hideLenses = false; // Magnify Glass went off (also when another mode took its place)
};

// Switches a mode on or off; switching one on first switches the other two off.
ToolModeEffects SetToolMode(CBroadcastApp& app, ToolMode mode, bool on);

bool IsToolModeOn(const CBroadcastApp& app, ToolMode mode);
