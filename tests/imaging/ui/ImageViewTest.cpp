/*
 * Drives image windows through their commands and through mouse events, then checks the title, the
 * status panes, the zoom ratio, the cursors and the visible pixels. Each test opens its documents
 * from files written on the spot, inside the ImageTestHost window that the fixture holds, and that
 * host records what the documents report. The tool modes live in the global theApp and outlast a
 * test, so SetUp resets them. Tests that look at geometry let pending events run or set a known
 * zoom first, because layout and scroll ranges depend on them.
 */
#include <QApplication>
#include <QCursor>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "imaging/DisplayMode.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/CMagnifierWnd.h"
#include "imaging/ui/ImageDocuments.h"
#include "imaging/ui/ToolCursors.h"
#include "outside/imaging/BmpFormat.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "tests/imaging/ui/ImageFixtures.h"
#include "tests/imaging/ui/ImageTestHost.h"

namespace {

// Sends the event at once, so the widget has handled it when the call returns. `button` is the one
// that caused the event and `held` the ones down after it: a move has no button of its own, and a
// release here has nothing held.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(target, &event);
}

// Cursors made from a pixmap share one shape, Qt::BitmapCursor, so the shape alone cannot tell two
// tool cursors apart and the pictures are compared too.
bool SameCursor(const QCursor& a, const QCursor& b)
{
    return a.shape() == b.shape() && a.pixmap().toImage() == b.pixmap().toImage();
}

// The move to the halfway point lets the target see a drag in progress before it reaches the end
// point. With `from` equal to `to` this becomes a click on one spot.
void Drag(QWidget* target, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SendMouse(target, QEvent::MouseButtonPress, from, button, button, modifiers);
    SendMouse(target, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button, modifiers);
    SendMouse(target, QEvent::MouseMove, to, Qt::NoButton, button, modifiers);
    SendMouse(target, QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
}

class ImageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A mode left on by an earlier test would change how the mouse events here are taken.
        // Annotation mode is the state with no tool on, and the tests expect to come back to it.
        theApp.m_szIniFile = fixtures::TestPath("Sendwell.ini");
        theApp.m_bZoomMode = theApp.m_bMagnifyGlass = theApp.m_bCutMode = false;
        theApp.m_bAnnotationMode = true;
        MessageBox::TakeShownTexts();
        // Windows left changed close without the save dialogs (saving is tested on its own).
        CImgDoc::SetSaveHandler([](CImgDoc&, bool) { return false; });
    }
    void TearDown() override { MessageBox::TakeShownTexts(); }

    // Writes the file anew and opens it, then fixes the frame size and lets the layout settle. A
    // failed open returns null after a recorded failure, so callers must assert on the result.
    CImgDoc* OpenTiff(int pages = 3)
    {
        const std::string path = fixtures::WriteGroup4Tiff("three.tif", pages);
        CImgDoc* doc = OpenImageDocument(path);
        EXPECT_NE(doc, nullptr);
        if (doc) {
            doc->Frame()->resize(600, 500);
            QApplication::processEvents();
        }
        return doc;
    }

    ImageTestHost host;
};

TEST_F(ImageViewTest, ThreePageTiffTitlePanesAndPageCommands)
{
    CImgDoc* doc = OpenTiff();
    ASSERT_NE(doc, nullptr);
    const QString path = QString::fromStdString(fixtures::TestPath("three.tif"));
    EXPECT_EQ(doc->m_nPages, 3);
    EXPECT_EQ(doc->m_nWidth, 1728);
    EXPECT_EQ(doc->m_nXDpi, 204);
    EXPECT_EQ(doc->m_nYDpi, 196);
    EXPECT_EQ(doc->Title(), path + ": 1 of 3 | Scale 1:1");
    EXPECT_EQ(doc->Frame()->windowTitle(), doc->Title());
    EXPECT_EQ(host.panes[ImageHost::kPageNumberPane], "1");
    EXPECT_EQ(host.panes[ImageHost::kPageCountPane], "3");
    ASSERT_EQ(host.recent.size(), 1u);
    EXPECT_FALSE(doc->CanPrevPage());
    EXPECT_TRUE(doc->CanNextPage());

    doc->OnNextPage();
    EXPECT_EQ(doc->m_nCurPage, 1);
    // Row 15 is white on page 1, whose band ends after 10 rows, and row 25 is black on page 3 with
    // its 30 rows, so the two pixels together single out page 2.
    EXPECT_EQ(doc->m_hDIB.PixelIndex(5, 15), 0); // page 2's band is 20 rows high
    EXPECT_EQ(doc->m_hDIB.PixelIndex(5, 25), 1);
    EXPECT_EQ(doc->Title(), path + ": 2 of 3 | Scale 1:1");
    EXPECT_EQ(host.panes[ImageHost::kPageNumberPane], "2");
    EXPECT_TRUE(doc->CanPrevPage());
    doc->OnNextPage();
    EXPECT_FALSE(doc->CanNextPage());
    doc->OnNextPage(); // nothing past the last page
    EXPECT_EQ(doc->m_nCurPage, 2);
    doc->OnPrevPage();
    EXPECT_EQ(doc->m_nCurPage, 1);
    EXPECT_EQ(ReadIniString("StartUp", "Last Opened Image File", ""), path.toStdString());
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

// Two open documents share one pair of panes, and the one with the focus fills them. The first is
// moved to page 2 beforehand, so its values cannot be mistaken for the single page's.
TEST_F(ImageViewTest, FocusShowsTheViewsPagesInThePanes)
{
    CImgDoc* three = OpenTiff();
    ASSERT_NE(three, nullptr);
    three->OnNextPage();
    imaging::PageImage single = fixtures::NumberedBilevelPage(1728, 300, 0, 204, 196);
    const std::string path = fixtures::TestPath("single.bmp");
    ASSERT_TRUE(imaging::SaveBmp(path, single));
    CImgDoc* one = OpenImageDocument(path);
    ASSERT_NE(one, nullptr);
    host.window.activateWindow();
    // Focus events reach only widgets of the active window, so the main window must be active
    // before setFocus can show its effect.
    QApplication::setActiveWindow(&host.window);

    one->GetImgView()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(host.panes[ImageHost::kPageNumberPane], "1");
    EXPECT_EQ(host.panes[ImageHost::kPageCountPane], "1");
    three->GetImgView()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(three->GetImgView()->hasFocus());
    EXPECT_EQ(host.panes[ImageHost::kPageNumberPane], "2");
    EXPECT_EQ(host.panes[ImageHost::kPageCountPane], "3");
    // Focus elsewhere empties both panes.
    host.window.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(host.panes[ImageHost::kPageNumberPane], "");
    EXPECT_EQ(host.panes[ImageHost::kPageCountPane], "");
}

TEST_F(ImageViewTest, ChangedPageAsksBeforeMovingAndCancelStays)
{
    CImgDoc* doc = OpenTiff();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    // The question is asked inside OnNextPage, so its answer has to be queued before the call.
    MessageBox::QueueAnswer(QMessageBox::Cancel);
    doc->OnNextPage();
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "The image has changed.\nDo you want to save changes?" });
    EXPECT_EQ(doc->m_nCurPage, 0);
    // Yes with a save that fails keeps the page and its changes.
    CImgDoc::SetSaveHandler([](CImgDoc&, bool) { return false; });
    MessageBox::QueueAnswer(QMessageBox::Yes);
    doc->OnNextPage();
    EXPECT_EQ(doc->m_nCurPage, 0);
    EXPECT_TRUE(doc->IsModified());
    MessageBox::TakeShownTexts();
}

// OnFitIntoWindow is a toggle: from Scale it goes to Fit, titled Preview, and from Fit to Normal
// 1:1. In Fit the window sets the size, so zooming in changes nothing. Centring and OnFullScale
// keep the ratio they find.
TEST_F(ImageViewTest, ZoomStepsAndFit)
{
    CImgDoc* doc = OpenTiff();
    ASSERT_NE(doc, nullptr);
    CImgView* view = doc->GetImgView();
    view->OnFitIntoWindow();
    EXPECT_EQ(view->DisplayFlags() & (display::kFit | display::kNormal | display::kScale), display::kFit);
    EXPECT_TRUE(doc->Title().endsWith("| Preview"));
    EXPECT_FALSE(view->CanZoomInOut());
    view->OnZoomIn();
    EXPECT_TRUE(doc->Title().endsWith("| Preview"));
    // The whole page is inside the window, with its aspect kept by the resolution.
    const QRect page = view->PageRect();
    EXPECT_LE(page.width(), view->viewport()->width());
    EXPECT_LE(page.height(), view->viewport()->height());
    // The pixels are not square: 1728 / 204 is 8.47 inches across and 2200 / 196 is 11.22 down,
    // which gives about 1.325. The bare pixel counts would give 1.273.
    EXPECT_NEAR(double(page.height()) / page.width(), 2200.0 / 1728.0 * 204.0 / 196.0, 0.02);

    view->OnFitIntoWindow();
    EXPECT_TRUE(doc->Title().endsWith("| Normal 1:1"));
    view->OnZoomIn();
    EXPECT_TRUE(doc->Title().endsWith("| Normal 5:4")) << doc->Title().toStdString();
    view->OnZoomIn();
    EXPECT_TRUE(doc->Title().endsWith("| Normal 3:2"));
    // From 3:2 the three steps pass 5:4 and 1:1 and end at 4:5. The width is then 1728 * 0.8 =
    // 1382.4, rounded up to 1383.
    view->OnZoomOut();
    view->OnZoomOut();
    view->OnZoomOut();
    EXPECT_TRUE(doc->Title().endsWith("| Normal 4:5"));
    EXPECT_EQ(view->PageRect().width(), int(std::ceil(1728 * 0.8)));

    view->OnCenterImage();
    EXPECT_TRUE(doc->Title().endsWith("| Normal Center 4:5"));
    view->OnFullScale();
    EXPECT_TRUE(doc->Title().endsWith("| Scale Center 4:5"));
    view->ApplyCustomZoom(1, 3);
    EXPECT_TRUE(doc->Title().endsWith("| Scale Center 1:3"));
}

// One view goes through magnifier, zoom and cut without switching a tool off by hand, so each
// command must clear the mode before it. Running the cut command again ends it and brings
// annotation mode back.
TEST_F(ImageViewTest, ToolModesExcludeOneAnotherAndSetCursors)
{
    CImgDoc* doc = OpenTiff();
    ASSERT_NE(doc, nullptr);
    CImgView* view = doc->GetImgView();
    view->OnFitIntoWindow();

    view->OnMagnifyGlass();
    EXPECT_TRUE(theApp.m_bMagnifyGlass);
    EXPECT_FALSE(theApp.m_bAnnotationMode);
    EXPECT_TRUE(SameCursor(view->viewport()->cursor(), MagnifyGlassCursor()));
    EXPECT_TRUE(view->IsLensShown());
    EXPECT_TRUE(view->Magnifier()->isVisible());

    view->OnZoomMode(); // switches the magnifier off first and leaves Fit for Normal
    EXPECT_TRUE(theApp.m_bZoomMode);
    EXPECT_FALSE(theApp.m_bMagnifyGlass);
    EXPECT_FALSE(view->Magnifier()->isVisible());
    EXPECT_TRUE(doc->Title().endsWith("| Normal 1:1"));
    EXPECT_TRUE(SameCursor(view->viewport()->cursor(), ZoomModeCursor()));
    EXPECT_FALSE(SameCursor(ZoomModeCursor(), MagnifyGlassCursor()));

    view->OnCutMode();
    EXPECT_TRUE(theApp.m_bCutMode);
    EXPECT_FALSE(theApp.m_bZoomMode);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    SendMouse(view->viewport(), QEvent::MouseMove, QPoint(40, 70), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(host.panes[ImageHost::kMessagePane], "40,70");
    EXPECT_EQ(view->m_ptCutLine, QPoint(40, 70));
    // Starts outside the page, so a signal that never comes cannot match the clicked row.
    QPointF cutAt(-1, -1);
    QObject::connect(view, &CImgView::CutRequested, [&](QPointF p) { cutAt = p; });
    SendMouse(view->viewport(), QEvent::MouseButtonPress, QPoint(40, 70), Qt::LeftButton, Qt::LeftButton);
    EXPECT_NEAR(cutAt.y(), view->ViewportToImage(QPoint(40, 70)).y(), 0.01);

    view->OnCutMode();
    EXPECT_FALSE(theApp.m_bCutMode || theApp.m_bZoomMode || theApp.m_bMagnifyGlass);
    EXPECT_TRUE(theApp.m_bAnnotationMode);

    // Clicking with no tool mode and no grey drag changes nothing.
    const QString title = doc->Title();
    SendMouse(view->viewport(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, QPoint(50, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(doc->Title(), title);
    EXPECT_FALSE(doc->IsModified());
}

// In zoom mode a plain left drag fills the view with the band and a right click steps out. The
// mode stays on through the whole test, so the drags in the last loop reach the same tool.
TEST_F(ImageViewTest, RubberBandZoomsIntoTheBand)
{
    CImgDoc* doc = OpenTiff();
    ASSERT_NE(doc, nullptr);
    CImgView* view = doc->GetImgView();
    view->OnFitIntoWindow();
    view->OnZoomMode();
    ASSERT_TRUE(doc->Title().endsWith("| Normal 1:1"));

    const QPoint from(100, 100);
    const QPoint to(150, 140);
    // Taken before the drag, since zooming changes the mapping. The rectangle from 100,100 to
    // 150,140 has its centre at 125,120.
    const QPointF middle = view->ViewportToImage(QRect(from, to).normalized().center());
    Drag(view->viewport(), from, to);
    EXPECT_FALSE(view->IsTracking());
    const display::ZoomRatio zoom = view->ZoomRatio();
    const double factor = double(zoom.hNum) / zoom.hDen;
    const QSize area = view->viewport()->size();
    // The band is 50 by 40 pixels and the smaller factor wins, so all of it stays visible: in a
    // view of 580 by 460 that is min(11.6, 11.5) = 11.5.
    EXPECT_NEAR(factor, std::min(area.width() / 50.0, area.height() / 40.0), 0.1);
    EXPECT_TRUE(doc->Title().contains("| Normal " + QString::number(zoom.hNum) + ":" + QString::number(zoom.hDen)));
    // The band's middle is now in the middle of the view.
    const QPoint now = view->ImageToViewport(middle);
    EXPECT_NEAR(now.x(), view->viewport()->rect().center().x(), 3);
    EXPECT_NEAR(now.y(), view->viewport()->rect().center().y(), 3);

    // A right-button click zooms out one step.
    Drag(view->viewport(), QPoint(60, 60), QPoint(60, 60), Qt::RightButton);
    EXPECT_LT(double(view->ZoomRatio().hNum) / view->ZoomRatio().hDen, factor);

    // Shift steps in (left) or out (right) at the band; Ctrl only moves the band's middle.
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        display::ZoomRatio from;
        display::ZoomRatio to;
    };
    const Case cases[] = {
        { Qt::LeftButton, Qt::ShiftModifier, { 1, 1, 1, 1 }, { 5, 4, 5, 4 } },
        { Qt::RightButton, Qt::ShiftModifier, { 1, 1, 1, 1 }, { 4, 5, 4, 5 } },
        { Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, { 3, 2, 3, 2 }, { 2, 1, 2, 1 } },
        { Qt::LeftButton, Qt::ControlModifier, { 3, 2, 3, 2 }, { 3, 2, 3, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.hNum);
        // The ratio is set before scrolling, because the scroll range depends on the zoom.
        view->ApplyCustomZoom(c.from.hNum, c.from.hDen);
        // Away from the page's edges, where the view cannot scroll any further.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        // Halfway between 80,70 and 100,90, the ends of the drag below. It is read after the
        // scroll and before the drag, when the mapping is the one the drag starts from.
        const QPointF bandMiddle = view->ViewportToImage(QPoint(90, 80));
        Drag(view->viewport(), QPoint(80, 70), QPoint(100, 90), c.button, c.modifiers);
        EXPECT_EQ(view->ZoomRatio(), c.to);
        const QPoint now = view->ImageToViewport(bandMiddle);
        EXPECT_NEAR(now.x(), view->viewport()->rect().center().x(), 3);
        EXPECT_NEAR(now.y(), view->viewport()->rect().center().y(), 3);
    }
}

// A drag moves the lens with the mouse; with Shift held the same moves change its ratio instead,
// down for less and up for more. On release the lens window is centred on the release point.
TEST_F(ImageViewTest, MagnifierFollowsTheLensAndShiftChangesOnlyItsRatio)
{
    CImgDoc* doc = OpenTiff();
    ASSERT_NE(doc, nullptr);
    CImgView* view = doc->GetImgView();
    view->OnMagnifyGlass();
    CMagnifierWnd* lens = view->Magnifier();

    SendMouse(view->viewport(), QEvent::MouseButtonPress, QPoint(80, 80), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(view->IsLensDragging());
    SendMouse(view->viewport(), QEvent::MouseMove, QPoint(120, 90), Qt::NoButton, Qt::LeftButton);
    const QPointF at = view->ViewportToImage(QPoint(120, 90));
    EXPECT_NEAR(lens->SourceCenter().x(), at.x(), 0.01);
    EXPECT_NEAR(lens->SourceCenter().y(), at.y(), 0.01);
    // The lens starts at three times the view's own scale, so it covers its inner width divided by
    // that product: 240 pixels at a view scale of 1 show 80 image pixels.
    EXPECT_NEAR(lens->SourceRect().width(), lens->contentsRect().width() / (view->ScaleX() * 3.0), 0.01);

    SendMouse(view->viewport(), QEvent::MouseMove, QPoint(120, 100), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    // The ratio falls from 3.0 to 2.7 for 10 pixels down, and the 20 pixels back up give 2.9, so
    // the change is not in line with the distance.
    EXPECT_EQ(view->LensRatio(), (display::ZoomRatio { 27, 10, 27, 10 }));
    EXPECT_NEAR(lens->SourceCenter().y(), at.y(), 0.01); // the lens stayed where it was
    SendMouse(view->viewport(), QEvent::MouseMove, QPoint(120, 80), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view->LensRatio(), (display::ZoomRatio { 29, 10, 29, 10 }));

    SendMouse(view->viewport(), QEvent::MouseButtonRelease, QPoint(120, 90), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->IsLensDragging());
    EXPECT_NEAR(lens->geometry().center().x(), 120, 1);
    EXPECT_NEAR(lens->geometry().center().y(), 90, 1);

    // The right button shows and hides this view's lens.
    EXPECT_TRUE(lens->isVisible());
    SendMouse(view->viewport(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(lens->isVisible());
    // This press shows the lens again, so that the check after OnMagnifyGlass sees the command
    // itself hide a visible lens.
    SendMouse(view->viewport(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton, Qt::RightButton);
    view->OnMagnifyGlass();
    EXPECT_FALSE(lens->isVisible());
    EXPECT_TRUE(theApp.m_bAnnotationMode);
}

TEST_F(ImageViewTest, FrameIsSizedToTheImageWithinTheArea)
{
    imaging::PageImage small = imaging::PageImage::Create(300, 150, 24);
    small.SetDpi(96, 96); // shown at 1:1 in Scale mode on a 96 dpi screen
    const std::string smallPath = fixtures::TestPath("small.bmp");
    ASSERT_TRUE(imaging::SaveBmp(smallPath, small));
    CImgDoc* doc = OpenImageDocument(smallPath);
    ASSERT_NE(doc, nullptr);
    CImgView* view = doc->GetImgView();
    ASSERT_EQ(view->logicalDpiX(), 96);
    QApplication::processEvents();
    EXPECT_GE(view->viewport()->width(), 300);
    EXPECT_LE(view->viewport()->width(), 310);
    EXPECT_GE(view->viewport()->height(), 150);
    EXPECT_LE(view->viewport()->height(), 160);

    // A page larger than the area: the frame stays inside it and scrolls.
    imaging::PageImage big = imaging::PageImage::Create(3000, 4000, 24);
    big.SetDpi(96, 96);
    const std::string bigPath = fixtures::TestPath("big.bmp");
    ASSERT_TRUE(imaging::SaveBmp(bigPath, big));
    CImgDoc* large = OpenImageDocument(bigPath);
    ASSERT_NE(large, nullptr);
    QApplication::processEvents();
    const QRect area = host.area->viewport()->rect();
    EXPECT_TRUE(area.contains(large->Frame()->geometry())) << large->Frame()->geometry().width();
    CImgView* bigView = large->GetImgView();
    // The range is the page height less the viewport's. The window is 800 pixels high, so at least
    // 3200 rows stay out of sight. At 1:1 one scroll unit is one image row.
    EXPECT_GT(bigView->verticalScrollBar()->maximum(), 3000);
    bigView->verticalScrollBar()->setValue(1000);
    EXPECT_EQ(bigView->PageRect().top(), -1000);
    EXPECT_NEAR(bigView->ViewportToImage(QPoint(0, 0)).y(), 1000.0, 0.01);
}

TEST_F(ImageViewTest, BilevelPagesTurnGreyWhenReduced)
{
    // One-pixel black lines every 4 rows: reduced to a quarter they must not vanish to white.
    imaging::PageImage lines = imaging::PageImage::Create(800, 800, 1);
    for (int y = 0; y < 800; y += 4) {
        for (int x = 0; x < 800; ++x)
            lines.SetPixelIndex(x, y, 0);
    }
    lines.SetDpi(200, 200);
    const std::string path = fixtures::TestPath("lines.bmp");
    ASSERT_TRUE(imaging::SaveBmp(path, lines));
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    CImgView* view = doc->GetImgView();
    view->OnFitIntoWindow();
    // The second call leaves Fit for Normal, where the page's 200 dpi plays no part: 800 pixels at
    // 1:4 are 200 wide.
    view->OnFitIntoWindow();
    view->ApplyCustomZoom(1, 4);
    const QImage shown = view->viewport()->grab().toImage();
    const QRect page = view->PageRect();
    ASSERT_GE(page.width(), 150);
    const QRgb sample = shown.pixel(page.x() + page.width() / 2, page.y() + page.height() / 2);
    // One row in four is black, so an averaged spot is near 255 * 3 / 4 = 191. Picking single rows
    // would give 0 or 255, and the two limits rule both out.
    EXPECT_GT(qGray(sample), 140);
    EXPECT_LT(qGray(sample), 250);
}

} // namespace
