/*
 * Draws one page image in a scrolling viewport, with zoom, a rubber band and a magnifier drag. The
 * caller's page is kept by pointer and a drawable copy is made from it. Mode, ratio and resolution
 * give a scale for each axis, from which size, scroll ranges, page rectangle and point conversions
 * follow. A new ratio is laid out first and scrolled afterwards. Points must be converted to page
 * coordinates before the mode or ratio changes, since the conversion uses the scale in force.
 */
#include "imaging/ui/CDisp.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "imaging/DisplayImage.h"
#include "imaging/DisplayZoom.h"
#include "imaging/ui/CMagnifierWnd.h"

namespace {
constexpr int kShadow = 4; // drop shadow along the right and bottom edges
constexpr int kSmallBand = 4; // a band smaller than this is a click
} // namespace

CDisp::CDisp(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_lensRatio(display::kInitialLensRatio)
{
    setFrameShape(QFrame::NoFrame);
    // Qt no longer clears the viewport, so paintEvent has to fill the whole exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    m_magnifier = new CMagnifierWnd(this);
    m_magnifier->SetRatio(m_lensRatio);
    m_magnifier->hide();
}

CDisp::~CDisp() = default;

// The page is not copied: it must stay alive until another page or null is set here. A null or
// empty page clears the display.
bool CDisp::SetDisplayDIB(const imaging::PageImage* page)
{
    if (!page || page->IsNull()) {
        m_page = nullptr;
        RefreshImage();
        return false;
    }
    m_page = page;
    RefreshImage();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    return true;
}

void CDisp::RefreshImage()
{
    m_source = m_page ? DisplayImageOf(*m_page) : QImage();
    // ReducedImage compares sizes only, so changed pixels at an unchanged size would otherwise
    // still show the old copy.
    m_reduced = QImage();
    Relayout();
    m_magnifier->update();
    viewport()->update();
}

void CDisp::SetDisplayMode(std::uint16_t mode)
{
    m_flags = display::WithMode(m_flags, mode);
    m_reduced = QImage();
    if (mode == display::kFit) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    Relayout();
    viewport()->update();
    Q_EMIT ViewChanged();
}

void CDisp::ToggleCenter()
{
    m_flags ^= display::kCenter;
    viewport()->update();
    Q_EMIT ViewChanged();
}

void CDisp::ZoomStep(bool zoomIn)
{
    if (!HasImage() || (m_flags & display::kFit))
        return;
    ApplyZoomAround(display::StepZoom(m_zoom, zoomIn), ViewportToImage(viewport()->rect().center()));
}

void CDisp::SetZoomRatio(const display::ZoomRatio& ratio)
{
    // Taken while the old mode still holds: ViewportToImage depends on the scale that the next
    // lines replace.
    const QPointF at = HasImage() ? ViewportToImage(viewport()->rect().center()) : QPointF();
    if (m_flags & display::kFit)
        m_flags = display::WithMode(m_flags, display::kNormal);
    ApplyZoomAround(ratio, at);
}

double CDisp::FitScale() const
{
    if (!HasImage())
        return 1.0;
    // The height is counted in horizontal dots to keep the proportions. A 1728 x 1100 page at 204
    // x 98 dpi counts as about 2290 high; in an 868 x 1204 viewport, across gives 864 / 1728 = 0.5
    // and down about 0.52, so 0.5 wins. ScaleY multiplies the aspect back in, giving about 1.04.
    const double aspect
        = m_page->XDpi() > 0 && m_page->YDpi() > 0 ? display::Factor(m_page->XDpi(), m_page->YDpi()) : 1.0;
    const QSize area = viewport()->size();
    const double across = double(area.width() - kShadow) / m_page->Width();
    const double down = double(area.height() - kShadow) / (m_page->Height() * aspect);
    // The floor keeps the scale positive when the viewport is no larger than the shadow;
    // ViewportToImage divides by it.
    return std::max(std::min(across, down), 1e-4);
}

double CDisp::ScaleX() const
{
    if (m_flags & display::kFit)
        return FitScale();
    if ((m_flags & display::kScale) && m_page) {
        // A page without a resolution is taken at the screen's, which leaves just the zoom ratio.
        // A 204 dpi page at 1:1 on a 96 dpi screen gets 96 / 204, about 0.47.
        const int imageDpi = m_page->XDpi() > 0 ? m_page->XDpi() : logicalDpiX();
        return display::Factor(m_zoom.hNum, m_zoom.hDen) * logicalDpiX() / imageDpi;
    }
    return display::Factor(m_zoom.hNum, m_zoom.hDen);
}

double CDisp::ScaleY() const
{
    if (m_flags & display::kFit) {
        const bool hasDpi = m_page && m_page->XDpi() > 0 && m_page->YDpi() > 0;
        return FitScale() * (hasDpi ? display::Factor(m_page->XDpi(), m_page->YDpi()) : 1.0);
    }
    if ((m_flags & display::kScale) && m_page) {
        const int imageDpi = m_page->YDpi() > 0 ? m_page->YDpi() : logicalDpiY();
        return display::Factor(m_zoom.vNum, m_zoom.vDen) * logicalDpiY() / imageDpi;
    }
    return display::Factor(m_zoom.vNum, m_zoom.vDen);
}

QSize CDisp::ScaledSize() const
{
    if (!HasImage())
        return {};
    return { std::max(1, int(std::ceil(m_page->Width() * ScaleX()))),
        std::max(1, int(std::ceil(m_page->Height() * ScaleY()))) };
}

void CDisp::Relayout()
{
    const QSize size = ScaledSize();
    const bool fit = m_flags & display::kFit;
    // Setting a policy lays the bars out again, and the viewport's resize comes back here: a
    // page whose bars come and go with the size would recurse without end. The outer call
    // sets the ranges for the size the layout settled on.
    if (m_bInRelayout)
        return;
    const QScopedValueRollback guard(m_bInRelayout, true);
    setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Read after the policies are set, since a bar that comes or goes changes the viewport. The
    // ranges include the shadow: a page 1000 wide in a view of 600 scrolls from 0 to 404.
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, size.width() + kShadow - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setRange(0, std::max(0, size.height() + kShadow - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(16);
}

QRect CDisp::PageRect() const
{
    const QSize size = ScaledSize();
    const QSize area = viewport()->size();
    const bool center = m_flags & display::kCenter;
    // Centring works on each axis by itself, and just where the page is smaller than the view;
    // otherwise the scroll value shifts the page left or up.
    const int x
        = center && size.width() < area.width() ? (area.width() - size.width()) / 2 : -horizontalScrollBar()->value();
    const int y
        = center && size.height() < area.height() ? (area.height() - size.height()) / 2 : -verticalScrollBar()->value();
    return { QPoint(x, y), size };
}

QPointF CDisp::ViewportToImage(QPoint point) const
{
    const QRect page = PageRect();
    return { (point.x() - page.x()) / ScaleX(), (point.y() - page.y()) / ScaleY() };
}

QPoint CDisp::ImageToViewport(QPointF point) const
{
    const QRect page = PageRect();
    return { page.x() + int(std::lround(point.x() * ScaleX())), page.y() + int(std::lround(point.y() * ScaleY())) };
}

void CDisp::ApplyZoomAround(const display::ZoomRatio& ratio, QPointF imagePoint)
{
    m_zoom = ratio;
    m_reduced = QImage();
    Relayout();
    // Scroll bars that came or went have resized the viewport by now.
    const QPoint viewportPoint = viewport()->rect().center();
    // Page point 500 at scale 2 in a view 600 wide, whose centre is 299, asks for 1000 - 299 =
    // 701. The bar clamps this to its range, so a point near the page's edge may not reach the
    // middle.
    horizontalScrollBar()->setValue(int(std::lround(imagePoint.x() * ScaleX())) - viewportPoint.x());
    verticalScrollBar()->setValue(int(std::lround(imagePoint.y() * ScaleY())) - viewportPoint.y());
    viewport()->update();
    m_magnifier->update();
    Q_EMIT ViewChanged();
}

const QImage& CDisp::ReducedImage()
{
    const QSize size = ScaledSize();
    if (m_reduced.size() != size)
        m_reduced = ReducedDisplayImage(m_source, size);
    return m_reduced;
}

void CDisp::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Mid));
    if (!HasImage() || m_source.isNull())
        return;

    const QRect page = PageRect();
    const QRect target = page.intersected(area);
    if (!target.isEmpty()) {
        const double sx = ScaleX();
        const double sy = ScaleY();
        // At 1:1 the source is copied as it is. If either axis shrinks, both come from the cached
        // copy, which already has the target size. Otherwise the exposed part is mapped back to
        // page coordinates and just that part is enlarged.
        if (sx == 1.0 && sy == 1.0) {
            painter.drawImage(target.topLeft(), m_source, target.translated(-page.topLeft()));
        } else if (sx < 1.0 || sy < 1.0) {
            const QImage& reduced = ReducedImage();
            painter.drawImage(target.topLeft(), reduced, target.translated(-page.topLeft()));
        } else {
            const QRectF source(
                (target.x() - page.x()) / sx, (target.y() - page.y()) / sy, target.width() / sx, target.height() / sy);
            painter.drawImage(QRectF(target), m_source, source);
        }
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A pen outline extends one pixel beyond the rectangle's size, so this frame lies around the
    // page and covers none of it.
    painter.drawRect(page.adjusted(-1, -1, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::darkGray);
    painter.drawRect(page.right() + 1, page.top() + kShadow, kShadow, page.height());
    painter.drawRect(page.left() + kShadow, page.bottom() + 1, page.width(), kShadow);
    if (m_bLensDrag) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(LensRect(m_lensPoint));
    }
    PaintOverlay(painter);
}

void CDisp::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_flags & display::kFit)
        m_reduced = QImage();
    Relayout();
}

void CDisp::scrollContentsBy(int, int)
{
    viewport()->update();
    Q_EMIT ViewChanged();
}

void CDisp::BeginTrack(QPoint point, int mode)
{
    if (!HasImage())
        return;
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_trackStart = point;
    m_trackMode = mode;
    m_band->setGeometry(QRect(point, QSize()));
    m_band->show();
    m_bTracking = true;
}

void CDisp::Track(QPoint point)
{
    if (m_bTracking)
        m_band->setGeometry(QRect(m_trackStart, point).normalized());
}

void CDisp::EndTrack(QPoint point)
{
    if (!m_bTracking)
        return;
    m_bTracking = false;
    m_band->hide();
    const QRect band = QRect(m_trackStart, point).normalized();
    const bool click = band.width() < kSmallBand && band.height() < kSmallBand;
    const QSize area = viewport()->size();
    // Converted before the mode and ratio change below, while the band's pixels still belong to
    // the scale on the screen.
    const QPointF at = ViewportToImage(band.center());
    // In Fit mode the scale in force becomes the Normal ratio the band works from.
    const double current = (m_flags & display::kFit) ? ScaleX() : display::Factor(m_zoom.hNum, m_zoom.hDen);
    const display::ZoomRatio from = (m_flags & display::kFit) ? display::RatioForFactor(current) : m_zoom;

    display::ZoomRatio next = from;
    switch (m_trackMode) {
    case 18:
        // The tighter axis decides, so the whole band stays visible: a 200 x 100 band in an 800 x
        // 600 view at scale 0.5 takes min(4, 6) and asks for 2. The floor of 1 prevents a division
        // by zero for a band without width or height.
        next = click ? display::StepZoom(from, true)
                     : display::RatioForFactor(current
                         * std::min(double(area.width()) / std::max(band.width(), 1),
                             double(area.height()) / std::max(band.height(), 1)));
        break;
    case 19:
        // The inverse of zooming in: the same band takes max(0.25, 0.17) and asks for 0.125, so
        // what filled the view shrinks to about the band's size.
        next = click ? display::StepZoom(from, false)
                     : display::RatioForFactor(current
                         * std::max(double(band.width()) / area.width(), double(band.height()) / area.height()));
        break;
    case 20:
        next = display::StepZoom(from, true);
        break;
    case 21:
        next = display::StepZoom(from, false);
        break;
    default: // 17: only brings the band's middle to the middle of the view
        break;
    }
    if (m_flags & display::kFit)
        m_flags = display::WithMode(m_flags, display::kNormal);
    ApplyZoomAround(next, at);
}

QRect CDisp::LensRect(QPoint center) const
{
    const double mx = display::Factor(m_lensRatio.hNum, m_lensRatio.hDen);
    const double my = display::Factor(m_lensRatio.vNum, m_lensRatio.vDen);
    const QSize size(int(m_magnifier->contentsRect().width() / mx), int(m_magnifier->contentsRect().height() / my));
    return { center - QPoint(size.width() / 2, size.height() / 2), size };
}

void CDisp::BeginLens(QPoint point)
{
    m_bLensDrag = true;
    m_lensPoint = point;
    MoveLens(point, false);
}

void CDisp::MoveLens(QPoint point, bool shiftHeld)
{
    if (!m_bLensDrag)
        return;
    // Taken before the ratio can change, as LensRect depends on it and the old outline must be
    // erased at its old size.
    const QRect before = LensRect(m_lensPoint);
    bool ratioChanged = false;
    if (shiftHeld) {
        const int dy = point.y() - m_lensPoint.y();
        // With Shift, vertical travel steps the ratio instead of moving the lens. Up to 2 pixels
        // are ignored, and the cursor is put back on the held point, so the next travel is
        // measured from the same place.
        if (std::abs(dy) > 2) {
            m_lensRatio = display::StepLens(m_lensRatio, dy > 0);
            m_magnifier->SetRatio(m_lensRatio);
            ratioChanged = true;
        }
        QCursor::setPos(viewport()->mapToGlobal(m_lensPoint));
        point = m_lensPoint;
    }
    m_magnifier->SetSourceCenter(ViewportToImage(point));
    if (ratioChanged)
        m_magnifier->repaint();
    m_lensPoint = point;
    // Old and new outlines are repainted together, with 2 pixels to spare for the pen.
    viewport()->update(before.united(LensRect(point)).adjusted(-2, -2, 2, 2));
}

void CDisp::EndLens(QPoint point)
{
    if (!m_bLensDrag)
        return;
    // Cleared before the repaint, which then leaves out the drag outline.
    m_bLensDrag = false;
    const QSize size = m_magnifier->size();
    m_magnifier->move(point - QPoint(size.width() / 2, size.height() / 2));
    viewport()->update();
}

void CDisp::SetLensShown(bool shown)
{
    m_bLensShown = shown;
    m_magnifier->setVisible(shown);
    if (shown)
        m_magnifier->raise();
}
