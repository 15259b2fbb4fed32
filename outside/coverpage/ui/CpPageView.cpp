/*
 * Draws the window's page and turns input into messages for CpWindow, which holds the document.
 * PageRect places the page inside the widget, and painting and both coordinate conversions build
 * on it, so what is drawn and what is clicked agree. Mouse messages carry view pixels; ToPage
 * converts them to page units. The window must have a handle before the view is painted or asked
 * for coordinates.
 */
#include "outside/coverpage/ui/CpPageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "outside/coverpage/CpRender.h"
#include "outside/coverpage/ZelCpDocument.h"
#include "outside/coverpage/ui/CpWindow.h"

namespace {
constexpr int kMargin = 8;

std::intptr_t PointParam(QPoint p)
{
    return ZelCpMakePoint(p.x(), p.y());
}
} // namespace

CpPageView::CpPageView(CpWindow* window)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("pageView"));
    setFocusPolicy(Qt::StrongFocus);
    // Moves are then reported with no button held too, which is why mouseMoveEvent passes the
    // button state along.
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    SetMinimumPageSize(m_minimumPage);
}

void CpPageView::SetMinimumPageSize(QSize size)
{
    size = size.expandedTo(QSize(50, 50));
    // The second test matters for the constructor's call: the size equals the default already, but
    // the widget's minimum has yet to be set.
    if (size == m_minimumPage && minimumSize() == size + QSize(2 * kMargin, 2 * kMargin))
        return;
    m_minimumPage = size;
    setMinimumSize(m_minimumPage + QSize(2 * kMargin, 2 * kMargin));
    update();
}

QRectF CpPageView::PageRect() const
{
    const coverpage::CpTemplate& tpl = m_window->Handle()->tpl;
    // At least 1 pixel each way, so a tiny widget cannot give an empty page and a division by zero
    // in ToPage.
    const QSizeF room(std::max(1, width() - 2 * kMargin), std::max(1, height() - 2 * kMargin));
    // A room of 345 by 431 and a page of 850 by 1100 give a scale of about 0.392, limited by the
    // height: the page is about 333 wide and starts at x 14, centred across but kept at the top.
    const QSizeF page = QSizeF(tpl.pageWidth, tpl.pageHeight).scaled(room, Qt::KeepAspectRatio);
    return QRectF(QPointF(kMargin + (room.width() - page.width()) / 2, kMargin), page);
}

// Points outside the page are not clamped: they can come out negative or beyond the page size.
QPoint CpPageView::ToPage(QPoint viewPoint) const
{
    const coverpage::CpTemplate& tpl = m_window->Handle()->tpl;
    const QRectF r = PageRect();
    return QPoint(int((viewPoint.x() - r.left()) * tpl.pageWidth / r.width()),
        int((viewPoint.y() - r.top()) * tpl.pageHeight / r.height()));
}

QPoint CpPageView::FromPage(QPoint pagePoint) const
{
    const coverpage::CpTemplate& tpl = m_window->Handle()->tpl;
    const QRectF r = PageRect();
    // The half aims at the middle of the unit. At two pixels per unit and a left edge of 8, x 100
    // gives 209, which ToPage turns back into 100.
    return QPoint(int(r.left() + (pagePoint.x() + 0.5) * r.width() / tpl.pageWidth),
        int(r.top() + (pagePoint.y() + 0.5) * r.height() / tpl.pageHeight));
}

void CpPageView::paintEvent(QPaintEvent*)
{
    const ZelCpDocument& doc = *m_window->Handle();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF r = PageRect();
    painter.translate(r.topLeft());
    coverpage::CpPaintOptions options;
    options.placeholders = true;
    options.outlineFields = m_window->IsEditor() || ZelCpGetOption() == 1;
    options.selected = m_window->IsEditor() ? m_window->Selected() : -1;
    // The caret shows only in a filler window that has the keyboard; an editor marks its selected
    // object instead.
    if (!m_window->IsEditor() && hasFocus()) {
        options.focused = doc.focused;
        options.caret = doc.caret;
    }
    coverpage::PaintPage(painter, doc.tpl, r.width() / doc.tpl.pageWidth, r.height() / doc.tpl.pageHeight, options);
}

void CpPageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_window->Send(kCpMsgLButtonDown, 1, PointParam(event->position().toPoint()));
}

void CpPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_window->Send(kCpMsgLButtonUp, 0, PointParam(event->position().toPoint()));
}

void CpPageView::mouseMoveEvent(QMouseEvent* event)
{
    m_window->Send(
        kCpMsgMouseMove, (event->buttons() & Qt::LeftButton) ? 1 : 0, PointParam(event->position().toPoint()));
}

// Qt delivers a normal press and release before this event, so the window has already handled a
// click at that spot.
void CpPageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_window->Send(kCpMsgLButtonDblClk, 1, PointParam(event->position().toPoint()));
}

void CpPageView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The base class ignores the key, which lets it travel on to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    m_window->Send(kCpMsgKeyDown, event->key(), (event->modifiers() & Qt::ShiftModifier) ? 1 : 0);
    const QString text = event->text();
    const bool editingKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
        || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab
        || event->key() == Qt::Key_Backtab;
    // The key message goes out first, then one message per printable character: a capital A sends
    // its key code and then 65. Going through UCS-4 keeps a surrogate pair together as one
    // character.
    if (!editingKey)
        for (char32_t c : text.toUcs4())
            if (c >= 0x20 && c != 0x7F)
                m_window->Send(kCpMsgChar, std::intptr_t(c), 0);
}

// Returning false makes Qt pass Tab and Backtab on to keyPressEvent instead of moving the focus to
// another widget.
bool CpPageView::focusNextPrevChild(bool)
{
    return false; // Tab moves between the page's fields
}
