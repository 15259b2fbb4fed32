#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointF>

#include "imaging/DisplayMode.h"

class CDisp;

// The magnifier's lens window: a small framed child of the view that shows the page around a
// point, enlarged by its ratio over the view's own scale. Its own left button drags it.
class CMagnifierWnd : public QFrame {
    Q_OBJECT
public:
    explicit CMagnifierWnd(CDisp* view);

    void SetRatio(const display::ZoomRatio& ratio) { m_ratio = ratio; }
    const display::ZoomRatio& Ratio() const { return m_ratio; }
    // Centres the source on a page point.
    void SetSourceCenter(QPointF imagePoint);
    QPointF SourceCenter() const { return m_center; }
    // The page rectangle the lens shows, in page pixels.
    QRectF SourceRect() const;
    bool IsDragging() const { return m_bDragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CDisp* m_view;
    display::ZoomRatio m_ratio;
    QPointF m_center;
    bool m_bDragging = false;
    QPoint m_dragOffset;
};
