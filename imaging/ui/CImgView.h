#pragma once

#include <QCursor>
#include <QPoint>
#include <vector>

#include "imaging/ui/CDisp.h"
#include "outside/imaging/FaxPage.h"
#include "outside/imaging/PageImage.h"

class CAnnotation;
class CImgDoc;

// The view of an image document: the display of CDisp plus the mouse tool modes shared by all
// image views (rubber-band zoom, magnifier, Cut line, annotations, grey drag), the page panes of
// the status bar and the sizing of its MDI frame to the image.
class CImgView : public CDisp {
    Q_OBJECT
public:
    explicit CImgView(CImgDoc* document, QWidget* parent = nullptr);
    ~CImgView() override;

    CImgDoc* GetDocument() const { return m_pDocument; }
    // The document is going away: the view shows nothing and forgets it.
    void ForgetDocument();

    // Shows the page, copies its size, resolution and depth into the document and sizes the
    // frame. Without a page the view shows nothing.
    void SetImage(const imaging::PageImage* page);
    void FitFrameToImage();
    void ShowMagnifier(bool show);

    // View commands and their enable and check rules.
    void OnFullScale();
    void OnFitIntoWindow();
    void OnCenterImage();
    void OnZoomIn();
    void OnZoomOut();
    bool CanZoomInOut() const;
    void OnZoomMode();
    void OnMagnifyGlass();
    void OnCutMode();
    bool CanCutMode() const;
    // Custom Zoom: the dialog starts at the horizontal ratio; OK applies the typed one.
    void OnCustomZoom();
    // The Custom Zoom dialog's OK: the ratio becomes a:b on both axes.
    void ApplyCustomZoom(int numerator, int denominator);
    // Zoom Steps: true when the dialog gave the display new steps (the caller stores them).
    bool OnZoomSteps();
    // Leaves Cut mode and gives the mouse back to the annotations.
    static void EndCutMode();

    // The Image menu, on the page shown (CImgViewCommands.cpp).
    void OnRotate90();
    void OnRotate180();
    void OnRotate270();
    void OnRotateDegree();
    void OnFlipHorizontal();
    void OnFlipVertical();
    void OnInvert();
    void OnDither();
    void OnScale();
    void OnHalftone();
    void OnBrightnessContrast();
    void OnConvertTo(imaging::FaxForm form);
    void OnDeskew();
    void OnClean(bool slow);
    void OnCleanSettings();
    // The click of Cut mode at a page point: the page is cut there into two temporary files.
    void OnCutAt(QPointF imagePoint);
    bool HasPage() const;
    int PageBits() const;
    // Repaints the part of the view that shows this page area (page pixels).
    void RepaintImageArea(const QRectF& area);
    // Annotation editing follows the tool modes: on exactly in annotation mode.
    static void RefreshAnnotationEditing();

    bool m_bFirstSize = true;
    bool m_bResized = false;
    bool m_bGreyDrag = false;
    bool m_bFullScale = true;
    bool m_bFit = false;
    bool m_bSkipCutLine = false;
    QPoint m_ptCutLine { -1, -1 };

Q_SIGNALS:
    // A click in Cut mode, at a page point.
    void CutRequested(QPointF imagePoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void PaintOverlay(QPainter& painter) override;

private:
    // Hands a command's result to the document; a null page leaves the page as it was.
    bool TakeResult(imaging::PageImage result);
    // The same for a turn or mirror of the page, which the annotation objects follow.
    bool TakeTurnedResult(imaging::PageImage result, bool (CAnnotation::*turnObjects)());
    void ApplyToolEffects(bool showLenses, bool hideLenses);
    void RefreshToolCursor();
    void ShowPagePanes();
    bool HasGreyPage() const;
    void BeginGreyDrag(QPoint point);
    void UpdateGreyDrag(QPoint point);
    void EndGreyDrag();
    // Mouse input of annotation mode, at the page point; true when it went to the set.
    bool AnnotationMouse(QMouseEvent* event);

    CImgDoc* m_pDocument;
    bool m_bGreyDragging = false;
    QPoint m_ptGreyStart;
    QCursor m_savedCursor;
    std::vector<imaging::Rgb> m_greyOriginal;
};

// Every image view of the open documents.
std::vector<CImgView*> AllImageViews();
