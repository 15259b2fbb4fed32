/*
 * Displays one document's page in an MDI child and turns mouse and key input into zoom, lens, Cut,
 * annotation or grey-adjustment work, as chosen by tool flags held in theApp. Since the views
 * share those flags, a tool command changes them through SetToolMode and then refreshes cursors
 * and annotation editing across the open views. Button input is offered to AnnotationMouse first,
 * and what it declines goes to the active tool. ForgetDocument can clear the document pointer
 * while the view lives on, so handlers test it before use.
 */
#include "imaging/ui/CImgView.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

#include "imaging/DisplayZoom.h"
#include "imaging/GreyDrag.h"
#include "imaging/ToolModes.h"
#include "imaging/ui/CDlgCustomZoom.h"
#include "imaging/ui/CDlgZoomSteps.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CMagnifierWnd.h"
#include "imaging/ui/ImageDocuments.h"
#include "imaging/ui/ImageHost.h"
#include "imaging/ui/ToolCursors.h"
#include "shell/CBroadcastApp.h"

namespace {
void SetPane(int pane, const QString& text)
{
    if (ImageHost* host = GetImageHost())
        host->SetStatusPaneText(pane, text);
}
} // namespace

CImgView::CImgView(CImgDoc* document, QWidget* parent)
    : CDisp(parent)
    , m_pDocument(document)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::ArrowCursor);
    // The lambda tests m_pDocument because the connection lasts as long as the view, while
    // ForgetDocument can clear the pointer earlier.
    connect(this, &CDisp::ViewChanged, this, [this] {
        if (m_pDocument)
            m_pDocument->SetTitle(m_pDocument->m_szPath);
    });
    connect(this, &CImgView::CutRequested, this, &CImgView::OnCutAt);
    RefreshToolCursor();
}

CImgView::~CImgView() = default;

void CImgView::ForgetDocument()
{
    m_pDocument = nullptr;
    SetDisplayDIB(nullptr);
}

// A null page empties the display but leaves the size, resolution and depth last written to the
// document. For a real page the order matters: FitFrameToImage reads the displayed image, so it
// has to come after SetDisplayDIB.
void CImgView::SetImage(const imaging::PageImage* page)
{
    if (!m_pDocument)
        return;
    if (!page || page->IsNull()) {
        SetDisplayDIB(nullptr);
        viewport()->update();
        return;
    }
    SetDisplayDIB(page);
    m_pDocument->m_nWidth = page->Width();
    m_pDocument->m_nHeight = page->Height();
    m_pDocument->m_nXDpi = std::uint16_t(page->XDpi());
    m_pDocument->m_nYDpi = std::uint16_t(page->YDpi());
    m_pDocument->m_nPlanes = 1;
    m_pDocument->m_nBitCount = std::int16_t(page->BitsPerPixel());
    m_pDocument->m_nBitsPerPixel = std::int16_t(page->BitsPerPixel());
    m_pDocument->m_pAnnotation->SetImageSize(page->Width(), page->Height());
    m_pDocument->m_pAnnotation->ViewChanged();
    m_pDocument->m_pAnnotation->SetResolution(*page);
    FitFrameToImage();
}

void CImgView::FitFrameToImage()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || !HasImage() || !frame->mdiArea())
        return;
    const imaging::PageImage& page = *DisplayedImage();
    const display::ZoomRatio zoom = display::FrameZoom(
        ZoomRatio(), DisplayFlags() & display::kScale, logicalDpiX(), logicalDpiY(), page.XDpi(), page.YDpi());
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int shownV = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    const int shownH = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
    // What remains of the frame without the viewport and the visible scroll bars is its title bar
    // and borders. Bars already visible are taken out here because barWidth is added below where
    // one is needed.
    const QSize border = frame->size() - viewport()->size() - QSize(shownV, shownH);
    // Sizes are rounded up so that a partly covered pixel still gets room: 1275 columns at 1:2
    // make 637.5, hence 638, plus the border and 4 spare pixels.
    QSize wanted(int(std::ceil(double(page.Width()) * zoom.hNum / zoom.hDen)) + border.width() + 4,
        int(std::ceil(double(page.Height()) * zoom.vNum / zoom.vDen)) + border.height() + 4);
    const QSize area = frame->mdiArea()->viewport()->size();
    // A page too wide for the area needs a horizontal scroll bar, which takes its room from the
    // height. This test comes first because the added height can push the frame over the limit
    // tested next.
    if (wanted.width() > area.width()) {
        wanted.rheight() += barWidth;
        wanted.setWidth(area.width());
    }
    if (wanted.height() > area.height()) {
        wanted.rwidth() += barWidth;
        wanted.setHeight(area.height());
        // Room for the vertical bar can push the width over the limit again: 790 plus a bar of 17
        // in an area of 800 must end at 800, not 807.
        wanted.setWidth(std::min(wanted.width(), area.width()));
    }
    QPoint position = frame->pos();
    position.setX(std::max(0, std::min(position.x(), area.width() - wanted.width())));
    position.setY(std::max(0, std::min(position.y(), area.height() - wanted.height())));
    frame->setGeometry(QRect(position, wanted));
}

void CImgView::ShowMagnifier(bool show)
{
    SetLensShown(show);
}

// Full scale and fit exclude each other, so the other flag is dropped before this one flips.
// m_bFullScale starts as true, so a first call on a new view selects kNormal and a second one
// kScale.
void CImgView::OnFullScale()
{
    if (!m_pDocument)
        return;
    m_bFit = false;
    m_bFullScale = !m_bFullScale;
    SetDisplayMode(m_bFullScale ? display::kScale : display::kNormal);
}

void CImgView::OnFitIntoWindow()
{
    if (!m_pDocument)
        return;
    m_bFullScale = false;
    m_bFit = !m_bFit;
    SetDisplayMode(m_bFit ? display::kFit : display::kNormal);
}

void CImgView::OnCenterImage()
{
    if (m_pDocument)
        ToggleCenter();
}

// Fit mode refuses steps and custom ratios, because there the window decides the scale.
bool CImgView::CanZoomInOut() const
{
    return HasImage() && m_pDocument && m_pDocument->HasPage() && !(DisplayFlags() & display::kFit);
}

void CImgView::OnZoomIn()
{
    if (CanZoomInOut())
        ZoomStep(true);
}

void CImgView::OnZoomOut()
{
    if (CanZoomInOut())
        ZoomStep(false);
}

// Switching zoom mode on takes this view out of fit, since CanZoomInOut would otherwise keep
// refusing. Switching it off leaves the display mode as it is.
void CImgView::OnZoomMode()
{
    if (!m_pDocument)
        return;
    const bool on = !theApp.m_bZoomMode;
    const ToolModeEffects effects = SetToolMode(theApp, ToolMode::Zoom, on);
    if (on && (DisplayFlags() & display::kFit)) {
        m_bFit = false;
        SetDisplayMode(display::kNormal);
    }
    ApplyToolEffects(effects.showLenses, effects.hideLenses);
}

void CImgView::OnMagnifyGlass()
{
    if (!m_pDocument)
        return;
    setFocus();
    const ToolModeEffects effects = SetToolMode(theApp, ToolMode::Magnify, !theApp.m_bMagnifyGlass);
    ApplyToolEffects(effects.showLenses, effects.hideLenses);
}

bool CImgView::CanCutMode() const
{
    if (!HasImage())
        return false;
    const int bits = DisplayedImage()->BitsPerPixel();
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

void CImgView::OnCutMode()
{
    // The page is checked only on the way in. Leaving has to work from an empty view too, because
    // the mode is shared.
    if (!theApp.m_bCutMode && !CanCutMode())
        return;
    const ToolModeEffects effects = SetToolMode(theApp, ToolMode::Cut, !theApp.m_bCutMode);
    ApplyToolEffects(effects.showLenses, effects.hideLenses);
}

void CImgView::EndCutMode()
{
    SetToolMode(theApp, ToolMode::Cut, false);
    for (CImgView* view : AllImageViews())
        view->RefreshToolCursor();
    RefreshAnnotationEditing();
}

// EnableEdit passes the shared flag on to each document's annotations, so this has to run after a
// mode change. Views that have lost their document are passed over.
void CImgView::RefreshAnnotationEditing()
{
    for (CImgView* view : AllImageViews())
        if (CImgDoc* document = view->GetDocument()) {
            document->m_pAnnotation->EnableEdit(theApp.m_bAnnotationMode);
            view->viewport()->update();
        }
}

void CImgView::ApplyCustomZoom(int numerator, int denominator)
{
    EndCutMode();
    if (numerator < 1 || denominator < 1 || !CanZoomInOut())
        return;
    SetZoomRatio({ numerator, denominator, numerator, denominator });
}

void CImgView::OnCustomZoom()
{
    EndCutMode();
    CDlgCustomZoom dialog(ZoomRatio().hNum, ZoomRatio().hDen, window());
    if (dialog.exec() == QDialog::Accepted)
        ApplyCustomZoom(dialog.m_nNumerator, dialog.m_nDenominator);
}

bool CImgView::OnZoomSteps()
{
    EndCutMode();
    CDlgZoomSteps dialog(window());
    return dialog.exec() == QDialog::Accepted;
}

// Hiding comes before showing, so the lens ends up visible if both flags are set. The cursors are
// refreshed last, when the new mode flags are already in place.
void CImgView::ApplyToolEffects(bool showLenses, bool hideLenses)
{
    if (hideLenses) {
        theApp.ShowImageViews(false);
        SetLensShown(false);
    }
    if (showLenses) {
        theApp.ShowImageViews(true);
        SetLensShown(true);
    }
    if (showLenses || hideLenses)
        EndLens(m_lensPoint);
    for (CImgView* view : AllImageViews())
        view->RefreshToolCursor();
    RefreshToolCursor();
    RefreshAnnotationEditing();
}

// During a grey drag the cursor is left alone, because EndGreyDrag puts the saved one back.
// Otherwise zoom comes before the magnifier, and with neither on the arrow also serves Cut and
// annotation modes.
void CImgView::RefreshToolCursor()
{
    if (m_bGreyDragging)
        return;
    if (theApp.m_bZoomMode)
        viewport()->setCursor(ZoomModeCursor());
    else if (theApp.m_bMagnifyGlass)
        viewport()->setCursor(MagnifyGlassCursor());
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

// A true result means the event belonged to the annotations and the caller must stop. Zoom,
// magnifier and Cut modes take the mouse away even if the annotation flag is still set. A right
// press goes to the set but a right release does not, so the release continues into the view's own
// handling.
bool CImgView::AnnotationMouse(QMouseEvent* event)
{
    const bool annotationMode
        = theApp.m_bAnnotationMode && !theApp.m_bZoomMode && !theApp.m_bMagnifyGlass && !theApp.m_bCutMode;
    if (!annotationMode || !m_pDocument || !HasImage())
        return false;
    CAnnotation& annotation = *m_pDocument->m_pAnnotation;
    const ZelAnnoSet set = annotation.Set();
    // Objects sit on whole page pixels, whatever the zoom.
    const QPointF exact = ViewportToImage(event->position().toPoint());
    const QPointF at(std::round(exact.x()), std::round(exact.y()));
    bool repaint = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton)
            repaint = ZelAnnoLButtonDown(set, at.x(), at.y());
        else if (event->button() == Qt::RightButton)
            repaint = ZelAnnoRButtonDown(set, at.x(), at.y());
        else
            return false;
        break;
    case QEvent::MouseButtonDblClick:
        if (event->button() != Qt::LeftButton)
            return false;
        repaint = ZelAnnoLButtonDblClk(set, at.x(), at.y());
        break;
    case QEvent::MouseMove:
        repaint = ZelAnnoMouseMove(set, at.x(), at.y());
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton)
            return false;
        repaint = ZelAnnoLButtonUp(set, at.x(), at.y());
        if (ImageHost* host = GetImageHost())
            host->ShowAnnotationToolBar(ZelAnnoGetSelectedType(set));
        break;
    default:
        return false;
    }
    if (repaint)
        m_pDocument->RepaintAnnotationArea();
    return true;
}

void CImgView::RepaintImageArea(const QRectF& area)
{
    const QRect shown = QRect(ImageToViewport(area.topLeft()), ImageToViewport(area.bottomRight())).normalized();
    viewport()->update(shown.adjusted(-2, -2, 2, 2));
}

void CImgView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!AnnotationMouse(event))
        CDisp::mouseDoubleClickEvent(event);
}

void CImgView::keyPressEvent(QKeyEvent* event)
{
    if (!theApp.m_bAnnotationMode || !m_pDocument) {
        CDisp::keyPressEvent(event);
        return;
    }
    const ZelAnnoSet set = m_pDocument->m_pAnnotation->Set();
    bool repaint = ZelAnnoKeyDown(set, event->key(), 1);
    // The text is tried only if the key itself asked for no repaint. With |= each character is
    // sent, even after an earlier one has already asked for a repaint.
    if (!repaint)
        for (char32_t character : event->text().toUcs4())
            repaint |= ZelAnnoChar(set, character) != 0;
    if (repaint)
        m_pDocument->RepaintAnnotationArea();
    else
        CDisp::keyPressEvent(event);
}

// Tools are tried in a fixed order, zoom, magnifier, Cut and then grey drag, so one press starts
// at most one of them. Shift wins over Ctrl when both are held: a left press in zoom mode then
// passes 20, not 17.
void CImgView::mousePressEvent(QMouseEvent* event)
{
    if (AnnotationMouse(event))
        return;
    const QPoint point = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::LeftButton) {
        if (theApp.m_bZoomMode)
            BeginTrack(point, shift ? 20 : ctrl ? 17 : 18);
        else if (theApp.m_bMagnifyGlass) {
            if (HasImage())
                BeginLens(point);
        } else if (theApp.m_bCutMode) {
            // OnCutAt runs inside this emit and may close the document before it returns, so no
            // code that uses the view should follow here.
            if (HasImage())
                Q_EMIT CutRequested(ViewportToImage(point));
        } else if (!theApp.m_bAnnotationMode && m_bGreyDrag && HasGreyPage()) {
            BeginGreyDrag(point);
        }
    } else if (event->button() == Qt::RightButton) {
        if (theApp.m_bZoomMode)
            BeginTrack(point, shift ? 21 : ctrl ? 17 : 19);
        else if (theApp.m_bMagnifyGlass)
            SetLensShown(!m_bLensShown);
    }
}

void CImgView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    Track(point);
    MoveLens(point, event->modifiers() & Qt::ShiftModifier);
    if (m_bGreyDragging)
        UpdateGreyDrag(point);
    if (AnnotationMouse(event) || !theApp.m_bCutMode)
        return;
    // OnCutAt sets this flag when the user declines the cut. One move is then swallowed, and the
    // line stays put until the next.
    if (m_bSkipCutLine) {
        m_bSkipCutLine = false;
        return;
    }
    SetPane(ImageHost::kMessagePane, QString("%1,%2").arg(point.x()).arg(point.y()));
    // Just the strips around the old and new line are repainted: going from row 100 to 140 updates
    // rows 99 to 101 and 139 to 141. A negative row means there is no old line yet.
    const int width = viewport()->width();
    if (m_ptCutLine.y() >= 0)
        viewport()->update(QRect(0, m_ptCutLine.y() - 1, width, 3));
    m_ptCutLine = point;
    viewport()->update(QRect(0, point.y() - 1, width, 3));
}

void CImgView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (AnnotationMouse(event))
        return;
    if (event->button() == Qt::LeftButton) {
        // A finished rubber band leaves fit mode, so the flag is dropped as well. If it stayed
        // set, the next OnFitIntoWindow would switch fit off instead of on.
        if (IsTracking()) {
            m_bFit = false;
            EndTrack(point);
        }
        EndLens(point);
        if (m_bGreyDragging)
            EndGreyDrag();
    } else if (event->button() == Qt::RightButton && IsTracking()) {
        m_bFit = false;
        EndTrack(point);
    }
}

void CImgView::resizeEvent(QResizeEvent* event)
{
    if (m_bFirstSize)
        m_bFirstSize = false;
    else
        m_bResized = true;
    CDisp::resizeEvent(event);
    if (m_bResized) {
        m_bResized = false;
        viewport()->update();
    }
}

void CImgView::ShowPagePanes()
{
    if (!m_pDocument)
        return;
    SetPane(ImageHost::kPageNumberPane, QString::number(m_pDocument->m_nCurPage + 1));
    SetPane(ImageHost::kPageCountPane, QString::number(m_pDocument->m_nPages));
    m_pDocument->SetTitle(m_pDocument->m_szPath);
}

void CImgView::focusInEvent(QFocusEvent* event)
{
    CDisp::focusInEvent(event);
    ShowPagePanes();
}

void CImgView::focusOutEvent(QFocusEvent* event)
{
    CDisp::focusOutEvent(event);
    SetPane(ImageHost::kPageNumberPane, QString());
    SetPane(ImageHost::kPageCountPane, QString());
}

void CImgView::PaintOverlay(QPainter& painter)
{
    if (m_pDocument && HasImage()) {
        // The objects paint in page pixels over the page as shown.
        painter.save();
        const QRect page = PageRect();
        // The clip keeps objects that reach past the page edge off the background. Saving and
        // restoring the painter confines clip, offset and scale to the objects, since the Cut line
        // below is drawn in viewport pixels.
        painter.setClipRect(page);
        painter.translate(page.topLeft());
        painter.scale(ScaleX(), ScaleY());
        m_pDocument->m_pAnnotation->Paint(painter);
        painter.restore();
    }
    if (!theApp.m_bCutMode || m_ptCutLine.y() < 0)
        return;
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawLine(0, m_ptCutLine.y(), viewport()->width(), m_ptCutLine.y());
}

// This tests the depth only, not whether the colours are grey. OnBrightnessContrast looks at the
// colour table before it switches m_bGreyDrag.
bool CImgView::HasGreyPage() const
{
    return m_pDocument && m_pDocument->HasPage() && m_pDocument->m_hDIB.BitsPerPixel() == 8;
}

void CImgView::BeginGreyDrag(QPoint point)
{
    m_savedCursor = viewport()->cursor();
    viewport()->setCursor(GreyDragCursor());
    m_ptGreyStart = point;
    m_greyOriginal = m_pDocument->m_hDIB.Palette();
    m_bGreyDragging = true;
}

// Each move starts from the palette saved by BeginGreyDrag, not from the last result, so
// adjustments do not pile up. Left and up count as positive: a drag from (200,150) to (180,190)
// passes 20 to ContrastValue and -40 to ClampBrightness.
void CImgView::UpdateGreyDrag(QPoint point)
{
    if (!HasGreyPage())
        return;
    const int contrast = greydrag::ContrastValue(m_ptGreyStart.x() - point.x());
    const int brightness = greydrag::ClampBrightness(m_ptGreyStart.y() - point.y());
    greydrag::ApplyTable(m_pDocument->m_hDIB, greydrag::AdjustmentTable(contrast, brightness), m_greyOriginal);
    RefreshImage();
}

// The page is tested again because the document may have been forgotten during the drag. A press
// and release without a move leaves the palette equal to the saved one, so the document is not
// marked as modified.
void CImgView::EndGreyDrag()
{
    m_bGreyDragging = false;
    viewport()->setCursor(m_savedCursor);
    // The adjusted palette is the page's own now: the document holds a change to save.
    if (HasGreyPage() && m_pDocument->m_hDIB.Palette() != m_greyOriginal) {
        m_pDocument->SetModifiedFlag(true);
        m_pDocument->RebuildPalette();
    }
}
