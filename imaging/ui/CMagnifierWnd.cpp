/*
 * Paints an enlarged piece of the view's source image in a small framed child of its viewport,
 * centred on the point given to SetSourceCenter, and lets the left button drag the window about.
 */
#include "imaging/ui/CMagnifierWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "imaging/DisplayZoom.h"
#include "imaging/ui/CDisp.h"

CMagnifierWnd::CMagnifierWnd(CDisp* view)
    : QFrame(view->viewport())
    , m_view(view)
    , m_ratio(display::kInitialLensRatio)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(128, 64);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
}

void CMagnifierWnd::SetSourceCenter(QPointF imagePoint)
{
    m_center = imagePoint;
    update();
}

// The lens ratio multiplies the view's own scale. At 128 by 64 the frame leaves 124 by 60 inside;
// if both products are 2, that shows 62 by 30 source pixels, and a centre of (100,100) starts them
// at (69,85).
QRectF CMagnifierWnd::SourceRect() const
{
    const QRect inside = contentsRect();
    const double across = m_view->ScaleX() * display::Factor(m_ratio.hNum, m_ratio.hDen);
    const double down = m_view->ScaleY() * display::Factor(m_ratio.vNum, m_ratio.vDen);
    const QSizeF size(inside.width() / across, inside.height() / down);
    return { m_center - QPointF(size.width() / 2, size.height() / 2), size };
}

void CMagnifierWnd::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    // WA_OpaquePaintEvent stops Qt from clearing the background, so the inside must be filled here
    // even when there is no image.
    painter.fillRect(inside, Qt::white);
    const QImage& source = m_view->SourceImage();
    if (source.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(inside);
    painter.drawImage(QRectF(inside), source, SourceRect());
}

void CMagnifierWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    m_dragOffset = event->position().toPoint();
}

void CMagnifierWnd::mouseMoveEvent(QMouseEvent* event)
{
    // Subtracting the grab point keeps the same spot under the pointer: grabbed at (10,8) with the
    // window at (50,40), a pointer now at (15,8) moves it to (55,40).
    if (m_bDragging)
        move(mapToParent(event->position().toPoint()) - m_dragOffset);
}

void CMagnifierWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
}

// The empty body keeps a double click from reaching the view below, and from starting a drag as
// QWidget's default would.
void CMagnifierWnd::mouseDoubleClickEvent(QMouseEvent*) { }
