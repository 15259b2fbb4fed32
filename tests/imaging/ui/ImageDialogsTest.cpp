/*
 * Checks the image dialogs on their own, with a small test host in place of the main window. Some
 * are opened by the document's or view's handler and answered by a ModalDriver while they run;
 * others are constructed directly, filled in and accepted, after which their result and public
 * fields are read. The zoom steps tests share a derived fixture that finds the numbered edits.
 * Modes, ini file, zoom steps and message texts are global, so they are reset around each test.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "imaging/DisplayZoom.h"
#include "imaging/ui/CDlgCleanSettings.h"
#include "imaging/ui/CDlgCustomZoom.h"
#include "imaging/ui/CDlgImageInfo.h"
#include "imaging/ui/CDlgSaving.h"
#include "imaging/ui/CDlgZoomSteps.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/CMagnifierWnd.h"
#include "imaging/ui/CSaveImageDialog.h"
#include "imaging/ui/ImageDocuments.h"
#include "outside/imaging/BmpFormat.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "tests/imaging/ui/ImageFixtures.h"
#include "tests/imaging/ui/ImageTestHost.h"
#include "tests/imaging/ui/ModalDriver.h"

namespace {

// Looks a widget up by type and object name. It gives null when nothing matches, and callers use
// the result directly, so the names here have to agree with those set in the dialogs.
template <class Widget> Widget* Child(QWidget& parent, const QString& name)
{
    return parent.findChild<Widget*>(name);
}

// Clicks the real button, so its connection to the dialog is exercised too. If the input is
// refused the dialog stays open, and the caller has to close it.
void ClickOk(QDialog& dialog)
{
    QTest::mouseClick(Child<QAbstractButton>(dialog, "okButton"), Qt::LeftButton);
}

class ImageDialogsTest : public ::testing::Test {
protected:
    // The host member is already constructed at this point, so this only resets the state that
    // tests share through the process.
    void SetUp() override
    {
        theApp.m_szIniFile = fixtures::TestPath("Sendwell.ini");
        QFile::remove(QString::fromStdString(theApp.m_szIniFile));
        theApp.m_bZoomMode = theApp.m_bMagnifyGlass = theApp.m_bCutMode = false;
        theApp.m_bAnnotationMode = true;
        display::SetZoomSteps(display::BuiltInZoomSteps());
        MessageBox::TakeShownTexts();
    }
    // Unread message texts are dropped along with the changed steps, or the next test could find
    // them.
    void TearDown() override
    {
        display::SetZoomSteps(display::BuiltInZoomSteps());
        MessageBox::TakeShownTexts();
    }

    // Writes a 1-bit page with the same resolution in both directions and opens it. The result may
    // be null, so callers assert on it before use.
    CImgDoc* OpenBmp(const std::string& name, int width, int height, int dpi)
    {
        const std::string path = fixtures::TestPath(name);
        EXPECT_TRUE(imaging::SaveBmp(path, fixtures::NumberedBilevelPage(width, height, 0, dpi, dpi)));
        return OpenImageDocument(path);
    }

    // Created with the fixture object, so it exists before SetUp() and is destroyed only after
    // TearDown().
    ImageTestHost host;
};

TEST_F(ImageDialogsTest, ImageInformationShowsThePage)
{
    CImgDoc* doc = OpenBmp("info.bmp", 1728, 300, 200);
    ASSERT_NE(doc, nullptr);
    QStringList values;
    // The values are collected in one list, title first, and compared at once, so the order of the
    // names must match the expected list.
    ModalDriver<CDlgImageInfo> driver([&](CDlgImageInfo& dialog) {
        values << dialog.windowTitle();
        for (const char* name : { "pathValueLabel", "widthValueLabel", "heightValueLabel", "planesValueLabel",
                 "bitsValueLabel", "xDpiValueLabel", "yDpiValueLabel" })
            values << Child<QLabel>(dialog, name)->text();
        ClickOk(dialog);
    });
    doc->OnImageInfo();
    ASSERT_TRUE(driver.shown);
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_EQ(values,
        (QStringList {
            "Image Information", QString::fromStdString(doc->m_szPath), "1728", "300", "1", "1", "200", "200" }));
}

TEST_F(ImageDialogsTest, CustomZoomStartsAtTheRatioAndAppliesTheTypedOne)
{
    CImgDoc* doc = OpenBmp("zoom.bmp", 1728, 1100, 200);
    ASSERT_NE(doc, nullptr);
    CImgView* view = doc->GetImgView();
    view->SetDisplayMode(display::kNormal);
    // A ratio other than 1:1 shows that the dialog starts from the view's current zoom and not
    // from a default.
    view->ApplyCustomZoom(1, 2);
    // Cut mode is switched on so the test can see that applying a zoom ends it.
    theApp.m_bCutMode = true;
    theApp.m_bAnnotationMode = false;
    QStringList start;
    ModalDriver<CDlgCustomZoom> driver([&](CDlgCustomZoom& dialog) {
        start << Child<QLineEdit>(dialog, "numeratorLineEdit")->text()
              << Child<QLineEdit>(dialog, "denominatorLineEdit")->text();
        Child<QLineEdit>(dialog, "numeratorLineEdit")->setText("3");
        Child<QLineEdit>(dialog, "denominatorLineEdit")->setText("2");
        ClickOk(dialog);
    });
    view->OnCustomZoom();
    ASSERT_TRUE(driver.shown);
    EXPECT_EQ(start, (QStringList { "1", "2" }));
    // The typed 3 and 2 apply to both pairs of the ratio, and the document title shows them as
    // 3:2.
    EXPECT_EQ(view->ZoomRatio(), (display::ZoomRatio { 3, 2, 3, 2 }));
    EXPECT_FALSE(theApp.m_bCutMode);
    EXPECT_TRUE(doc->Title().endsWith("3:2")) << doc->Title().toStdString();

    // A field that is not a number keeps the dialog open; Cancel keeps the ratio.
    QStringList shown;
    ModalDriver<CDlgCustomZoom> refused([&](CDlgCustomZoom& dialog) {
        Child<QLineEdit>(dialog, "denominatorLineEdit")->setText("x");
        ClickOk(dialog);
        // Taken right after the click, while the dialog is still open, so the text is tied to that
        // click.
        shown = MessageBox::TakeShownTexts();
        // The refused dialog is still running, so the driver has to close it for OnCustomZoom() to
        // return.
        QTest::mouseClick(Child<QAbstractButton>(dialog, "cancelButton"), Qt::LeftButton);
    });
    view->OnCustomZoom();
    ASSERT_TRUE(refused.shown);
    EXPECT_FALSE(refused.leftOpen);
    EXPECT_EQ(shown, QStringList { "Please enter an integer." });
    EXPECT_EQ(view->ZoomRatio(), (display::ZoomRatio { 3, 2, 3, 2 }));
}

// Adds short names for the numbered edits. Steps count from 0, and step 0 repeats the base, so
// tests type only step 1 and up.
class ZoomStepsDialogTest : public ImageDialogsTest {
protected:
    static QLineEdit* Edit(CDlgZoomSteps& dialog, const QString& name) { return Child<QLineEdit>(dialog, name); }
    static QLineEdit* Enlarge(CDlgZoomSteps& dialog, int i)
    {
        // Index 1, for example, gives the object name enlargeStep1LineEdit.
        return Edit(dialog, QStringLiteral("enlargeStep%1LineEdit").arg(i));
    }
    static QLineEdit* Reduce(CDlgZoomSteps& dialog, int i)
    {
        return Edit(dialog, QStringLiteral("reduceStep%1LineEdit").arg(i));
    }
    static QString Status(CDlgZoomSteps& dialog) { return Child<QLabel>(dialog, "statusLabel")->text(); }

    // Opens a page just to have a view to run the command on; null when the document could not be
    // opened.
    CImgView* View()
    {
        CImgDoc* doc = OpenBmp("steps.bmp", 1728, 1100, 200);
        return doc ? doc->GetImgView() : nullptr;
    }
};

TEST_F(ZoomStepsDialogTest, StartsWithTheDisplaysStepsAndMirrorsTheBase)
{
    CImgView* view = View();
    ASSERT_NE(view, nullptr);
    // Both lists begin with the base of 50 and rise from there, the reduce list too.
    ZoomSteps steps { 50, { 50, 75 }, { 50, 60, 70 } };
    ASSERT_TRUE(display::SetZoomSteps(steps));
    QStringList seen;
    QStringList mirrored;
    ModalDriver<CDlgZoomSteps> driver([&](CDlgZoomSteps& dialog) {
        // With an enlarge count of 2, steps 0 and 1 hold 50 and 75 while step 2 lies beyond the
        // count and shows nothing. The status is a single blank as long as no rule is broken.
        seen << Edit(dialog, "baseLineEdit")->text() << Edit(dialog, "enlargeCountLineEdit")->text()
             << Edit(dialog, "reduceCountLineEdit")->text() << Enlarge(dialog, 0)->text() << Enlarge(dialog, 1)->text()
             << Enlarge(dialog, 2)->text() << Reduce(dialog, 2)->text() << Status(dialog)
             << Child<QLabel>(dialog, "enlargeBaseLabel")->text() << Child<QLabel>(dialog, "reduceBaseLabel")->text();
        const bool readOnly = Enlarge(dialog, 0)->isReadOnly() && Reduce(dialog, 0)->isReadOnly();
        seen << (readOnly ? "read-only" : "editable");
        // 2000 is outside the allowed 1..1000, so each place that repeats the base shows question
        // marks until a valid value such as 80 is entered.
        Edit(dialog, "baseLineEdit")->setText("2000");
        mirrored << Enlarge(dialog, 0)->text() << Reduce(dialog, 0)->text()
                 << Child<QLabel>(dialog, "enlargeBaseLabel")->text()
                 << Child<QLabel>(dialog, "reduceBaseLabel")->text();
        Edit(dialog, "baseLineEdit")->setText("80");
        mirrored << Enlarge(dialog, 0)->text() << Child<QLabel>(dialog, "reduceBaseLabel")->text();
        dialog.reject();
    });
    // Cancelling makes the handler return false, as opposed to the true expected for accepted
    // steps.
    EXPECT_FALSE(view->OnZoomSteps());
    ASSERT_TRUE(driver.shown);
    EXPECT_EQ(seen, (QStringList { "50", "2", "3", "50", "75", "", "70", " ", ": 50", "50 :", "read-only" }));
    EXPECT_EQ(mirrored, (QStringList { "???", "???", ": ???", "??? :", "80", "80 :" }));
    EXPECT_EQ(display::GetZoomSteps().base, 50); // Cancel changes nothing
}

TEST_F(ZoomStepsDialogTest, BrokenRulesAreNamedOnTheirField)
{
    CImgView* view = View();
    ASSERT_NE(view, nullptr);
    // One broken rule: the edits that cause it, the message it must give and the field that must
    // get the focus.
    struct Case {
        const char* what;
        std::function<void(CDlgZoomSteps&)> edit;
        const char* message;
        // A function and not a pointer, because the field exists only once the case's dialog has
        // been opened.
        std::function<QLineEdit*(CDlgZoomSteps&)> focus;
    };
    const auto base = [](CDlgZoomSteps& d) { return Edit(d, "baseLineEdit"); };
    // Every case starts from the built-in steps, as the dialog loads the display's steps and none
    // of these inputs may reach it. An edit therefore sets only what its rule needs.
    const std::vector<Case> cases = {
        { "base 0", [](CDlgZoomSteps& d) { Edit(d, "baseLineEdit")->setText("0"); }, "Bad base value (1..1000)", base },
        { "enlarge count 11", [](CDlgZoomSteps& d) { Edit(d, "enlargeCountLineEdit")->setText("11"); },
            "Bad enlarge number (1..10)", [](CDlgZoomSteps& d) { return Edit(d, "enlargeCountLineEdit"); } },
        { "reduce count 0", [](CDlgZoomSteps& d) { Edit(d, "reduceCountLineEdit")->setText("0"); },
            "Bad reduce number (1..10)", [](CDlgZoomSteps& d) { return Edit(d, "reduceCountLineEdit"); } },
        { "enlarge 100 150 150",
            [](CDlgZoomSteps& d) {
                // Steps have to rise strictly. In 100, 150, 150 the repeat is at index 2, so the
                // focus goes to that field and not to the first 150.
                Edit(d, "baseLineEdit")->setText("100");
                Edit(d, "enlargeCountLineEdit")->setText("3");
                Enlarge(d, 1)->setText("150");
                Enlarge(d, 2)->setText("150");
            },
            "Bad enlarge progression", [](CDlgZoomSteps& d) { return Enlarge(d, 2); } },
        { "reduce falls",
            [](CDlgZoomSteps& d) {
                // This depends on a built-in base of 90 or more; above a smaller base, 90 would be
                // a valid next step.
                Edit(d, "reduceCountLineEdit")->setText("2");
                Reduce(d, 1)->setText("90");
            },
            "Bad reduce progression", [](CDlgZoomSteps& d) { return Reduce(d, 1); } },
        { "a counted step left empty",
            [](CDlgZoomSteps& d) {
                // A count of 2 makes step 1 required, so leaving it empty breaks the progression
                // and is not read as a shorter list.
                Edit(d, "enlargeCountLineEdit")->setText("2");
                Enlarge(d, 1)->clear();
            },
            "Bad enlarge progression", [](CDlgZoomSteps& d) { return Enlarge(d, 1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString status;
        bool focused = false;
        ModalDriver<CDlgZoomSteps> driver([&](CDlgZoomSteps& dialog) {
            c.edit(dialog);
            ClickOk(dialog);
            status = Status(dialog);
            // Read before the dialog is rejected: a visible dialog proves that OK was refused, and
            // focusWidget() names the field the user is sent to.
            focused = dialog.isVisible() && dialog.focusWidget() == c.focus(dialog);
            dialog.reject();
        });
        EXPECT_FALSE(view->OnZoomSteps());
        ASSERT_TRUE(driver.shown);
        EXPECT_EQ(status, c.message);
        EXPECT_TRUE(focused);
        // A refused input must not reach the display even in part.
        EXPECT_EQ(display::GetZoomSteps().enlarge, display::BuiltInZoomSteps().enlarge);
    }
}

TEST_F(ZoomStepsDialogTest, ValidStepsGoToTheDisplay)
{
    CImgView* view = View();
    ASSERT_NE(view, nullptr);
    theApp.m_bCutMode = true;
    theApp.m_bAnnotationMode = false;
    // Step 0 is not typed in either list; both take their first 100 from the base.
    ModalDriver<CDlgZoomSteps> driver([](CDlgZoomSteps& dialog) {
        Edit(dialog, "baseLineEdit")->setText("100");
        Edit(dialog, "enlargeCountLineEdit")->setText("3");
        Enlarge(dialog, 1)->setText("150");
        Enlarge(dialog, 2)->setText("200");
        Edit(dialog, "reduceCountLineEdit")->setText("2");
        Reduce(dialog, 1)->setText("400");
        ClickOk(dialog);
    });
    EXPECT_TRUE(view->OnZoomSteps());
    ASSERT_TRUE(driver.shown);
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_FALSE(theApp.m_bCutMode);
    // Read after the command has returned, so this is what the display uses now and not the
    // dialog's own copy.
    const ZoomSteps& steps = display::GetZoomSteps();
    EXPECT_EQ(steps.base, 100);
    EXPECT_EQ(steps.enlarge, (std::vector<int> { 100, 150, 200 }));
    EXPECT_EQ(steps.reduce, (std::vector<int> { 100, 400 }));
}

TEST_F(ImageDialogsTest, ShowImageViewsReachesEveryImageWindow)
{
    CImgDoc* first = OpenBmp("one.bmp", 400, 300, 200);
    CImgDoc* second = OpenBmp("two.bmp", 400, 300, 200);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Makes a known window active, so the later check can show that visiting both views leaves the
    // active one as it was.
    host.area->setActiveSubWindow(second->Frame());
    theApp.ShowImageViews(true);
    EXPECT_TRUE(first->GetImgView()->Magnifier()->isVisible());
    EXPECT_TRUE(second->GetImgView()->Magnifier()->isVisible());
    EXPECT_EQ(host.area->activeSubWindow(), second->Frame());
    theApp.ShowImageViews(false);
    EXPECT_FALSE(first->GetImgView()->Magnifier()->isVisible());
    EXPECT_FALSE(second->GetImgView()->Magnifier()->isVisible());
    // Without any window nothing happens.
    host.area->closeAllSubWindows();
    theApp.ShowImageViews(true);
    EXPECT_TRUE(OpenImageDocuments().empty());
}

} // namespace

// The page's colour depth decides which codings can be chosen: a 1-bit page gets Group 4 and no
// JPEG, a 24-bit page the reverse.
TEST_F(ImageDialogsTest, SavingOffersTheCodingsOfThePageColours)
{
    CImgDoc* doc = OpenBmp("saving.bmp", 1728, 300, 200);
    ASSERT_NE(doc, nullptr);
    {
        CDlgSaving dialog(*doc, true, false);
        EXPECT_EQ(dialog.windowTitle(), QString::fromStdString("Saving " + doc->m_szPath));
        EXPECT_TRUE(Child<QRadioButton>(dialog, "g4Radio")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(dialog, "monochromeRadio")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(dialog, "jpegRadio")->isEnabled());
        EXPECT_FALSE(Child<QRadioButton>(dialog, "lzwDifferentialRadio")->isEnabled());
        EXPECT_FALSE(Child<QCheckBox>(dialog, "currentPageCheck")->isEnabled());
        EXPECT_TRUE(Child<QCheckBox>(dialog, "currentPageCheck")->isChecked());
        // Changes one choice away from its default; accept() then has to carry the radio buttons
        // over into the public fields.
        Child<QRadioButton>(dialog, "reverseRadio")->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.m_compression, imaging::TiffCompression::Group4);
        EXPECT_EQ(dialog.m_fillOrder, imaging::FillOrder::LsbFirst);
    }
    imaging::PageImage colour = imaging::PageImage::Create(40, 20, 24);
    // The page is replaced before the second dialog is built, because a dialog's choices are
    // expected to match the page it was constructed with.
    doc->SetDIB(&colour);
    CDlgSaving dialog(*doc, false, true);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "jpegRadio")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "paletteRadio")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dialog, "g4Radio")->isEnabled());
    EXPECT_FALSE(Child<QRadioButton>(dialog, "monochromeRadio")->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.m_compression, imaging::TiffCompression::Jpeg);
    EXPECT_FALSE(dialog.m_bCurrentPageOnly);
}

TEST_F(ImageDialogsTest, SaveAsNamesTheFileAndAsksBeforeAppending)
{
    const QString folder = QString::fromStdString(fixtures::TestPath("saveas"));
    QDir().mkpath(folder);
    {
        // The name is given without an extension, and the dialog adds .tif for this type.
        // Accepting raises no question here, as pages.tif is not expected to exist yet.
        CSaveImageDialog dialog(true, { 5 }, 5);
        dialog.setDirectory(folder);
        dialog.selectFile(folder + "/pages");
        dialog.accept();
        EXPECT_EQ(dialog.m_fileName, folder + "/pages.tif");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Only the existence of the file matters for the question, so BMP data under a .tif name will
    // do.
    ASSERT_TRUE(imaging::SaveBmp((folder + "/pages.tif").toStdString(), fixtures::GreyPage(8, 8)));
    // Queued before accept(), because the question is asked inside that call. With No the dialog
    // must not count as accepted.
    MessageBox::QueueAnswer(QMessageBox::No);
    CSaveImageDialog again(true, { 5 }, 5);
    again.setDirectory(folder);
    again.selectFile(folder + "/pages");
    again.accept();
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { folder + "/pages.tif file already exists.\nDo you want to append the image to it?" });
    EXPECT_NE(again.result(), QDialog::Accepted);

    // The loss ratio counts only for JPEG, and 0 makes no quality.
    CSaveImageDialog jpeg(false, { 1, 9 }, 9);
    QLineEdit* loss = jpeg.findChild<QLineEdit*>("lossRatioEdit");
    ASSERT_NE(loss, nullptr);
    EXPECT_EQ(loss->text(), "75");
    EXPECT_TRUE(loss->isEnabled());
    // The same dialog is accepted twice: a ratio of 0 is refused and leaves it usable, then 40
    // goes through and .jpg is added to the name.
    loss->setText("0");
    jpeg.setDirectory(folder);
    jpeg.selectFile(folder + "/photo");
    jpeg.accept();
    EXPECT_NE(jpeg.result(), QDialog::Accepted);
    loss->setText("40");
    jpeg.accept();
    EXPECT_EQ(jpeg.m_fileName, folder + "/photo.jpg");
    EXPECT_EQ(jpeg.m_nLossRatio, 40);
    jpeg.selectNameFilter("Bitmap Format (*.BMP)");
    // Qt raises filterSelected when a user picks a filter, not for selectNameFilter(), so the
    // signal is sent by hand to make the dialog react.
    Q_EMIT jpeg.filterSelected("Bitmap Format (*.BMP)");
    EXPECT_FALSE(loss->isEnabled());
}

TEST_F(ImageDialogsTest, CleanSettingsChecksBothValuesBeforeWriting)
{
    CDlgCleanSettings dialog;
    QLineEdit* slow = Child<QLineEdit>(dialog, "slowEdit");
    QLineEdit* fast = Child<QLineEdit>(dialog, "fastEdit");
    EXPECT_EQ(slow->text(), "80");
    // A slider position counts from the lower limit of 60: position 20 stands for 80 percent, and
    // moving the other slider to 5 writes 65 into its edit.
    EXPECT_EQ(Child<QSlider>(dialog, "slowSlider")->value(), 20);
    Child<QSlider>(dialog, "fastSlider")->setValue(5);
    EXPECT_EQ(fast->text(), "65");
    // The slow value is valid and the fast one lies just below the limit, so storing each value as
    // soon as it passed would leave 90 in the ini file.
    slow->setText("90");
    fast->setText("59");
    dialog.accept();
    EXPECT_EQ(
        MessageBox::TakeShownTexts(), QStringList { "The value of the percent must be integer between 60 and 100." });
    // Nothing was written while the fast value was wrong.
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Clean_Slow", -1), -1);
    // Restoring replaces both typed values, the valid 90 as well, so the accept that follows
    // writes 80 twice.
    QTest::mouseClick(Child<QAbstractButton>(dialog, "restoreButton"), Qt::LeftButton);
    dialog.accept();
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Clean_Slow", -1), 80);
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Clean_Fast", -1), 80);
}

// Zero is an integer, so it passes a check for a number and has to be refused as a ratio. One
// message appears, the dialog is not accepted and the public field keeps the 1 it was constructed
// with.
TEST_F(ImageDialogsTest, CustomZoomRefusesARatioOfNothing)
{
    CDlgCustomZoom dialog(1, 1);
    Child<QLineEdit>(dialog, "denominatorLineEdit")->setText("0");
    dialog.accept();
    EXPECT_EQ(MessageBox::TakeShownTexts().size(), 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nDenominator, 1);
}
