// The annotation set of image documents: drawing in the view with the mouse, storing in TIFF
// files and .ann files, the change prompts, burn-in and turning with the page.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <gmock/gmock.h>

#include "imaging/AnnotationBurnIn.h"
#include "imaging/DisplayMode.h"
#include "imaging/ui/CDlgLineWidth.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageDocuments.h"
#include "outside/annotation/AnnoBytes.h"
#include "outside/annotation/TiffAnnotation.h"
#include "outside/imaging/PngFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgPersonalizedStamp.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "tests/imaging/ui/ImageFixtures.h"
#include "tests/imaging/ui/ImageTestHost.h"
#include "tests/imaging/ui/ModalDriver.h"
#include "tests/support/CommandOutput.h"

namespace {

// Size in pixels of the pages MarkedPage makes, whatever their number. The drags in the tests stay
// inside it.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Delivers the event directly, so it has been handled when the call returns. button is the one
// that caused the event and held the ones still down after it: a move passes no button with the
// left one held, a release the left one with none held.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A white 1-bit page with a black square at (50,60)-(70,90) on page 0; pages differ in width.
imaging::PageImage MarkedPage(int number)
{
    imaging::PageImage page = imaging::PageImage::Create(kWidth, kHeight, 1);
    page.SetDpi(200, 200);
    // The index for black is looked up in the palette, so the page comes out right whichever of
    // the two entries is dark.
    const int black = imaging::GreyOf(page.Palette()[0]) < 128 ? 0 : 1;
    // The square is 20 x 30 = 600 pixels, which the rotation test relies on. Pages with another
    // number stay blank.
    if (number == 0)
        for (int y = 60; y < 90; ++y)
            for (int x = 50; x < 70; ++x)
                page.SetPixelIndex(x, y, black);
    return page;
}

std::string WriteTiff(const std::string& name, int pages)
{
    const std::string path = fixtures::TestPath(name);
    // Pages are appended below, so a file left by an earlier run would keep its old pages in front
    // of the new ones.
    QFile::remove(QString::fromStdString(path));
    for (int i = 0; i < pages; ++i)
        EXPECT_TRUE(imaging::TiffAppendPage(path, MarkedPage(i), imaging::TiffCompression::Group4));
    return path;
}

// Goes through the pixel's colour and not its index, so it does not depend on the order of a
// palette.
bool IsDark(const imaging::PageImage& page, int x, int y)
{
    return imaging::GreyOf(page.PixelColor(x, y)) < 128;
}

// Reads the objects from the file itself, apart from any open document, by saving the set to
// memory and decoding those bytes. A file without a set gives an empty list, just like a file
// whose set is empty.
std::vector<anno::Object> StoredObjects(const std::string& path)
{
    ZelAnnoSet set = ZelTiffReadAnnotation(path.c_str(), 0);
    if (!set)
        return {};
    std::vector<std::uint8_t> bytes(ZelAnnoGetSaveSize(set));
    ZelAnnoSaveMemory(set, bytes.data(), bytes.size());
    // The set has to be released here; the bytes already hold what the decoding needs.
    ZelAnnoDestroy(set);
    return anno::DecodeObjects(bytes.data(), bytes.size()).objects;
}

class AnnotationDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // theApp, the recorded messages and the file dialog's test mode are shared by the whole
        // process, so each test puts them into a known state first. The zoom, magnifier and cut
        // modes are off because they compete with the annotations for the mouse.
        theApp.m_szIniFile = fixtures::TestPath("Sendwell.ini");
        theApp.m_bZoomMode = theApp.m_bMagnifyGlass = theApp.m_bCutMode = false;
        theApp.m_bAnnotationMode = true;
        MessageBox::TakeShownTexts();
        FileDialog::SetTestMode(true);
        FileDialog::TakeRequests();
        CImgDoc::SetSaveHandler([](CImgDoc&, bool) { return false; });
        // Gives the note tool a fixed font without a dialog, so it can be used unattended.
        CImgDoc::SetNoteFontChooser([](const QFont&) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(10);
            return std::optional<QFont>(font);
        });
    }
    void TearDown() override
    {
        // Windows a test left open are closed while the test modes still apply, so a question
        // raised by closing is recorded and then dropped with the other texts.
        host.area->closeAllSubWindows();
        CImgDoc::SetNoteFontChooser({});
        MessageBox::TakeShownTexts();
        FileDialog::SetTestMode(false);
    }

    CImgDoc* Open(const std::string& path) { return Shown(OpenImageDocument(path)); }

    // The page at 1:1, so a mouse point is one page pixel.
    static CImgDoc* Shown(CImgDoc* doc)
    {
        // An ASSERT cannot be used in a function that returns a value, so a null document is
        // reported here and handed back, and the caller has to stop on it.
        EXPECT_NE(doc, nullptr);
        if (doc) {
            doc->Frame()->resize(700, 600);
            doc->GetImgView()->SetDisplayMode(display::kNormal);
            doc->GetImgView()->SetZoomRatio({ 1, 1, 1, 1 });
            // Lets the pending resize and layout events run, so that page points are later mapped
            // with the final geometry.
            QApplication::processEvents();
        }
        return doc;
    }

    // A drag in the view between two page points.
    static void DragOnPage(CImgDoc* doc, QPointF from, QPointF to)
    {
        // The page points are mapped through the view, so the drag lands correctly wherever the
        // page lies in the viewport. The mouse passes the midpoint on its way, for example
        // (250,175) between (200,150) and (300,200).
        CImgView* view = doc->GetImgView();
        QWidget* port = view->viewport();
        const QPoint a = view->ImageToViewport(from);
        const QPoint b = view->ImageToViewport(to);
        SendMouse(port, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        SendMouse(port, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        SendMouse(port, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }

    // Fetches the object through the selection, not by an index, so the one object must also be
    // selected. The tests expect that after drawing and after loading alike. If a check fails, the
    // test goes on with a record that was not filled.
    static ZelAnnoObjectRecord OnlyObject(CImgDoc* doc)
    {
        ZelAnnoObjectRecord record;
        EXPECT_EQ(doc->m_pAnnotation->GetObjectCount(), 1);
        EXPECT_TRUE(ZelAnnoGetSelectedObject(doc->m_pAnnotation->Set(), &record));
        return record;
    }

    // Built anew with the fixture for each test. It holds the area the documents open in and the
    // list of annotation tool bars that were shown.
    ImageTestHost host;
};

TEST_F(AnnotationDocumentTest, EachToolDrawnWithTheMouseMarksThePage)
{
    const std::string path = WriteTiff("draw.tif", 1);
    // The stamp is black all over, so it darkens each pixel it covers. Placed at (200,150) with 30
    // x 20 pixels it covers (210,160) and ends before x = 230, which leaves (240,160) light.
    const std::string stampFile = fixtures::TestPath("stamp.png");
    imaging::PageImage stamp = imaging::PageImage::Create(30, 20, 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            stamp.SetPixelColor(x, y, imaging::MakeRgb(0, 0, 0));
    ASSERT_TRUE(imaging::SavePng(stampFile, stamp));
    struct Case {
        int tool;
        int bar; // the tool bar shown for the object drawn
        QPoint dark; // page points dark afterwards
        QPoint light;
    };
    // The light points show that the shapes are outlines and lie where they should. The line from
    // (200,150) to (300,200) has reached y = 195 at x = 290, so (290,160) is well clear of it, and
    // (250,175) in the middle of the rectangle must not be filled.
    const Case cases[] = {
        { 6, 6, { 200, 175 }, { 250, 175 } }, // rectangle 200,150 - 300,200: its left side
        { 7, 7, { 250, 150 }, { 202, 152 } }, // ellipse: top middle dark, the box corner not
        { 5, 5, { 250, 175 }, { 290, 160 } }, // line corner to corner: its middle
        { 2, 2, { 200, 175 }, { 100, 100 } }, // note: its frame
        { 3, 3, { 210, 160 }, { 240, 160 } }, // stamp: 30 x 20 from where the drag began
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        CImgDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        if (c.tool == 3)
            FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(stampFile), 1 });
        // The file dialog for the stamp is answered inside this call, which is why its answer is
        // queued beforehand.
        doc->OnAnnoObject(c.tool);
        // Cleared after the tool was chosen, so only bars shown by the drawing itself are counted.
        host.annotationBars.clear();
        const QImage before = doc->GetImgView()->viewport()->grab().toImage();
        if (c.tool == 3) {
            DragOnPage(doc, { 200, 150 }, { 201, 150 }); // a click: the stamp's own size
        } else {
            DragOnPage(doc, { 200, 150 }, { 300, 200 });
        }
        EXPECT_THAT(host.annotationBars, testing::ElementsAre(c.bar));
        EXPECT_TRUE(doc->m_pAnnotation->IsModified());
        QApplication::processEvents();
        EXPECT_NE(doc->GetImgView()->viewport()->grab().toImage(), before) << "the view shows it";
        // The objects are drawn into a page that is returned, and it keeps 1 bit per pixel even
        // when the stamp has 24.
        const imaging::PageImage burned = PageWithObjects(doc->m_hDIB, *doc->m_pAnnotation);
        EXPECT_EQ(burned.BitsPerPixel(), 1);
        EXPECT_TRUE(IsDark(burned, c.dark.x(), c.dark.y()));
        EXPECT_FALSE(IsDark(burned, c.light.x(), c.light.y()));
        // Clearing the flag keeps the close from asking about the annotations. Nothing is stored,
        // so the next tool starts on a file without objects.
        doc->m_pAnnotation->SetModified(false);
        doc->OnCloseDocument();
    }
}

TEST_F(AnnotationDocumentTest, SavedIntoTheTiffTheObjectsComeBackWithTheFile)
{
    const std::string path = WriteTiff("stored.tif", 2);
    CImgDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(6);
    DragOnPage(doc, { 40, 50 }, { 80, 100 });
    // The answer is queued first because the question is asked and answered within OnAnnoSave.
    MessageBox::QueueAnswer(QMessageBox::Yes);
    doc->OnAnnoSave();
    EXPECT_THAT(MessageBox::TakeShownTexts(), testing::ElementsAre("Save annotation in the TIFF file as data?"));
    EXPECT_FALSE(doc->m_pAnnotation->IsModified());
    // An outside tool looks at the file here, so the check does not depend on the program's own
    // reader. The page count then shows that storing the objects added no page.
    EXPECT_THAT(RunCommand("tiffdump '" + path + "' 2>&1"), testing::HasSubstr("65010"));
    EXPECT_EQ(imaging::TiffGetPageCount(path), 2);
    doc->OnCloseDocument();
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty()) << "nothing left to ask";

    doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // QRectF takes a width and a height: the drag from (40,50) to (80,100) gives 40 and 50.
    EXPECT_EQ(OnlyObject(doc).rcBounds, QRectF(40, 50, 40, 50));
    EXPECT_FALSE(doc->m_pAnnotation->IsModified());
}

TEST_F(AnnotationDocumentTest, AnAnnFileCarriesTheObjectsToAnotherDocument)
{
    CImgDoc* doc = Open(WriteTiff("first.tif", 1));
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(7);
    DragOnPage(doc, { 10, 20 }, { 110, 70 });
    const std::string annFile = fixtures::TestPath("marks");
    // No declines storing in the TIFF file and leads on to the file dialog, which is answered with
    // a name that has no extension.
    MessageBox::QueueAnswer(QMessageBox::No);
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(annFile), 1 });
    doc->OnAnnoSave();
    const QList<FileDialog::Request> requests = FileDialog::TakeRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, "Save Annotation and Image File");
    EXPECT_EQ(requests[0].fileName, "*.ann");
    ASSERT_TRUE(QFile::exists(QString::fromStdString(annFile + ".ann"))) << "the extension is added";

    CImgDoc* other = Open(WriteTiff("second.tif", 1));
    ASSERT_NE(other, nullptr);
    // No, then a cancelled file dialog: nothing changes.
    MessageBox::QueueAnswer(QMessageBox::No);
    // No file answer is queued, so the dialog counts as cancelled.
    other->OnAnnoLoad();
    EXPECT_EQ(other->m_pAnnotation->GetObjectCount(), 0);
    MessageBox::QueueAnswer(QMessageBox::No);
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(annFile + ".ann"), 1 });
    other->OnAnnoLoad();
    EXPECT_EQ(OnlyObject(other).rcBounds, QRectF(10, 20, 100, 50));
    EXPECT_EQ(OnlyObject(other).nType, 7);

    // A damaged file is refused with the reason and leaves an empty set.
    const std::string broken = fixtures::TestPath("broken.ann");
    {
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the data contains a zero byte, where a plain C string would
        // end: 6 letters, 2 bytes and 4 count bytes make 12. The count is stored low byte first,
        // so it reads 0x7fffffff = 2147483647, with no object data behind it.
        file.write("SWANNO\x01\x00\xff\xff\xff\x7f", 12);
    }
    MessageBox::TakeShownTexts();
    MessageBox::QueueAnswer(QMessageBox::No);
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(broken), 1 });
    other->OnAnnoLoad();
    const QStringList shown = MessageBox::TakeShownTexts();
    // The question about where to load from comes first and the refusal second. The ellipse loaded
    // before is gone as well, since the set ends up empty.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_THAT(shown[1].toStdString(), testing::HasSubstr("cannot be used: an object count of 2147483647"));
    EXPECT_EQ(other->m_pAnnotation->GetObjectCount(), 0);
}

TEST_F(AnnotationDocumentTest, BurningInPageThreeOfThreeChangesOnlyThatPage)
{
    // Three pages, with page numbers counted from 0 in the code: two steps forward lead to
    // m_nCurPage 2, the last page.
    const std::string path = WriteTiff("burn.tif", 3);
    CImgDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(6);
    DragOnPage(doc, { 100, 100 }, { 150, 150 });
    MessageBox::QueueAnswer(QMessageBox::Yes);
    // The first rectangle is stored before moving on, so the burn-in later meets a set that spans
    // two pages and must take only the current page's object out of it.
    doc->OnAnnoSave();
    doc->OnNextPage();
    doc->OnNextPage();
    ASSERT_EQ(doc->m_nCurPage, 2);
    EXPECT_EQ(doc->m_pAnnotation->GetObjectCount(), 1) << "page 1's rectangle is in the set";
    doc->OnAnnoObject(6);
    DragOnPage(doc, { 200, 100 }, { 300, 200 });
    MessageBox::TakeShownTexts();
    MessageBox::QueueAnswer(QMessageBox::Ok);
    doc->OnAnnoBurnIn();
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre("Do you really want to place annotation objects onto the image permanently?"));

    // The file's third page has the rectangle in its pixels, written uncompressed.
    const imaging::PageImage third = imaging::TiffLoadPage(path, 2);
    ASSERT_FALSE(third.IsNull());
    EXPECT_EQ(third.BitsPerPixel(), 1);
    // The rectangle runs from (200,100) to (300,200): (200,150) lies on its left side and
    // (250,150) in its middle, which stays light.
    EXPECT_TRUE(IsDark(third, 200, 150));
    EXPECT_FALSE(IsDark(third, 250, 150));
    // The open document's page must show the same change as the file.
    EXPECT_TRUE(IsDark(doc->m_hDIB, 200, 150));
    const std::string info = RunCommand("tiffinfo '" + path + "' 2>&1");
    // tiffinfo prints one block per page, so the text from the last "TIFF Directory" on describes
    // page 3. Further down, equal results from find and rfind mean that the uncompressed scheme
    // occurs just once.
    const size_t lastDirectory = info.rfind("TIFF Directory");
    ASSERT_NE(lastDirectory, std::string::npos);
    EXPECT_THAT(info.substr(lastDirectory), testing::HasSubstr("Compression Scheme: None"));
    EXPECT_EQ(info.find("Compression Scheme: None"), info.rfind("Compression Scheme: None")) << "only page 3";
    // The other pages' pixels are as they were.
    for (int page : { 0, 1 }) {
        // Compared on a grid of every fifth pixel, 80 x 60 points for each page. On page 0 that
        // includes 4 x 6 = 24 points inside the black square, so a lost or shifted square is
        // noticed.
        const imaging::PageImage kept = imaging::TiffLoadPage(path, page);
        const imaging::PageImage original = MarkedPage(page);
        for (int y = 0; y < kHeight; y += 5)
            for (int x = 0; x < kWidth; x += 5)
                ASSERT_EQ(IsDark(kept, x, y), IsDark(original, x, y)) << page << ": " << x << "," << y;
    }
    // Page 1's object stays, in the document and in the file; the burned one is gone.
    EXPECT_EQ(OnlyObject(doc).nPage, 0);
    // The burn-in has to update the set stored in the file by itself, as no further save is asked
    // for. That is also why the set counts as unmodified afterwards.
    const std::vector<anno::Object> stored = StoredObjects(path);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].page, 0);
    EXPECT_FALSE(doc->m_pAnnotation->IsModified());
}

TEST_F(AnnotationDocumentTest, AfterRotatingTheObjectStillCoversTheSameFeature)
{
    CImgDoc* doc = Open(WriteTiff("turn.tif", 1));
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(6);
    // The box measures 30 x 40 and leaves a margin of 5 pixels on each side of the square.
    DragOnPage(doc, { 45, 55 }, { 75, 95 }); // around the square at (50,60)-(70,90)
    // The turns build on each other: rotated by 90, then flipped, then rotated by 270. Each is
    // checked on the result of the one before, so page and objects must stay in step throughout.
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        if (turn == 0)
            doc->GetImgView()->OnRotate90();
        else if (turn == 1)
            doc->GetImgView()->OnFlipHorizontal();
        else
            doc->GetImgView()->OnRotate270();
        QRect square;
        // The square is searched for in the turned page, so the test needs no formula of its own
        // for where a turn puts it. Uniting with the empty rectangle at the start gives just the
        // first dark pixel, and later ones widen it.
        for (int y = 0; y < doc->m_hDIB.Height(); ++y)
            for (int x = 0; x < doc->m_hDIB.Width(); ++x)
                if (IsDark(doc->m_hDIB, x, y))
                    square |= QRect(x, y, 1, 1);
        // Compared as an area because a quarter turn swaps the sides: 20 x 30 and 30 x 20 both
        // give 600. The box is checked in the same way with 30 * 40.
        ASSERT_EQ(square.size().width() * square.size().height(), 600);
        const QRectF box = OnlyObject(doc).rcBounds;
        EXPECT_TRUE(box.contains(QRectF(square))) << box.x() << "," << box.y() << " " << box.width();
        EXPECT_EQ(box.width() * box.height(), 30 * 40);
        // And the burned page shows the outline around the square.
        const imaging::PageImage burned = PageWithObjects(doc->m_hDIB, *doc->m_pAnnotation);
        // The middle of the left edge lies on the rectangle's outline after any of the turns.
        EXPECT_TRUE(IsDark(burned, int(box.left()), int(box.center().y())));
    }
}

TEST_F(AnnotationDocumentTest, ChangePromptsOfTiffAndOtherFiles)
{
    // A TIFF document asks and saves into its file on closing.
    const std::string tiff = WriteTiff("prompt.tif", 1);
    CImgDoc* doc = Open(tiff);
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(6);
    DragOnPage(doc, { 10, 10 }, { 60, 60 });
    MessageBox::QueueAnswer(QMessageBox::Yes);
    // The question and the save both take place in this call, before the document is closed.
    EXPECT_TRUE(doc->CanCloseFrame());
    EXPECT_THAT(
        MessageBox::TakeShownTexts(), testing::ElementsAre("The annotation has changed.\nDo you want to save it?"));
    EXPECT_EQ(StoredObjects(tiff).size(), 1u);
    // Must ask nothing more, as the objects are saved. A second question here would turn up in the
    // texts compared after the PNG document closes, where exactly one is expected.
    doc->OnCloseDocument();

    // A PNG document offers an annotation file instead of dropping the objects.
    const std::string png = fixtures::TestPath("prompt.png");
    ASSERT_TRUE(imaging::SavePng(png, MarkedPage(0)));
    doc = Open(png);
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(6);
    DragOnPage(doc, { 10, 10 }, { 60, 60 });
    const std::string annFile = fixtures::TestPath("prompt-marks.ann");
    MessageBox::QueueAnswer(QMessageBox::Yes);
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(annFile), 1 });
    // Closing uses up both queued answers: Yes to the question, then the name of the annotation
    // file.
    doc->OnCloseDocument();
    EXPECT_THAT(
        MessageBox::TakeShownTexts(), testing::ElementsAre("The annotation has changed.\nDo you want to save it?"));
    QFile file(QString::fromStdString(annFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file goes to the decoder as it is, so an annotation file consists of the encoded
    // objects with nothing around them.
    const QByteArray bytes = file.readAll();
    const anno::DecodeResult back
        = anno::DecodeObjects(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size()));
    ASSERT_TRUE(back.ok) << back.reason;
    EXPECT_EQ(back.objects.size(), 1u);
}

TEST_F(AnnotationDocumentTest, BurnInOfAPngOrAPastedPageChangesThePageInMemory)
{
    const std::string png = fixtures::TestPath("burn.png");
    ASSERT_TRUE(imaging::SavePng(png, MarkedPage(1)));
    CImgDoc* doc = Open(png);
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(6);
    DragOnPage(doc, { 100, 100 }, { 200, 200 });
    MessageBox::QueueAnswer(QMessageBox::Ok);
    doc->OnAnnoBurnIn();
    // Contains is used because the question before the burn-in is in the list too. The message
    // concerns the file only: the page in memory is changed and its object removed all the same.
    EXPECT_THAT(MessageBox::TakeShownTexts(), testing::Contains("Error saving page with burned objects."));
    EXPECT_TRUE(IsDark(doc->m_hDIB, 100, 150));
    EXPECT_FALSE(IsDark(imaging::LoadPng(png), 100, 150)) << "the file is not written";
    EXPECT_EQ(doc->m_pAnnotation->GetObjectCount(), 0);
    // Reset so that closing does not find a changed document.
    doc->SetModifiedFlag(false);
    doc->OnCloseDocument();

    // A scanned page has no file: no message, no file, and the document holds the change.
    CImgDoc* scanned = Shown(NewScannedImageDocument(MarkedPage(1)));
    ASSERT_NE(scanned, nullptr);
    scanned->OnAnnoObject(6);
    DragOnPage(scanned, { 100, 100 }, { 200, 200 });
    MessageBox::TakeShownTexts();
    MessageBox::QueueAnswer(QMessageBox::Ok);
    scanned->OnAnnoBurnIn();
    EXPECT_EQ(MessageBox::TakeShownTexts().size(), 1) << "only the question";
    EXPECT_TRUE(IsDark(scanned->m_hDIB, 100, 150));
    EXPECT_TRUE(scanned->IsModified());
    // The name is relative, so this looks in the working directory: a document without a file must
    // not leave one there.
    EXPECT_FALSE(QFile::exists(QStringLiteral("UNTITLED")));
    scanned->SetModifiedFlag(false);
}

TEST_F(AnnotationDocumentTest, LineWidthDialogSetsTheWidthOfNewLines)
{
    CImgDoc* doc = Open(WriteTiff("width.tif", 1));
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(5);
    // Set directly on the annotation set, so the dialog has to read the current width from there
    // to start at 4.
    ZelAnnoSetLineWidth(doc->m_pAnnotation->Set(), 4);
    int startedAt = 0;
    // Set up before the command, because OnAnnoLineWidth does not return until the dialog is
    // closed. The function runs while the dialog is open and closes it with accept.
    ModalDriver<CDlgLineWidth> choose([&](CDlgLineWidth& dialog) {
        auto* list = dialog.findChild<QListWidget*>("widthListWidget");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 10);
        startedAt = list->currentItem() ? list->currentItem()->text().toInt() : 0;
        // Rows count from 0, so row 8 is the ninth of the ten entries, and the width expected
        // afterwards is 9.
        list->setCurrentRow(8);
        dialog.accept();
    });
    doc->OnAnnoLineWidth();
    EXPECT_TRUE(choose.shown);
    EXPECT_EQ(startedAt, 4);
    EXPECT_EQ(ZelAnnoGetLineWidth(doc->m_pAnnotation->Set()), 9);
    // A horizontal line 9 pixels wide.
    DragOnPage(doc, { 100, 200 }, { 300, 200 });
    const imaging::PageImage burned = PageWithObjects(doc->m_hDIB, *doc->m_pAnnotation);
    // A width of 9 centred on y = 200 reaches 4 pixels to either side, from 196 to 204. So 196 and
    // 203 are dark and 206 is light.
    EXPECT_TRUE(IsDark(burned, 200, 196));
    EXPECT_TRUE(IsDark(burned, 200, 203));
    EXPECT_FALSE(IsDark(burned, 200, 206));
}

TEST_F(AnnotationDocumentTest, PersonalizedStampComesFromItsSettingOrIsAskedForOnce)
{
    // With the setting empty, choosing the tool has to ask for a picture.
    WriteIniString("Personalized Stamp", "FileName", "");
    CImgDoc* doc = Open(WriteTiff("personal.tif", 1));
    ASSERT_NE(doc, nullptr);
    const std::string picture = fixtures::TestPath("signature.png");
    ASSERT_TRUE(imaging::SavePng(picture, MarkedPage(0)));

    // A picture that cannot be read leaves the tool unselected.
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(fixtures::TestPath("missing.png")), 1 });
    doc->OnAnnoObject(21);
    EXPECT_FALSE(doc->m_pAnnotation->m_bPersonalized);
    EXPECT_TRUE(ZelAnnoIsSelectMode(doc->m_pAnnotation->Set()));

    // Emptied again so that the second attempt asks, whatever the failed one left in the setting.
    WriteIniString("Personalized Stamp", "FileName", "");
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(picture), 1 });
    doc->OnAnnoObject(21);
    EXPECT_TRUE(doc->m_pAnnotation->m_bPersonalized);
    // Tool 21 draws with object type 3, the same as the ordinary stamp; the flag m_bPersonalized
    // tells the two apart.
    EXPECT_EQ(ZelAnnoGetObjectType(doc->m_pAnnotation->Set()), 3);
    EXPECT_EQ(ReadIniString("Personalized Stamp", "FileName", ""), picture);
    // Drops the request of the successful choice, so that a request found after the next call
    // could only come from that call.
    FileDialog::TakeRequests();
    doc->OnAnnoObject(21);
    EXPECT_TRUE(FileDialog::TakeRequests().isEmpty()) << "the setting names the picture now";

    // The settings dialog refuses an empty or missing file and keeps a real one.
    struct Case {
        QString typed;
        const char* message; // null: accepted
    };
    const Case cases[] = { { "", "Please select your stamp file first." },
        { QString::fromStdString(fixtures::TestPath("nothing.tif")), "The selected file does not exist." },
        { QString::fromStdString(picture), nullptr } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        MessageBox::TakeShownTexts();
        CDlgPersonalizedStamp dialog;
        // The dialog is filled in and accepted without being run. Its result starts as rejected
        // and becomes Accepted only if accept lets the file name pass.
        dialog.findChild<QLineEdit*>("stampFileEdit")->setText(c.typed);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.message == nullptr);
        if (c.message) {
            EXPECT_THAT(MessageBox::TakeShownTexts(), testing::ElementsAre(c.message));
        }
    }
}

TEST_F(AnnotationDocumentTest, ADamagedStoredSetIsReportedAndThePageStillOpens)
{
    const std::string path = WriteTiff("damaged tag.tif", 1);
    // The last four bytes are the object count, low byte first: ff ff 00 00 is 65535, and no
    // object follows.
    const std::vector<std::uint8_t> lying = { 'S', 'W', 'A', 'N', 'N', 'O', 1, 0, 0xff, 0xff, 0, 0 };
    ASSERT_TRUE(imaging::TiffWritePrivateBytes(path, lying));
    CImgDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->HasPage());
    const QStringList shown = MessageBox::TakeShownTexts();
    // Opening reports the damage exactly once and goes on with an empty set.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_THAT(shown[0].toStdString(), testing::HasSubstr("cannot be used: an object count of 65535"));
    EXPECT_EQ(doc->m_pAnnotation->GetObjectCount(), 0);
}

TEST_F(AnnotationDocumentTest, TheOtherMouseToolsTakeTheMouseFromTheAnnotations)
{
    CImgDoc* doc = Open(WriteTiff("modes.tif", 1));
    ASSERT_NE(doc, nullptr);
    doc->OnAnnoObject(6);
    // OnZoomMode is a switch: the first call takes the mouse away from the annotations and the
    // second gives it back.
    doc->GetImgView()->OnZoomMode();
    EXPECT_FALSE(ZelAnnoIsEditEnabled(doc->m_pAnnotation->Set()));
    doc->GetImgView()->OnZoomMode();
    EXPECT_TRUE(ZelAnnoIsEditEnabled(doc->m_pAnnotation->Set()));
    // Puts the page back to 1:1 after the zoom mode, since the drag counts on one mouse point per
    // page pixel.
    doc->GetImgView()->SetDisplayMode(display::kNormal);
    doc->GetImgView()->SetZoomRatio({ 1, 1, 1, 1 });
    // The rectangle tool was chosen before the zoom mode and must still be active, as it is not
    // chosen again.
    DragOnPage(doc, { 10, 10 }, { 60, 60 });
    EXPECT_EQ(doc->m_pAnnotation->GetObjectCount(), 1) << "annotation mode again";
    doc->GetImgView()->OnCutMode();
    EXPECT_FALSE(ZelAnnoIsEditEnabled(doc->m_pAnnotation->Set()));
    // Called without a view, and the annotations of the open document must be editable again after
    // it.
    CImgView::EndCutMode();
    EXPECT_TRUE(ZelAnnoIsEditEnabled(doc->m_pAnnotation->Set()));
}

TEST(AnnotationSet, ChangePromptAsksOnlyForChangesAndKnowsTiffByItsName)
{
    // answer is the reply to the question. The last three fields say whether it was asked and
    // where the objects ended up.
    struct Case {
        const char* path;
        bool changed;
        bool answer;
        bool asked;
        bool intoTiff;
        bool intoAnnFile;
    };
    // Only the extension tif counts as TIFF, in capitals or not; a.tiff goes to an annotation file
    // like a.png does.
    const Case cases[] = {
        { "a.TIF", true, true, true, true, false },
        { "a.tif", true, false, true, false, false },
        { "a.tif", false, true, false, false, false },
        { "a.tiff", true, true, true, false, true },
        { "a.png", true, true, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CAnnotation annotation;
        const std::string path = fixtures::TestPath(c.path);
        QFile::remove(QString::fromStdString(path));
        // The content is a TIFF page under every name, even a.png, so the outcome can depend on
        // nothing but the name.
        ASSERT_TRUE(imaging::TiffAppendPage(path, MarkedPage(0), imaging::TiffCompression::Group4));
        annotation.m_szPath = path;
        ZelAnnoSetObjectType(annotation.Set(), 6);
        ZelAnnoLButtonDown(annotation.Set(), 10, 10);
        ZelAnnoLButtonUp(annotation.Set(), 50, 50);
        // Set by hand after the drawing, so the third row has an object but no change, and
        // SaveIfChanged must not ask.
        annotation.SetModified(c.changed);
        bool asked = false;
        bool chose = false;
        const std::string annFile = fixtures::TestPath("prompted.ann");
        QFile::remove(QString::fromStdString(annFile));
        // The first function asks the question and the second supplies the name of an annotation
        // file, needed only when the document's own file is not a TIFF by name. The result is 1
        // when something was saved and 0 when it was not.
        const int saved = annotation.SaveIfChanged(
            [&] {
                asked = true;
                return c.answer;
            },
            [&]() -> std::optional<std::string> {
                chose = true;
                return annFile;
            });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(chose, c.intoAnnFile);
        EXPECT_EQ(saved, c.intoTiff || c.intoAnnFile ? 1 : 0);
        EXPECT_EQ(StoredObjects(path).size(), c.intoTiff ? 1u : 0u);
        EXPECT_EQ(QFile::exists(QString::fromStdString(annFile)), c.intoAnnFile);
        // The flag is cleared after a No as well, as in the second row, so the same change is not
        // asked about twice.
        EXPECT_FALSE(annotation.IsModified());
    }
}

TEST(AnnotationSet, NoteFontHeightFollowsThePagesResolution)
{
    struct Case {
        int tenths;
        int dpi;
        int pixels;
    };
    // The heights fit whole points times dpi over 72, rounded: 12 * 196 / 72 = 32.7 gives 33. The
    // 125 counts as 12 points, and 12 * 200 / 72 = 33.3 gives 33, where 12.5 points would give 35.
    for (const Case& c : { Case { 120, 196, 33 }, Case { 100, 98, 14 }, Case { 125, 200, 33 }, Case { 80, 72, 8 } }) {
        SCOPED_TRACE(c.tenths);
        EXPECT_EQ(NoteFontPixelHeight(c.tenths, c.dpi), c.pixels);
    }
    imaging::PageImage page = imaging::PageImage::Create(10, 10, 1);
    EXPECT_EQ(NoteFontDpi(page), 0) << "no resolution";
    page.SetDpi(204, 196);
    // Of 204 x 196 the vertical value is used, because a font height is measured down the page.
    EXPECT_EQ(NoteFontDpi(page), 196);
}

TEST(AnnotationSet, AnOversizedAnnFileIsRefusedBeforeItIsRead)
{
    const QString path = QString::fromStdString(fixtures::TestPath("huge.ann"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without writing the content. It is one byte over the
        // limit, the smallest size that must be refused.
        ASSERT_TRUE(file.resize(qint64(anno::kMaxStoredBytes) + 1));
    }
    CAnnotation annotation;
    EXPECT_FALSE(annotation.LoadFromFile(path.toStdString()));
    EXPECT_THAT(annotation.LastRefusal(), testing::HasSubstr("larger than"));
    // Each failed load leaves its own reason, so this one replaces the text about the size.
    EXPECT_FALSE(annotation.LoadFromFile(fixtures::TestPath("absent.ann")));
    EXPECT_THAT(annotation.LastRefusal(), testing::HasSubstr("cannot be opened"));
    EXPECT_EQ(annotation.GetObjectCount(), 0);
    // Removed at once because of its size.
    QFile::remove(path);
}

} // namespace
