// Annotations in the running program: marks drawn on the sample are saved with it, come back
// when it is opened again, are burned in and reach the receiver of a broadcast.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <set>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/ui/CDlgBroadcastSetup.h"
#include "imaging/DisplayMode.h"
#include "imaging/ImageSaving.h"
#include "imaging/ui/CDlgSaving.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageDocuments.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/DocumentOpening.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"

namespace fs = std::filesystem;

namespace {

// Delivers the event with sendEvent, so the target's handler has finished when this returns and
// the event can live on the stack. `button` is the one that caused the event and `held` is the
// state after it, which is why a move passes NoButton and a release passes no held buttons.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Takes points in image pixels and lets the view map them, so the drag lands on the same part of
// the page whatever the zoom or scroll position. Both ends are mapped before the press, so nothing
// the press does to the view can shift the end point.
void DragOnPage(CImgDoc* doc, QPointF from, QPointF to)
{
    CImgView* view = doc->GetImgView();
    const QPoint a = view->ImageToViewport(from);
    const QPoint b = view->ImageToViewport(to);
    SendMouse(view->viewport(), QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view->viewport(), QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// Returns full paths, so that two calls can be compared to find a new fax. The error_code overload
// makes an outbox folder that does not exist yet an empty set instead of an exception.
std::set<std::string> FaxFiles(const std::string& outbox)
{
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(outbox, ec))
        if (entry.path().extension() == ".tif")
            files.insert(entry.path().string());
    return files;
}

// Sends the active document to a typed number; the fax file that arrived, or "".
std::string SendAndReceive(CMainFrame* frame, const std::string& outbox, const char* number)
{
    // Taken before the send: a fax counts as arrived only if its path is missing from this set.
    const std::set<std::string> before = FaxFiles(outbox);
    QObject context;
    // The handler has to be in place before the command below brings up the modal dialog.
    WhenModal<CDlgBroadcastSetup>(&context, [number](CDlgBroadcastSetup* setup) {
        QTest::keyClicks(setup->findChild<QLineEdit*>("typedNumberEdit"), number);
        QTest::mouseClick(setup->findChild<QPushButton*>("sendButton"), Qt::LeftButton);
    });
    frame->RunCommand(cmd::SendBroadcast);
    std::string arrived;
    WaitUntil(
        [&] {
            // Both conditions matter: a new file shows that the fax came through, and the null
            // broadcast pointer that the queue is idle, so the next send does not overlap this
            // one. After a timeout a file that was already seen is still returned.
            for (const std::string& file : FaxFiles(outbox))
                if (!before.count(file))
                    arrived = file;
            return !arrived.empty() && g_pCurrentBroadcast.load() == nullptr;
        },
        60);
    return arrived;
}

// The untouched sample is sent first as a reference. The marks then go through drawing, saving,
// reopening and burning in before a second send, and the two received pages are compared pixel by
// pixel.
TEST(AnnotationsInProgram, MarksDrawnOnTheSampleReachTheReceiverAfterBurningIn)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitUntil([] { return theApp.m_nOpenPorts > 0; }, 30)) << "the simulated ports did not open";
    const std::string outbox
        = ini::ReadString(theApp.m_szIniFile, "Simulator", "Outbox", g_szDataFolder + "/SimulatedFaxes");
    const std::string sample = g_szProgramFolder + "/color broadcast sample.jpg";
    CImgDoc* doc = OpenDocumentFile(QString::fromStdString(sample));
    ASSERT_NE(doc, nullptr);
    // A fixed display mode and zoom keep the mouse positions independent of how the page was first
    // shown. Pending layout events are processed before any position is computed.
    doc->GetImgView()->SetDisplayMode(display::kNormal);
    doc->GetImgView()->SetZoomRatio({ 1, 1, 1, 1 });
    QApplication::processEvents();
    MessageBox::TakeShownTexts();
    const std::string plain = SendAndReceive(frame, outbox, "5550001");
    ASSERT_FALSE(plain.empty()) << "the plain sample was not received";

    // A rectangle and a note, drawn with the mouse through the tool bar's commands.
    const int w = doc->m_hDIB.Width();
    const int h = doc->m_hDIB.Height();
    // On a 1000 x 800 sample the box covers x 300 to 600 and y 320 to 480, while the note drawn
    // later covers x 100 to 500 and y 80 to 200, so the two marks do not overlap.
    const QRectF box(w * 0.3, h * 0.4, w * 0.3, h * 0.2);
    frame->RunCommand(cmd::AnnoRectangle);
    frame->RunCommand(cmd::AnnoBlack);
    DragOnPage(doc, box.topLeft(), box.bottomRight());
    // Supplies a fixed font in place of a font dialog. It is needed only while the note command
    // runs and is removed right after it.
    CImgDoc::SetNoteFontChooser([](const QFont&) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(24);
        return std::optional<QFont>(font);
    });
    frame->RunCommand(cmd::AnnoNote);
    CImgDoc::SetNoteFontChooser({});
    DragOnPage(doc, { w * 0.1, h * 0.1 }, { w * 0.5, h * 0.25 });
    for (QChar c : QStringLiteral("PAID"))
        QTest::keyClick(doc->GetImgView(), c.toLatin1());
    // The count is taken after leaving the note tool: one rectangle and one note.
    frame->RunCommand(cmd::AnnoSelect);
    EXPECT_EQ(doc->m_pAnnotation->GetObjectCount(), 2);

    // Saved as a TIFF (uncompressed, so the pixels stay exact), the marks are in its tag.
    const std::string tiff = TestTempRoot() + "/annotated sample.tif";
    QObject context;
    WhenModal<CDlgSaving>(&context, [](CDlgSaving* saving) {
        saving->findChild<QRadioButton*>("noCompressionRadio")->setChecked(true);
        QTest::mouseClick(saving->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(doc->SaveImage(tiff.c_str(), imagesave::kSaveTiff, false, true));
    // Reads the tag from the file itself, independently of the document. Only its presence is
    // checked here; the object count after reopening shows that it can be used.
    std::vector<std::uint8_t> stored;
    ASSERT_TRUE(imaging::TiffReadPrivateBytes(tiff, stored));
    EXPECT_FALSE(stored.empty());
    // The old pointer must not be used after this, so `doc` is assigned again below. `w` and `h`
    // were copied earlier and still serve for the scaling at the end.
    doc->OnCloseDocument();

    // Opened again, the objects are back; Send Broadcast warns until they are burned in.
    doc = OpenDocumentFile(QString::fromStdString(tiff));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_pAnnotation->GetObjectCount(), 2);
    MessageBox::TakeShownTexts();
    // Rejecting the setup dialog sends nothing; only the warning is of interest in this step.
    WhenModal<CDlgBroadcastSetup>(&context, [](CDlgBroadcastSetup* setup) { setup->reject(); });
    frame->RunCommand(cmd::SendBroadcast);
    EXPECT_TRUE(MessageBox::TakeShownTexts().contains(
        "There are annotation objects in this document. If you want to broadcast this document including "
        "annotations please burn annotation objects first."));
    // Queued before the command, so that the question finds its answer waiting. Burning in turns
    // the objects into pixels, hence the count of 0.
    MessageBox::QueueAnswer(QMessageBox::Ok);
    frame->RunCommand(cmd::AnnoBurnIn);
    EXPECT_EQ(doc->m_pAnnotation->GetObjectCount(), 0);
    MessageBox::TakeShownTexts();
    const std::string marked = SendAndReceive(frame, outbox, "5550002");
    ASSERT_FALSE(marked.empty()) << "the annotated page was not received";
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty()) << "no warning once burned in";

    // The received pages differ where the marks are: the rectangle's sides, below the header.
    const imaging::PageImage a = imaging::TiffLoadPage(plain, 0);
    const imaging::PageImage b = imaging::TiffLoadPage(marked, 0);
    ASSERT_FALSE(a.IsNull());
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    // Maps sample pixels to fax pixels. If the sample is 1000 wide and the fax 1728, sx is 1.728,
    // the box's left side at 300 falls at 518.4, and columns 511 to 526 count as near it.
    const double sx = double(a.Width()) / w;
    const double sy = double(a.Height()) / h;
    int differing = 0;
    int inRectangleBand = 0;
    // Skips the top twentieth, the first 110 rows of a 2200-row page, so that differences in the
    // header do not count. Pixels are compared as dark or light around 128, which ignores small
    // changes of grey.
    for (int y = a.Height() / 20; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if ((imaging::GreyOf(a.PixelColor(x, y)) < 128) != (imaging::GreyOf(b.PixelColor(x, y)) < 128)) {
                ++differing;
                const bool nearLeftSide
                    = std::abs(x - box.left() * sx) < 8 && y > box.top() * sy && y < box.bottom() * sy;
                inRectangleBand += nearLeftSide;
            }
    // The box is a fifth of the page high, 440 rows out of 2200, so more than 146 changed pixels
    // are required. The margin allows for places where the sample was already dark under the line.
    EXPECT_GT(inRectangleBand, int(box.height() * sy / 3)) << "the rectangle's left side is on the page";
    // Each pixel in the band is counted in `differing` too, so a strictly larger total needs
    // changes outside the band.
    EXPECT_GT(differing, inRectangleBand) << "and the note too";
    doc->SetModifiedFlag(false);
}

} // namespace
