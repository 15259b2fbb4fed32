/*
 * Keeps the three mouse tool flags of the application object exclusive and derives annotation mode
 * from them. Reading and switching both reach the flags through one mapping from mode to flag, and
 * a switch also reports whether lenses must appear or vanish.
 */
#include "imaging/ToolModes.h"

#include "shell/CBroadcastApp.h"

namespace {
bool& FlagOf(CBroadcastApp& app, ToolMode mode)
{
    switch (mode) {
    case ToolMode::Zoom:
        return app.m_bZoomMode;
    case ToolMode::Magnify:
        return app.m_bMagnifyGlass;
    case ToolMode::Cut:
        break;
    }
    return app.m_bCutMode;
}
} // namespace

bool IsToolModeOn(const CBroadcastApp& app, ToolMode mode)
{
    return FlagOf(const_cast<CBroadcastApp&>(app), mode);
}

ToolModeEffects SetToolMode(CBroadcastApp& app, ToolMode mode, bool on)
{
    ToolModeEffects effects;
    if (on) {
        for (ToolMode other : { ToolMode::Zoom, ToolMode::Magnify, ToolMode::Cut }) {
            if (other != mode && FlagOf(app, other)) {
                FlagOf(app, other) = false;
                effects.hideLenses = effects.hideLenses || other == ToolMode::Magnify;
            }
        }
        effects.showLenses = mode == ToolMode::Magnify;
    } else {
        // Asked before the flag is overwritten below: switching off a Magnify Glass that is
        // already off hides nothing.
        effects.hideLenses = mode == ToolMode::Magnify && app.m_bMagnifyGlass;
    }
    FlagOf(app, mode) = on;
    app.m_bAnnotationMode = !app.m_bZoomMode && !app.m_bMagnifyGlass && !app.m_bCutMode;
    return effects;
}
