#pragma once

#include <cstdint>

#include "outside/coverpage/ZelCp.h"

class QWidget;

// The library's two windows: the template editor and the filler. Both run modally over
// their owner. A hook sees every message first (0 = handled, 1 = do the default).
using ZelCpWindow = QWidget*;
using ZelCpHookProc
    = int (*)(ZelCpHandle handle, ZelCpWindow window, unsigned message, std::intptr_t wParam, std::intptr_t lParam);

// Messages a hook receives. Mouse messages carry the window point in lParam (x in the low,
// y in the high 16 bits); key down the Qt key in wParam and 1 in lParam with Shift held; a
// character its Unicode code point in wParam; a command its id in the low word of wParam.
enum ZelCpMessage : unsigned {
    kCpMsgCreate = 0x0001,
    kCpMsgKeyDown = 0x0100,
    kCpMsgChar = 0x0102,
    kCpMsgCommand = 0x0111,
    kCpMsgMouseMove = 0x0200,
    kCpMsgLButtonDown = 0x0201,
    kCpMsgLButtonUp = 0x0202,
    kCpMsgLButtonDblClk = 0x0203,
};

// Commands of the windows' buttons and of their title bar's close box.
enum ZelCpCommand : int { kCpCmdOk = 1, kCpCmdClose = 6, kCpCmdSaveAs = 20, kCpCmdConfirm = 23 };

// Feature flags of ZelCpRunWindow; bits not named here are ignored.
enum ZelCpFeature : unsigned {
    kCpFeatureOk = 0x00004, // an OK button (command 1)
    kCpFeatureSaveAs = 0x00008, // a Save As button (command 20)
    kCpFeatureClose = 0x00010, // a Close button (command 6)
    kCpFeatureConfirm = 0x20000, // a Confirm button (command 23)
    kCpFeatureEditor = 0x80000, // the template editor instead of the filler
};

// Opens the template at path (the editor also takes a name that does not exist yet: a new,
// empty template) and runs the window until it is closed. 0 when the window could not open.
int ZelCpRunWindow(const char* path, ZelCpWindow owner, unsigned features, ZelCpHookProc hook);

// Nonzero while one of the library's windows is open.
int ZelCpQueryClose();

// Ends a window from its hook.
void ZelCpDestroyWindow(ZelCpWindow window);
// Repaints a window after a hook changed its document.
void ZelCpInvalidate(ZelCpWindow window);

// A window's device context: how window points map onto the page.
struct ZelCpDCData;
using ZelCpDC = ZelCpDCData*;
ZelCpDC ZelCpGetDC(ZelCpWindow window);
void ZelCpReleaseDC(ZelCpWindow window, ZelCpDC dc);
// Sets the smallest size, in device pixels, the page is shown at, and the mapping with it.
void ZelCpPrepareDC(ZelCpDC dc, int minWidth, int minHeight);

// The windows' default handling, for hooks that forward input.
void ZelCpCreate(ZelCpHandle handle);
void ZelCpKeyDown(ZelCpHandle handle, ZelCpWindow window, ZelCpDC dc, std::intptr_t wParam, std::intptr_t lParam);
void ZelCpChar(ZelCpHandle handle, ZelCpWindow window, ZelCpDC dc, std::intptr_t wParam, std::intptr_t lParam);
void ZelCpLButtonDown(ZelCpHandle handle, ZelCpWindow window, ZelCpDC dc, std::intptr_t wParam, std::intptr_t lParam);
void ZelCpLButtonUp(ZelCpHandle handle, ZelCpWindow window, ZelCpDC dc, std::intptr_t wParam, std::intptr_t lParam);
void ZelCpMouseMove(ZelCpHandle handle, ZelCpDC dc, std::intptr_t wParam, std::intptr_t lParam);
// Nonzero when the double click hit an object (then ZelCpGetObject returns it).
int ZelCpLButtonDblClk(ZelCpHandle handle, ZelCpWindow window, ZelCpDC dc, std::intptr_t wParam, std::intptr_t lParam);

// The library's questions to the operator. 4: the page was changed, save it? Returns 2
// cancel, 6 yes, 7 no.
int MessageHandling(int message);

constexpr std::intptr_t ZelCpMakePoint(int x, int y)
{
    return std::intptr_t((std::uint32_t(y & 0xFFFF) << 16) | std::uint32_t(x & 0xFFFF));
}
