#pragma once

#include "outside/coverpage/ui/ZelCpWindow.h"

// A window's device context taken for one forwarded input message and prepared with the
// page size the filler hooks draw at; released when it goes out of scope.
class ZelCpPreparedDC {
public:
    explicit ZelCpPreparedDC(ZelCpWindow window)
        : m_window(window)
        , m_dc(ZelCpGetDC(window))
    {
        ZelCpPrepareDC(m_dc, 345, 431);
    }
    ~ZelCpPreparedDC() { ZelCpReleaseDC(m_window, m_dc); }
    ZelCpPreparedDC(const ZelCpPreparedDC&) = delete;
    ZelCpPreparedDC& operator=(const ZelCpPreparedDC&) = delete;

    operator ZelCpDC() const { return m_dc; }

private:
    ZelCpWindow m_window;
    ZelCpDC m_dc;
};

// What a filler hook does with a key, character or mouse message other than the double
// click: passes it to the library's handling with a prepared device context. False for any
// other message.
inline bool ZelCpForwardInput(
    ZelCpHandle handle, ZelCpWindow window, unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    switch (message) {
    case kCpMsgKeyDown:
    case kCpMsgChar:
    case kCpMsgMouseMove:
    case kCpMsgLButtonDown:
    case kCpMsgLButtonUp:
        break;
    default:
        return false;
    }
    ZelCpPreparedDC dc(window);
    switch (message) {
    case kCpMsgKeyDown:
        ZelCpKeyDown(handle, window, dc, wParam, lParam);
        break;
    case kCpMsgChar:
        ZelCpChar(handle, window, dc, wParam, lParam);
        break;
    case kCpMsgMouseMove:
        ZelCpMouseMove(handle, dc, wParam, lParam);
        break;
    case kCpMsgLButtonDown:
        ZelCpLButtonDown(handle, window, dc, wParam, lParam);
        break;
    default:
        ZelCpLButtonUp(handle, window, dc, wParam, lParam);
        break;
    }
    return true;
}

// The double click forwarded the same way: nonzero when it hit an object.
inline int ZelCpForwardDoubleClick(ZelCpHandle handle, ZelCpWindow window, std::intptr_t wParam, std::intptr_t lParam)
{
    ZelCpPreparedDC dc(window);
    return ZelCpLButtonDblClk(handle, window, dc, wParam, lParam);
}
