/*
 * Drives the image commands through a real main window and checks the page, files and settings
 * they leave. Most tests open a generated page in a fresh CMainFrame, then run a command by its
 * id, trigger a menu action or call the view directly. Commands that open a dialog run it modally,
 * so the driver holding the answer is built before the command and its shown flag is read
 * afterwards. Message box answers are likewise queued ahead, and the shown texts collected later.
 * The application object, ini file, zoom steps and message texts are shared between tests, so the
 * fixture resets them.
 */
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

#include "imaging/DisplayZoom.h"
#include "imaging/ImageFileType.h"
#include "imaging/ui/CDlgCustomZoom.h"
#include "imaging/ui/CDlgDeskew.h"
#include "imaging/ui/CDlgDither.h"
#include "imaging/ui/CDlgHalftone.h"
#include "imaging/ui/CDlgImageInfo.h"
#include "imaging/ui/CDlgRotate.h"
#include "imaging/ui/CDlgSaving.h"
#include "imaging/ui/CDlgScale.h"
#include "imaging/ui/CDlgZoomSteps.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/CSaveImageDialog.h"
#include "imaging/ui/ImageDocuments.h"
#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/ImageFile.h"
#include "outside/imaging/TiffFormat.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/SettingsStore.h"
#include "shell/ZoomSteps.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"
#include "tests/imaging/ui/ImageFixtures.h"
#include "tests/imaging/ui/ModalDriver.h"

namespace {

// The image dialogs' commands as the main window runs them.
class ImageCommandsTest : public ::testing::Test {
protected:
    // Puts the process-wide state into a known condition before the frame exists, so nothing
    // depends on which test ran earlier.
    void SetUp() override
    {
        theApp.m_szIniFile = fixtures::TestPath("Sendwell.ini");
        QFile::remove(QString::fromStdString(theApp.m_szIniFile));
        // Both values have to follow the removal of the ini file, which would otherwise take them
        // with it.
        WriteIniInt("Methods_Settings", "Check_Size", 0);
        WriteIniInt("Methods_Settings", "Check_DPI", 0);
        theApp.m_bZoomMode = theApp.m_bMagnifyGlass = theApp.m_bCutMode = false;
        theApp.m_bAnnotationMode = true;
        display::SetZoomSteps(display::BuiltInZoomSteps());
        frame = std::make_unique<CMainFrame>();
        SetImageHost(frame.get());
        frame->show();
        // Drops the texts recorded so far, so a later TakeShownTexts() reports only what the test
        // itself caused.
        MessageBox::TakeShownTexts();
    }
    // The document windows are closed while the frame still exists, since they live in its MDI
    // area. The zoom steps belong to the process rather than the frame, so they are put back
    // separately.
    void TearDown() override
    {
        frame->MdiArea()->closeAllSubWindows();
        frame.reset();
        display::SetZoomSteps(display::BuiltInZoomSteps());
    }

    // Writes a 1-bit page of 1728 x 1100 and opens it. A gtest ASSERT cannot be used in a function
    // that returns a value, so a failed write is only recorded and callers check the returned
    // pointer themselves.
    CImgDoc* OpenPage()
    {
        const std::string path = fixtures::TestPath("command.bmp");
        EXPECT_TRUE(imaging::SaveBmp(path, fixtures::NumberedBilevelPage(1728, 1100, 0, 204, 196)));
        CImgDoc* doc = OpenImageDocument(path);
        frame->UpdateCommandStates();
        return doc;
    }

    // An id without an action counts as disabled. Action states are refreshed by
    // UpdateCommandStates(), so call that after a change before asking here.
    bool Enabled(int id) const { return frame->Action(id) && frame->Action(id)->isEnabled(); }

    // Owns the window for one test; the image host is given only the raw pointer.
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ImageCommandsTest, DialogCommandsNeedAnImageWindow)
{
    frame->UpdateCommandStates();
    for (int id : { cmd::ImageInformation, cmd::CustomZoom, cmd::ZoomSteps }) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(id));
    }
    ASSERT_NE(OpenPage(), nullptr);
    for (int id : { cmd::ImageInformation, cmd::CustomZoom, cmd::ZoomSteps }) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Enabled(id));
    }
    EXPECT_EQ(frame->Action(cmd::CustomZoom)->text(), "C&ustom Zoom");
    EXPECT_EQ(frame->Action(cmd::ZoomSteps)->text(), "&Zoom Steps");
}

// The step counts include the base itself: base 10 with an enlarge count of 2 and a typed step of
// 30 is stored as 10, 30, and a reduce count of 1 leaves just 10.
TEST_F(ImageCommandsTest, ZoomStepsCommandStoresTheStepsInTheIni)
{
    ASSERT_NE(OpenPage(), nullptr);
    // The driver must exist before RunCommand(), which does not come back until the modal dialog
    // has closed.
    ModalDriver<CDlgZoomSteps> driver([](CDlgZoomSteps& dialog) {
        dialog.findChild<QLineEdit*>("baseLineEdit")->setText("10");
        dialog.findChild<QLineEdit*>("enlargeCountLineEdit")->setText("2");
        dialog.findChild<QLineEdit*>("enlargeStep1LineEdit")->setText("30");
        dialog.findChild<QLineEdit*>("reduceCountLineEdit")->setText("1");
        QTest::mouseClick(dialog.findChild<QAbstractButton*>("okButton"), Qt::LeftButton);
    });
    frame->RunCommand(cmd::ZoomSteps);
    ASSERT_TRUE(driver.shown);
    EXPECT_FALSE(driver.leftOpen);
    const std::optional<ZoomSteps> stored = ReadZoomSteps(theApp.m_szIniFile);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->base, 10);
    EXPECT_EQ(stored->enlarge, (std::vector<int> { 10, 30 }));
    EXPECT_EQ(stored->reduce, (std::vector<int> { 10 }));

    // Cancel stores nothing new.
    QFile::remove(QString::fromStdString(theApp.m_szIniFile));
    // With the ini file gone beforehand, a write by the cancelled dialog would show up as stored
    // steps below.
    ModalDriver<CDlgZoomSteps> cancelled([](CDlgZoomSteps& dialog) { dialog.reject(); });
    frame->RunCommand(cmd::ZoomSteps);
    ASSERT_TRUE(cancelled.shown);
    EXPECT_FALSE(ReadZoomSteps(theApp.m_szIniFile).has_value());
}

TEST_F(ImageCommandsTest, InformationAndCustomZoomRunOnTheActiveWindow)
{
    CImgDoc* doc = OpenPage();
    ASSERT_NE(doc, nullptr);
    QString width;
    ModalDriver<CDlgImageInfo> info([&](CDlgImageInfo& dialog) {
        // The text is copied while the dialog is open and compared only after the command has
        // returned.
        width = dialog.findChild<QLabel*>("widthValueLabel")->text();
        dialog.accept();
    });
    frame->RunCommand(cmd::ImageInformation);
    ASSERT_TRUE(info.shown);
    EXPECT_EQ(width, "1728");

    doc->GetImgView()->SetDisplayMode(display::kNormal);
    ModalDriver<CDlgCustomZoom> zoom([](CDlgCustomZoom& dialog) {
        dialog.findChild<QLineEdit*>("numeratorLineEdit")->setText("1");
        dialog.findChild<QLineEdit*>("denominatorLineEdit")->setText("4");
        QTest::mouseClick(dialog.findChild<QAbstractButton*>("okButton"), Qt::LeftButton);
    });
    frame->RunCommand(cmd::CustomZoom);
    ASSERT_TRUE(zoom.shown);
    // The one typed ratio ends up in both pairs of the result: 1 and 4 give 1, 4, 1, 4.
    EXPECT_EQ(doc->GetImgView()->ZoomRatio(), (display::ZoomRatio { 1, 4, 1, 4 }));
}

} // namespace

// Follows one two-page TIFF through rotate, convert, save and reopen, so the last checks depend on
// every step before them.
TEST_F(ImageCommandsTest, RotateConvertAndSaveThroughTheMenusAndReopen)
{
    const std::string path = fixtures::WriteGroup4Tiff("menus.tif", 2);
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    frame->UpdateCommandStates();
    // A fine page is not a standard one, so Convert To Standard is offered; Fine is not.
    EXPECT_TRUE(Enabled(cmd::ConvertStandard));
    EXPECT_FALSE(Enabled(cmd::ConvertFine));
    EXPECT_FALSE(Enabled(cmd::Dithering));
    // Through the Image menu's own entries.
    QMenu* image = frame->menuBar()->findChild<QMenu*>("imageMenu");
    ASSERT_NE(image, nullptr);
    // Finds an action by its submenu title and its own text, mnemonic ampersands included, and
    // returns null when either is not found. Plain entries have no submenu, hence the menu() test
    // before the title is compared.
    const auto entry = [](QMenu* menu, const QString& submenu, const QString& text) -> QAction* {
        for (QAction* sub : menu->actions())
            if (sub->menu() && sub->text() == submenu)
                for (QAction* action : sub->menu()->actions())
                    if (action->text() == text)
                        return action;
        return nullptr;
    };
    // The doubled ampersand is Qt's way to write a literal one in a menu text.
    QAction* rotate = entry(image, "&Rotate", "&90");
    QAction* convert = entry(image, "Convert &To", "Black&&white Fax (&Standard Resolution)");
    ASSERT_TRUE(rotate && convert);
    // A quarter turn swaps the sides: the 1728 x 2200 page becomes 2200 wide and 1728 high.
    rotate->trigger();
    EXPECT_EQ(doc->m_hDIB.Width(), 2200);
    EXPECT_EQ(doc->m_hDIB.Height(), 1728);
    EXPECT_TRUE(doc->IsModified());
    convert->trigger();
    EXPECT_EQ(doc->m_hDIB.Width(), 1728);
    EXPECT_EQ(doc->m_hDIB.BitsPerPixel(), 1);
    EXPECT_EQ(doc->m_hDIB.YDpi(), 98);
    // The height is not fixed by this test, so the value found here is kept to compare with the
    // reopened file.
    const int convertedHeight = doc->m_hDIB.Height();
    // The page now has the standard resolution, so after a refresh the same conversion must no
    // longer be offered.
    frame->UpdateCommandStates();
    EXPECT_FALSE(Enabled(cmd::ConvertStandard));

    ModalDriver<CDlgSaving> saving(
        [](CDlgSaving& dialog) { QTest::mouseClick(dialog.findChild<QAbstractButton*>("okButton"), Qt::LeftButton); });
    // File, Save: the entry of the File menu.
    ASSERT_TRUE(frame->menuBar()->actions().front()->menu()->actions().contains(frame->Action(cmd::FileSave)));
    frame->Action(cmd::FileSave)->trigger();
    ASSERT_TRUE(saving.shown);
    EXPECT_FALSE(doc->IsModified());
    // The document is closed first, so that the checks below rest on the written file and not on
    // the page in memory.
    frame->MdiArea()->closeAllSubWindows();
    QCoreApplication::processEvents();

    CImgDoc* reopened = OpenImageDocument(path);
    ASSERT_NE(reopened, nullptr);
    // Only the shown page was turned and converted; saving it must not cost the file its other
    // page.
    EXPECT_EQ(reopened->m_nPages, 2);
    EXPECT_EQ(reopened->m_hDIB.Width(), 1728);
    EXPECT_EQ(reopened->m_hDIB.Height(), convertedHeight);
    EXPECT_EQ(reopened->m_hDIB.YDpi(), 98);
}

TEST_F(ImageCommandsTest, DeskewWithoutTheModuleLeavesThePage)
{
    CImgDoc* doc = OpenPage();
    ASSERT_NE(doc, nullptr);
    // Accepting the options alone must not mark the document as modified; the page has to really
    // change for that.
    ModalDriver<CDlgDeskew> options([](CDlgDeskew& dialog) { dialog.accept(); });
    frame->RunCommand(cmd::Deskew);
    ASSERT_TRUE(options.shown);
    // The test program has no repair module beside it.
    EXPECT_TRUE(MessageBox::TakeShownTexts().contains("Cannot access the ZelDocImg.dll."));
    EXPECT_FALSE(doc->IsModified());
}

// Answers the command's dialog: fills its edits and presses OK.
template <class Dialog> std::unique_ptr<ModalDriver<Dialog>> AnswerWith(std::map<QString, QString> edits)
{
    // The edits are captured by value because the lambda runs when the dialog appears, after this
    // function's parameter is gone.
    return std::make_unique<ModalDriver<Dialog>>([edits](Dialog& dialog) {
        // Each key must be the object name of a line edit in the dialog, as the lookup result is
        // used directly. An empty map just presses OK on the defaults. The template keyword is
        // required because Dialog is a template parameter.
        for (const auto& [name, text] : edits)
            dialog.template findChild<QLineEdit*>(name)->setText(text);
        QTest::mouseClick(dialog.template findChild<QAbstractButton*>("okButton"), Qt::LeftButton);
    });
}

TEST_F(ImageCommandsTest, EveryImageCommandChangesThePageShown)
{
    // One command with the answer to its dialog and the page expected afterwards.
    struct Case {
        int id;
        // The drivers have a different type for each dialog, so they are held as shared_ptr<void>,
        // which still destroys them as the type they were created with.
        std::function<std::shared_ptr<void>()> answer; // the dialog's driver, or none
        int width, height, bits;
        // A pixel of the result that the command fixes exactly: its position in the source.
        std::function<bool(const imaging::PageImage& before, const imaging::PageImage& after)> exact;
    };
    // For commands without a dialog: an empty pointer, so the loop can treat all cases alike.
    const auto none = [] { return std::shared_ptr<void>(); };
    // The geometric cases follow source pixel (5, 3) of the 64 x 32 page. Rotate90 takes it to
    // (28, 5), Rotate180 to (58, 28) and Rotate270 to (3, 58). The point is off both centre lines,
    // so a wrong direction or a mixed-up axis looks in another place.
    const Case cases[] = {
        { cmd::Rotate90, none, 32, 64, 8,
            [](auto& b, auto& a) { return a.PixelColor(31 - 3, 5) == b.PixelColor(5, 3); } },
        { cmd::Rotate180, none, 64, 32, 8,
            [](auto& b, auto& a) { return a.PixelColor(63 - 5, 31 - 3) == b.PixelColor(5, 3); } },
        { cmd::Rotate270, none, 32, 64, 8,
            [](auto& b, auto& a) { return a.PixelColor(3, 63 - 5) == b.PixelColor(5, 3); } },
        { cmd::FlipHorizontal, none, 64, 32, 8,
            [](auto& b, auto& a) { return a.PixelColor(63 - 5, 3) == b.PixelColor(5, 3); } },
        { cmd::FlipVertical, none, 64, 32, 8,
            [](auto& b, auto& a) { return a.PixelColor(5, 31 - 3) == b.PixelColor(5, 3); } },
        { cmd::Invert, none, 64, 32, 8,
            [](auto& b, auto& a) {
                // A grey of 40, for example, has to come back as 215.
                return imaging::GreyOf(a.PixelColor(5, 3)) == 255 - imaging::GreyOf(b.PixelColor(5, 3));
            } },
        { cmd::RotateDegree,
            [] {
                // Typing 90 must swap the sides as Rotate90 does, but here only size and depth are
                // compared, not a pixel.
                return std::shared_ptr<void>(AnswerWith<CDlgRotate>({ { "degreeEdit", "90" } }));
            },
            32, 64, 8, {} },
        { cmd::ScaleImage,
            [] {
                // The width doubles while the height halves, so the two edits have to be applied
                // independently of each other.
                return std::shared_ptr<void>(AnswerWith<CDlgScale>({ { "widthEdit", "128" }, { "heightEdit", "16" } }));
            },
            128, 16, 8, {} },
        { cmd::Dithering, [] { return std::shared_ptr<void>(AnswerWith<CDlgDither>({})); }, 64, 32, 4, {} },
        { cmd::Halftoning, [] { return std::shared_ptr<void>(AnswerWith<CDlgHalftone>({})); }, 64, 32, 1, {} },
    };
    const std::string path = fixtures::TestPath("grey.bmp");
    imaging::PageImage grey = fixtures::GreyPage(64, 32);
    // Equal resolutions let the loop expect 200 for XDpi whether or not a rotation swaps the two
    // values.
    grey.SetDpi(200, 200);
    ASSERT_TRUE(imaging::SaveBmp(path, grey));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case opens the file again, so no command works on the result of the one before.
        CImgDoc* doc = OpenImageDocument(path);
        ASSERT_NE(doc, nullptr);
        frame->UpdateCommandStates();
        ASSERT_TRUE(Enabled(c.id));
        // A copy is needed because the command changes the document's own page.
        const imaging::PageImage before = doc->m_hDIB.Copy();
        // Held in a named variable so that the driver lives until the command has returned.
        const std::shared_ptr<void> driver = c.answer();
        frame->RunCommand(c.id);
        EXPECT_EQ(doc->m_hDIB.Width(), c.width);
        EXPECT_EQ(doc->m_hDIB.Height(), c.height);
        EXPECT_EQ(doc->m_hDIB.BitsPerPixel(), c.bits);
        EXPECT_EQ(doc->m_hDIB.XDpi(), 200);
        EXPECT_TRUE(doc->IsModified());
        // An empty std::function tests as false, and calling it would throw.
        if (c.exact) {
            EXPECT_TRUE(c.exact(before, doc->m_hDIB));
        }
        // The view shows the new page.
        EXPECT_EQ(doc->GetImgView()->DisplayedImage(), &doc->m_hDIB);
        // Cleared so that closing the window finds no unsaved change.
        doc->SetModifiedFlag(false);
        frame->MdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
}

// The page is 2200 rows high, so a cut at row 1000 gives parts of 1000 and 1200 rows. Their names
// join the source name without its extension, the cut row and ~1 or ~2.
TEST_F(ImageCommandsTest, CuttingWritesTwoTemporaryPartsOnce)
{
    const std::string path = fixtures::WriteGroup4Tiff("cut.tif", 1);
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    // Removes the four characters of ".tif".
    const std::string stem = path.substr(0, path.size() - 4);
    MessageBox::QueueAnswer(QMessageBox::Yes);
    doc->GetImgView()->OnCutAt(QPointF(10, 1000));
    ASSERT_EQ(imaging::TiffGetPageCount(stem + "1000~1.tif"), 1);
    EXPECT_EQ(imaging::TiffLoadPage(stem + "1000~1.tif", 0).Height(), 1000);
    EXPECT_EQ(imaging::TiffLoadPage(stem + "1000~2.tif", 0).Height(), 1200);
    // Two documents are open and both are temporary, so the source is no longer among them; doc
    // must not be used from here on.
    const std::vector<CImgDoc*> parts = OpenImageDocuments();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0]->m_bTempFile && parts[1]->m_bTempFile);
    // Discards the first cut's messages, so the search below sees only those of the second.
    MessageBox::TakeShownTexts();

    // The same cut again finds the names taken and writes nothing.
    CImgDoc* again = OpenImageDocument(path);
    ASSERT_NE(again, nullptr);
    MessageBox::QueueAnswer(QMessageBox::Yes);
    again->GetImgView()->OnCutAt(QPointF(10, 1000));
    EXPECT_TRUE(
        MessageBox::TakeShownTexts().contains(QString("The %1 temporary file could't be created. It's already exists.")
                                                  .arg(QString::fromStdString(stem + "1000~1.tif"))));
    EXPECT_FALSE(theApp.m_bCutMode);
}

// The chosen name has no extension; the selected filter supplies it, and the document then carries
// the new path and type.
TEST_F(ImageCommandsTest, SaveAsWritesTheChosenTypeAndAppendRefusesTheOwnFile)
{
    const std::string path = fixtures::WriteGroup4Tiff("saveas.tif", 3);
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    const std::string png = fixtures::TestPath("saved-as");
    ModalDriver<CSaveImageDialog> prompt([&](CSaveImageDialog& dialog) {
        dialog.selectNameFilter("PNG File Format (*.png)");
        dialog.selectFile(QString::fromStdString(png));
        dialog.accept();
    });
    frame->RunCommand(cmd::FileSaveAs);
    ASSERT_TRUE(prompt.shown);
    ASSERT_EQ(doc->m_szPath, png + ".png");
    EXPECT_EQ(doc->m_nFileType, kFileTypePng);
    // A single-page type: Next Page is off now, and the TIFF is as it was.
    EXPECT_EQ(doc->m_nPages, 1);
    frame->UpdateCommandStates();
    EXPECT_FALSE(Enabled(cmd::NextPage));
    EXPECT_EQ(imaging::TiffGetPageCount(path), 3);
    EXPECT_EQ(imaging::LoadImagePage(png + ".png", 0).Width(), 1728);

    // Picks the document's own file as the target. It exists, so a Yes is queued to get past the
    // question and reach the check for identical files.
    ModalDriver<CSaveImageDialog> append([&](CSaveImageDialog& dialog) {
        dialog.selectFile(QString::fromStdString(png + ".png"));
        dialog.accept();
    });
    MessageBox::QueueAnswer(QMessageBox::Yes);
    frame->RunCommand(cmd::AppendToTiff);
    ASSERT_TRUE(append.shown);
    EXPECT_TRUE(MessageBox::TakeShownTexts().contains("The source and the destination file must be different."));
}

TEST_F(ImageCommandsTest, ARenderedTextFileIsNotSavedAsGammaLink)
{
    CImgDoc* doc = OpenPage();
    ASSERT_NE(doc, nullptr);
    const std::string before = doc->m_szPath;
    // The text type's number is also GammaLink's save type: the own type must not pick it.
    doc->m_nFileType = kFileTypeText;
    // The save has to fail without a message and leave a file that still loads as a single 1-bit
    // page.
    EXPECT_FALSE(doc->SaveImage(nullptr, 0, true, false));
    EXPECT_EQ(imaging::GetImagePageCount(before), 1);
    EXPECT_EQ(imaging::LoadImagePage(before, 0).BitsPerPixel(), 1);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}
