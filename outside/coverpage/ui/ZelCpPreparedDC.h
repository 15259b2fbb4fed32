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
