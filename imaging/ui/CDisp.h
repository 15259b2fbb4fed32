#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>

#include "imaging/DisplayMode.h"
#include "outside/imaging/PageImage.h"

class CMagnifierWnd;
class QRubberBand;

// A scrolling, zooming display of one page image: Normal (pixels by the zoom ratio), Scale (by
// the page's resolution on the screen), Fit (the whole page in the window) and Center. Only the
// visible part is painted; reductions are drawn from a cached smooth-scaled copy, so bilevel
// fax pages turn grey instead of losing their strokes.
class CDisp : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CDisp(QWidget* parent = nullptr);
    ~CDisp() override;

    // Shows the page (which stays owned by the caller) with the origin reset; false for none.
    bool SetDisplayDIB(const imaging::PageImage* page);
    // Redisplays the page shown after its pixels or palette changed.
    void RefreshImage();
    const imaging::PageImage* DisplayedImage() const { return m_page; }
    bool HasImage() const { return m_page && !m_page->IsNull(); }
    // The page as drawn at 1:1.
    const QImage& SourceImage() const { return m_source; }

    std::uint16_t DisplayFlags() const { return m_flags; }
    void SetDisplayMode(std::uint16_t mode); // kNormal, kFit or kScale
    void ToggleCenter();
    const display::ZoomRatio& ZoomRatio() const { return m_zoom; }
    // Zoom In (true) or Out by the zoom steps, keeping the middle of the view in place.
    void ZoomStep(bool zoomIn);
    // Custom zoom: the ratio is set as given.
    void SetZoomRatio(const display::ZoomRatio& ratio);

    // Screen pixels per page pixel across and down in the current mode.
    double ScaleX() const;
    double ScaleY() const;
    // The page's rectangle in viewport coordinates.
    QRect PageRect() const;
    QPointF ViewportToImage(QPoint point) const;
    QPoint ImageToViewport(QPointF point) const;

    // Rubber band of Zoom Mode. Modes: 17 pan (Ctrl), 18 zoom into the band (left), 19 zoom out
    // so the view fits the band (right), 20 one step in and 21 one step out at the band (Shift).
    void BeginTrack(QPoint point, int mode);
    void Track(QPoint point);
    void EndTrack(QPoint point);
    bool IsTracking() const { return m_bTracking; }

    // The magnifier lens.
    CMagnifierWnd* Magnifier() const { return m_magnifier; }
    const display::ZoomRatio& LensRatio() const { return m_lensRatio; }
    bool IsLensDragging() const { return m_bLensDrag; }
    bool IsLensShown() const { return m_bLensShown; }

Q_SIGNALS:
    // The zoom, the mode or the origin changed (the document title follows).
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // Painted over the page by the view (Cut line, lens outline).
    virtual void PaintOverlay(QPainter&) { }

    void BeginLens(QPoint point);
    void MoveLens(QPoint point, bool shiftHeld);
    void EndLens(QPoint point);
    void SetLensShown(bool shown);

    bool m_bTracking = false;
    bool m_bLensDrag = false;
    bool m_bLensShown = false;
    bool m_bInRelayout = false;
    display::ZoomRatio m_lensRatio;
    QPoint m_lensPoint; // last mouse point of a lens drag
    CMagnifierWnd* m_magnifier = nullptr;

private:
    QSize ScaledSize() const;
    void Relayout();
    // Sets the ratio and brings the page point to the middle of the view.
    void ApplyZoomAround(const display::ZoomRatio& ratio, QPointF imagePoint);
    const QImage& ReducedImage();
    double FitScale() const;
    QRect LensRect(QPoint center) const;

    const imaging::PageImage* m_page = nullptr;
    QImage m_source;
    QImage m_reduced;
    std::uint16_t m_flags = display::kInitialFlags;
    display::ZoomRatio m_zoom;
    QRubberBand* m_band = nullptr;
    QPoint m_trackStart;
    int m_trackMode = 0;
};
