/*
 * Decides from a command id and a snapshot of the program's state whether the command is enabled.
 * It reads nothing else, so the caller must supply a current snapshot.
 */
#include "shell/CommandRules.h"

#include "shell/CommandIds.h"

std::optional<bool> FrameCommandEnabled(int id, const FrameState& state)
{
    switch (id) {
    case cmd::FileOpen:
    case cmd::Exit:
    case cmd::SendBroadcast:
    case cmd::FaxManager:
    case cmd::Troubleshooting:
    case cmd::AnnotationToolBar:
    case cmd::Help:
    case cmd::GettingStarted:
    case cmd::QuickstartGuide:
    case cmd::About:
    case cmd::DateTimeFormat:
    case cmd::FaxNumberSettings:
    case cmd::Preferences:
    case cmd::PrintSetup:
        return true;
    case cmd::EditPaste:
        return state.clipboardHasImage;
    case cmd::ClosePort:
    case cmd::AbortFax:
        return state.anyPortOpen;
    // With ports open but none idle, Close and Abort are enabled while this one is not.
    case cmd::DisablePort:
        return state.anyPortOpenAndIdle;
    case cmd::PortScheduling:
    case cmd::FaxConfig:
    case cmd::FaxHeader:
        return !state.broadcastCurrent;
    case cmd::BrooktroutDebug:
        return state.brooktroutPresent;
    case cmd::OpenBicom:
    case cmd::OpenCommetrex:
    case cmd::PortSetup:
    case cmd::EditCut:
    case cmd::EditUndo:
    case cmd::ClearSelection:
        return false;
    default:
        // No value differs from false: the rule must come from elsewhere, not be taken as
        // disabled.
        return std::nullopt;
    }
}
