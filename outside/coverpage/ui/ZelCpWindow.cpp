/*
 * Opens or creates a document, runs a CpWindow modally on it and frees it afterwards; the other
 * functions let a hook act on that window. The input calls go straight to the window's Default
 * methods and not through Send(), so a hook that forwards a message is not called again for it. A
 * device context is a small heap object naming the window whose view maps points to the page.
 */
#include "outside/coverpage/ui/ZelCpWindow.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "outside/coverpage/ZelCpDocument.h"
#include "outside/coverpage/ui/CpPageView.h"
#include "outside/coverpage/ui/CpWindow.h"
#include "shell/ui/MessageBox.h"

struct ZelCpDCData {
    CpWindow* window;
};

namespace {

CpWindow* g_running = nullptr; // the open window (they are modal): its questions MessageHandling asks

CpWindow* WindowOf(ZelCpWindow window)
{
    // Null for a null widget or one of another class, which is why callers test the result.
    return qobject_cast<CpWindow*>(window);
}

QPoint PagePoint(ZelCpDC dc, std::intptr_t lParam)
{
    const QPoint p(std::int16_t(lParam & 0xFFFF), std::int16_t((lParam >> 16) & 0xFFFF));
    // Without a window there is no mapping, and the point is returned in window coordinates.
    return dc && dc->window ? dc->window->View()->ToPage(p) : p;
}

} // namespace

int ZelCpRunWindow(const char* path, ZelCpWindow owner, unsigned features, ZelCpHookProc hook)
{
    const QString name = path ? QFile::decodeName(path) : QString();
    ZelCpHandle handle = nullptr;
    // Only the editor may start from a name that does not exist. An empty name goes to ZelCpLoad()
    // in either mode.
    if ((features & kCpFeatureEditor) && !name.isEmpty() && !QFileInfo::exists(name))
        handle = ZelCpAdopt(coverpage::CpTemplate {}, name); // a new template
    else
        handle = ZelCpLoad(path);
    if (!handle) {
        MessageBox::Show(owner,
            QStringLiteral("Cannot open the cover page %1.\n%2").arg(name, QString::fromUtf8(ZelCpGetLastError())),
            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, CpWindow::CaptionFor(features));
        return 0;
    }
    {
        // The inner scope destroys the window before ZelCpFree(), since the window works on the
        // handle's document.
        CpWindow window(handle, owner, features, hook);
        // Remembers a window already open, so that a nested one gives the role back when it ends.
        CpWindow* const outer = std::exchange(g_running, &window);
        // Sent before exec(), so the hook can set up the document before the event loop delivers
        // input.
        window.Send(kCpMsgCreate, 0, 0);
        window.exec();
        g_running = outer;
    }
    ZelCpFree(handle);
    return 1;
}

int ZelCpQueryClose()
{
    return g_running ? 1 : 0;
}

void ZelCpDestroyWindow(ZelCpWindow window)
{
    if (CpWindow* w = WindowOf(window))
        w->Destroy();
}

void ZelCpInvalidate(ZelCpWindow window)
{
    if (CpWindow* w = WindowOf(window))
        w->View()->update();
}

ZelCpDC ZelCpGetDC(ZelCpWindow window)
{
    // Allocated even when the widget is not a CpWindow; each call needs its ZelCpReleaseDC().
    return new ZelCpDCData { WindowOf(window) };
}

void ZelCpReleaseDC(ZelCpWindow, ZelCpDC dc)
{
    delete dc;
}

void ZelCpPrepareDC(ZelCpDC dc, int minWidth, int minHeight)
{
    if (dc && dc->window)
        dc->window->View()->SetMinimumPageSize(QSize(minWidth, minHeight));
}

void ZelCpCreate(ZelCpHandle handle)
{
    if (!handle)
        return;
    handle->focused = -1;
    handle->caret = 0;
    handle->lastDoubleClicked = -1;
}

void ZelCpKeyDown(ZelCpHandle, ZelCpWindow window, ZelCpDC, std::intptr_t wParam, std::intptr_t lParam)
{
    if (CpWindow* w = WindowOf(window))
        w->DefaultKeyDown(int(wParam), lParam != 0);
}

void ZelCpChar(ZelCpHandle, ZelCpWindow window, ZelCpDC, std::intptr_t wParam, std::intptr_t)
{
    const char32_t c = char32_t(wParam);
    if (CpWindow* w = WindowOf(window))
        w->DefaultChar(QString::fromUcs4(&c, 1));
}

void ZelCpLButtonDown(ZelCpHandle, ZelCpWindow window, ZelCpDC dc, std::intptr_t, std::intptr_t lParam)
{
    if (CpWindow* w = WindowOf(window))
        w->DefaultLButtonDown(PagePoint(dc, lParam));
}

void ZelCpLButtonUp(ZelCpHandle, ZelCpWindow window, ZelCpDC dc, std::intptr_t, std::intptr_t lParam)
{
    if (CpWindow* w = WindowOf(window))
        w->DefaultLButtonUp(PagePoint(dc, lParam));
}

void ZelCpMouseMove(ZelCpHandle, ZelCpDC dc, std::intptr_t wParam, std::intptr_t lParam)
{
    // This call has no window argument, so the window comes from the device context.
    if (dc && dc->window && wParam)
        dc->window->DefaultMouseMove(PagePoint(dc, lParam));
}

int ZelCpLButtonDblClk(ZelCpHandle, ZelCpWindow window, ZelCpDC dc, std::intptr_t, std::intptr_t lParam)
{
    CpWindow* w = WindowOf(window);
    return w ? w->DefaultDoubleClick(PagePoint(dc, lParam)) : 0;
}

// Any message but 4 returns 0 without asking. An answer other than Yes or Cancel counts as 7, no.
int MessageHandling(int message)
{
    if (message != 4)
        return 0;
    switch (MessageBox::Show(g_running, QStringLiteral("The cover page has been changed.\nDo you want to save it?"),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton,
        g_running ? g_running->BoxCaption() : QString())) {
    case QMessageBox::Cancel:
        return 2;
    case QMessageBox::Yes:
        return 6;
    default:
        return 7;
    }
}
