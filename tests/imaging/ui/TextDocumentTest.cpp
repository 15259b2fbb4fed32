/*
 * Opens plain text files as image documents and checks the conversion dialog, the pages it yields
 * and the messages shown. OpenImageDocument does not return while that dialog is up, so each test
 * first sets up a ModalDriver, whose timer finds the dialog from inside its event loop and fills
 * in, accepts or cancels it. What a test wants to know about the dialog is copied out in that
 * callback, because the dialog is closed once the call returns.
 */
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "imaging/ui/CDlgTextConversion.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/ImageDocuments.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "tests/imaging/ui/ImageFixtures.h"
#include "tests/imaging/ui/ImageTestHost.h"
#include "tests/imaging/ui/ModalDriver.h"
#include "tests/support/WidgetTest.h"

namespace {

using TextDialogDriver = ModalDriver<CDlgTextConversion>;

// `name` has to be the object name of a line edit in the dialog: findChild gives null when nothing
// matches, and the callers use the result directly.
QLineEdit* Edit(CDlgTextConversion& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(name));
}

QCheckBox* Box(CDlgTextConversion& dialog, const char* name)
{
    return dialog.findChild<QCheckBox*>(QLatin1String(name));
}

// Clicks the real button instead of calling accept(), so the dialog's own checks of the fields run
// first.
void ClickOk(CDlgTextConversion& dialog)
{
    QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("okButton")), Qt::LeftButton);
}

class TextDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path must be set before the removal, which uses it. Without the removal, a
        // Fax_Converting value written by one test would pick the preset in the next.
        theApp.m_szIniFile = fixtures::TestPath("Sendwell.ini");
        QFile::remove(QString::fromStdString(theApp.m_szIniFile));
        MessageBox::TakeShownTexts();
    }
    void TearDown() override { MessageBox::TakeShownTexts(); }

    // A text of `pages` form-feed separated pages, each naming its number.
    std::string WriteText(const std::string& name, int pages)
    {
        const std::string path = fixtures::TestPath(name);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 0; i < pages; ++i) {
            // The form feed goes between pages only, so 3 pages get 2 of them and none follows the
            // last.
            if (i > 0)
                file.write("\f");
            file.write(QByteArray("Page ") + QByteArray::number(i + 1) + "\n\tIndented line of the page.\n");
        }
        return path;
    }

    ImageTestHost host;
};

// The size fields hold hundredths of an inch. 848 at 204 dpi comes to about 1730 pixels and 1122
// at 196 dpi to about 2199, so an exact 1728 x 2200 shows that the page was scaled to the fax
// size.
TEST_F(TextDocumentTest, FineSettingStartsTheDialogFineAndScalesEveryPageToTheFaxWidth)
{
    WriteIniInt("Methods_Settings", "Fax_Converting", 2);
    const std::string path = WriteText("fine.txt", 3);
    QStringList fields;
    bool fineOnly = false;
    TextDialogDriver driver([&](CDlgTextConversion& dialog) {
        for (const char* name : { "pageWidthLineEdit", "pageHeightLineEdit", "xDpiLineEdit", "yDpiLineEdit",
                 "xMarginLineEdit", "yMarginLineEdit", "lineSpacingLineEdit" })
            fields << Edit(dialog, name)->text();
        fineOnly = Box(dialog, "fineCheckBox")->isChecked() && !Box(dialog, "standardCheckBox")->isChecked()
            && !Box(dialog, "colorCheckBox")->isChecked()
            && dialog.findChild<QRadioButton*>(QStringLiteral("inchRadioButton"))->isChecked();
        ClickOk(dialog);
    });
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_TRUE(driver.shown);
    EXPECT_EQ(fields, (QStringList { "848", "1122", "204", "196", "25", "25", "0" }));
    EXPECT_TRUE(fineOnly);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nFileType, 11);
    EXPECT_EQ(doc->m_nPages, 3);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const imaging::PageImage page = doc->CopyOfPage(i);
        ASSERT_FALSE(page.IsNull());
        EXPECT_EQ(page.Width(), 1728);
        EXPECT_EQ(page.Height(), 2200);
        EXPECT_EQ(page.BitsPerPixel(), 1);
        EXPECT_EQ(page.XDpi(), 204);
        EXPECT_EQ(page.YDpi(), 196);
    }
}

// Ten pages is the limit: 12 open as 10 with one message, and exactly 10 open with none, which
// catches a limit that is off by one.
TEST_F(TextDocumentTest, TwelvePagesOfTextOpenAsTenAndTheCutIsReported)
{
    const std::string path = WriteText("long.txt", 12);
    TextDialogDriver driver([](CDlgTextConversion& dialog) { ClickOk(dialog); });
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_TRUE(driver.shown);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nPages, 10);
    const QStringList shown = MessageBox::TakeShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("10 pages")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("left out")) << shown[0].toStdString();
    // Standard preset: every page, not only the first, goes to the fax size.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const imaging::PageImage page = doc->CopyOfPage(i);
        ASSERT_FALSE(page.IsNull());
        EXPECT_EQ(page.Width(), 1728);
        EXPECT_EQ(page.Height(), 1100);
    }
    // Exactly ten pages fit without a word.
    const std::string ten = WriteText("ten.txt", 10);
    // The first driver stopped its timer when it met its dialog, so only this one answers the
    // second.
    TextDialogDriver again([](CDlgTextConversion& dialog) { ClickOk(dialog); });
    CImgDoc* whole = OpenImageDocument(ten);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->m_nPages, 10);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

// Only the horizontal value is changed. The vertical one stays at the standard 98, which shows
// that 200 across is enough to give 24-bit pages.
TEST_F(TextDocumentTest, TwoHundredDpiAcrossGivesColourPagesWhateverTheVerticalResolution)
{
    const std::string path = WriteText("colour.txt", 2);
    TextDialogDriver driver([](CDlgTextConversion& dialog) {
        Edit(dialog, "xDpiLineEdit")->setText("200");
        ClickOk(dialog);
    });
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_TRUE(driver.shown);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nPages, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const imaging::PageImage page = doc->CopyOfPage(i);
        EXPECT_EQ(page.BitsPerPixel(), 24);
        EXPECT_EQ(page.XDpi(), 200);
        EXPECT_EQ(page.YDpi(), 98);
    }
    EXPECT_EQ(doc->m_nBitsPerPixel, 24);
}

// The dialog starts with 850 x 1100 here. Choosing millimetres and then Standard sets the same 848
// and 1122 as in inches, with no conversion, so the page comes out tiny.
TEST_F(TextDocumentTest, MillimetreWithTheStandardPresetKeepsTheNumbersInMillimetres)
{
    WriteIniInt("Methods_Settings", "Fax_Converting", 3);
    const std::string path = WriteText("mm.txt", 1);
    QStringList before;
    QStringList after;
    bool colourCleared = false;
    TextDialogDriver driver([&](CDlgTextConversion& dialog) {
        before << Edit(dialog, "pageWidthLineEdit")->text() << Edit(dialog, "pageHeightLineEdit")->text();
        ClickIndicator(dialog.findChild<QRadioButton*>(QStringLiteral("millimeterRadioButton")));
        ClickIndicator(Box(dialog, "standardCheckBox"));
        for (const char* name : { "pageWidthLineEdit", "pageHeightLineEdit", "xDpiLineEdit", "yDpiLineEdit" })
            after << Edit(dialog, name)->text();
        colourCleared = !Box(dialog, "colorCheckBox")->isChecked() && Box(dialog, "standardCheckBox")->isChecked();
        ClickOk(dialog);
    });
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_TRUE(driver.shown);
    EXPECT_EQ(before, (QStringList { "850", "1100" }));
    EXPECT_EQ(after, (QStringList { "848", "1122", "204", "98" }));
    EXPECT_TRUE(colourCleared);
    ASSERT_NE(doc, nullptr);
    // 8.48 mm x 11.22 mm at 204 x 98 dpi, not scaled: only letter pages go to the fax width.
    EXPECT_EQ(doc->m_hDIB.Width(), 68);
    // With 25.4 mm to the inch, 8.48 / 25.4 * 204 = 68.1 and 11.22 / 25.4 * 98 = 43.3, which give
    // 68 and 43 whole pixels.
    EXPECT_EQ(doc->m_hDIB.Height(), 43);
}

TEST_F(TextDocumentTest, NextPageSwitchesBetweenRenderedPagesWithoutTheFile)
{
    const std::string path = WriteText("pages.txt", 3);
    TextDialogDriver driver([](CDlgTextConversion& dialog) { ClickOk(dialog); });
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nPages, 3);
    const imaging::PageImage second = doc->CopyOfPage(1);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));

    // Should a dialog appear after all, this rejects it, so the test fails on `shown` and does not
    // hang.
    TextDialogDriver unexpected([](CDlgTextConversion& dialog) { dialog.reject(); });
    doc->OnNextPage();
    EXPECT_FALSE(unexpected.shown);
    EXPECT_EQ(doc->m_nCurPage, 1);
    EXPECT_EQ(host.panes[ImageHost::kPageNumberPane], "2");
    ASSERT_TRUE(doc->HasPage());
    EXPECT_EQ(doc->m_hDIB.ByteCount(), second.ByteCount());
    EXPECT_TRUE(std::equal(doc->m_hDIB.Bits(), doc->m_hDIB.Bits() + second.ByteCount(), second.Bits()));
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

// Cancelling counts as a choice and not as an error: null comes back, with no message and no
// document left in the list.
TEST_F(TextDocumentTest, CancelOpensNothingAndSaysNothing)
{
    const std::string path = WriteText("cancel.txt", 1);
    TextDialogDriver driver([](CDlgTextConversion& dialog) {
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    EXPECT_EQ(OpenImageDocument(path), nullptr);
    EXPECT_TRUE(driver.shown);
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    EXPECT_TRUE(OpenImageDocuments().empty());
}

// Each value is the first one outside its range, except the last, which is no number and gets its
// own message. The file is opened anew for each case, and the callback must reject the dialog, as
// a refused OK leaves it open.
TEST_F(TextDocumentTest, OutOfRangeFieldsKeepTheDialogOpenOnTheField)
{
    const std::string path = WriteText("range.txt", 1);
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        { "pageWidthLineEdit", "0", "Please enter an integer between 1 and 65535." },
        { "xMarginLineEdit", "-1", "Please enter an integer between 0 and 65535." },
        { "yDpiLineEdit", "1001", "Please enter an integer between 1 and 1000." },
        { "lineSpacingLineEdit", "32769", "Please enter an integer between 0 and 32768." },
        { "pageHeightLineEdit", "tall", "Please enter an integer." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QStringList shown;
        bool stayed = false;
        bool focused = false;
        TextDialogDriver driver([&](CDlgTextConversion& dialog) {
            Edit(dialog, c.field)->setText(c.value);
            ClickOk(dialog);
            // Taken while the dialog is still open, so the empty check after the call proves that
            // rejecting adds no message.
            shown = MessageBox::TakeShownTexts();
            stayed = dialog.isVisible();
            // focusWidget() names the dialog's own focus child even when its window is not the
            // active one, where hasFocus() would be false.
            focused = dialog.focusWidget() == Edit(dialog, c.field);
            dialog.reject();
        });
        EXPECT_EQ(OpenImageDocument(path), nullptr);
        EXPECT_EQ(shown, QStringList { c.message });
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused);
        EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    }
}

// 600 is within the field's range, so the dialog accepts it and the failure comes from the
// conversion: two such margins take 1200 of a page 848 wide. The texts must come in this order,
// the cause last.
TEST_F(TextDocumentTest, TextThatCannotBeDrawnReportsTheConversionAndTheLoad)
{
    const std::string path = WriteText("margins.txt", 1);
    TextDialogDriver driver([](CDlgTextConversion& dialog) {
        Edit(dialog, "xMarginLineEdit")->setText("600"); // wider than the page
        ClickOk(dialog);
    });
    EXPECT_EQ(OpenImageDocument(path), nullptr);
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        (QStringList { "Error converting ASCII to image !!!", "Loading image has failed!",
            "The margins leave no room for text" }));
}

} // namespace
