// The Preferences, the multiple-resolution notice, the personalised stamp choice and the
// printer set-up: what each shows from the ini, what OK writes (keys, values, order) and what
// Cancel leaves untouched.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgMultipleResolutions.h"
#include "shell/ui/CDlgPersonalizedStamp.h"
#include "shell/ui/CDlgPreferences.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/PrinterSetup.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"

namespace {

using form::Child;

// Tests here share process-wide state: theApp's ini path, the texts MessageBox has shown and the
// requests FileDialog has recorded. SetUp resets all three, so each test begins with no ini file
// and empty records. A test then writes any ini text it needs, builds the dialog, clicks its
// buttons and compares the whole file, which pins key order and line endings as well as values.
class PreferencesDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The path is set before the remove, which deletes by it. A file that isn't there is fine,
        // so the result is ignored.
        theApp.m_szIniFile = TestTempRoot() + "/preferences.ini";
        std::remove(theApp.m_szIniFile.c_str());
        // Taking the texts also empties the record, so a message left by an earlier test can't
        // show up in this one's comparison.
        MessageBox::TakeShownTexts();
        FileDialog::SetTestMode(true);
        FileDialog::TakeRequests();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // dialog is built. Binary mode keeps "\r\n" as given.
    void Write(const std::string& text) { std::ofstream(theApp.m_szIniFile, std::ios::binary) << text; }
};

TEST_F(PreferencesDialogsTest, PreferencesShowTheKeysAndOkWritesThemInOrder)
{
    CDlgPreferences dlg;
    EXPECT_EQ(dlg.windowTitle(), "Preferences");
    // text() returns the raw label: "&&" displays as one ampersand and a single "&" marks the
    // shortcut letter.
    EXPECT_EQ(Child<QRadioButton>(dlg, "standardRadio")->text(), "Black&&white &standard fax");
    EXPECT_EQ(Child<QCheckBox>(dlg, "multipleResolutionCheckBox")->text(),
        "E&nable Multiple Resolution Detection (Recommended)");
    // Every key missing: all boxes ticked, standard fax.
    EXPECT_TRUE(Child<QCheckBox>(dlg, "incorrectResolutionCheckBox")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(dlg, "incorrectWidthCheckBox")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dlg, "standardRadio")->isChecked());

    dlg.show();
    // The box starts ticked, so one click unticks it and OK stores Check_Size=0. The fine radio
    // becomes Fax_Converting=2.
    ClickIndicator(Child<QCheckBox>(dlg, "incorrectWidthCheckBox"));
    ClickIndicator(Child<QRadioButton>(dlg, "fineRadio"));
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // With no file to begin with, the keys stand in the order OK writes them, including the two
    // settings that weren't touched.
    EXPECT_EQ(FileText(theApp.m_szIniFile),
        "[Methods_Settings]\nCheck_DPI=1\nCheck_Size=0\nConvert_Before_Sending=1\nFax_Converting=2\n");
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

TEST_F(PreferencesDialogsTest, AFormatOutsideTheThreeSelectsNoneAndOkStoresColour)
{
    // Fax_Converting stands first here, although OK writes it last. That shows whether existing
    // keys keep their place.
    Write("[Methods_Settings]\nFax_Converting=7\nCheck_DPI=0\n");
    CDlgPreferences dlg;
    EXPECT_FALSE(Child<QCheckBox>(dlg, "incorrectResolutionCheckBox")->isChecked());
    for (const char* radio : { "standardRadio", "fineRadio", "colourRadio" })
        EXPECT_FALSE(Child<QRadioButton>(dlg, radio)->isChecked()) << radio;
    dlg.show();
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    // With no radio checked the format falls to 3, so 7 becomes 3 on its own line. Check_DPI stays
    // in second place, and the two missing keys are added after it with their default of 1.
    EXPECT_EQ(FileText(theApp.m_szIniFile),
        "[Methods_Settings]\nFax_Converting=3\nCheck_DPI=0\nCheck_Size=1\nConvert_Before_Sending=1\n");
}

TEST_F(PreferencesDialogsTest, RestoreDefaultsThenCancelChangesNothing)
{
    // Every value is the opposite of its default or differs from it, so the restore has something
    // to change. The "\r\n" endings also make a rewrite with plain newlines visible, even if the
    // values came out equal.
    Write("[Methods_Settings]\r\nCheck_DPI=0\r\nCheck_Size=0\r\nConvert_Before_Sending=0\r\nFax_Converting=3\r\n");
    const std::string before = FileText(theApp.m_szIniFile);
    CDlgPreferences dlg;
    dlg.show();
    EXPECT_TRUE(Child<QRadioButton>(dlg, "colourRadio")->isChecked());
    QTest::mouseClick(Child<QPushButton>(dlg, "restoreDefaultsButton"), Qt::LeftButton);
    // Restoring only changes the controls: the dialog stays open and the file keeps its text until
    // OK.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(Child<QCheckBox>(dlg, "incorrectResolutionCheckBox")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(dlg, "incorrectWidthCheckBox")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(dlg, "multipleResolutionCheckBox")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dlg, "standardRadio")->isChecked());
    EXPECT_EQ(FileText(theApp.m_szIniFile), before);
    QTest::mouseClick(Child<QPushButton>(dlg, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(FileText(theApp.m_szIniFile), before);
}

TEST_F(PreferencesDialogsTest, AFaxPrinterModeThatCannotBeStoredIsReportedAndTheDialogCloses)
{
    // The folder is never created, so the ini file can't be either. The path is replaced after
    // SetUp and before the dialog is built.
    theApp.m_szIniFile = TestTempRoot() + "/no-such-folder/preferences.ini";
    CDlgPreferences dlg;
    dlg.show();
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // OK stores four keys, yet the list holds exactly one text: the failure is reported once.
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Error setting Quillon Sendwell printer." });
}

TEST_F(PreferencesDialogsTest, TheMultipleResolutionNoticeNamesTheFormatAndItsBoxStopsTheDetection)
{
    const char* texts[] = { "The fax format has changed to black&white standard resolution.",
        "The fax format has changed to black&white fine resolution.",
        "The fax format has changed to color resolution." };
    // Formats count from 1 and the array from 0, so format 3 is checked against texts[2], the
    // colour text.
    for (int format = 1; format <= 3; ++format) {
        CDlgMultipleResolutions notice(format);
        EXPECT_EQ(notice.windowTitle(), "Multiple Resolutions Detected");
        EXPECT_EQ(Child<QLabel>(notice, "formatLabel")->text(), texts[format - 1]);
    }
    // The temporary notice lives until the end of the whole expression, so its label is still
    // valid when the text is read. The trailing space is part of the expected text.
    EXPECT_TRUE(Child<QLabel>(*std::make_unique<CDlgMultipleResolutions>(1), "uniformLabel")->text().endsWith(". "));

    {
        // The unticked case must come first: it expects no ini file, and the ticked case below
        // creates one. The braces destroy this notice before the next is built.
        CDlgMultipleResolutions notice(2);
        notice.show();
        QTest::mouseClick(Child<QPushButton>(notice, "okButton"), Qt::LeftButton);
        EXPECT_FALSE(std::filesystem::exists(theApp.m_szIniFile)) << "an unticked box writes nothing";
    }
    CDlgMultipleResolutions notice(2);
    notice.show();
    ClickIndicator(Child<QCheckBox>(notice, "doNotShowCheckBox"));
    QTest::mouseClick(Child<QPushButton>(notice, "okButton"), Qt::LeftButton);
    // Only the detection key is written. The format 2 given to the notice leaves no Fax_Converting
    // line behind.
    EXPECT_EQ(FileText(theApp.m_szIniFile), "[Methods_Settings]\nConvert_Before_Sending=0\n");
}

TEST_F(PreferencesDialogsTest, TheStampMustBeAFileThatExists)
{
    const std::string stamp = TestTempRoot() + "/stamp.tif";
    const std::string gone = TestTempRoot() + "/gone.tif";
    // Three bytes are no readable image, so accepting this file later shows that the dialog checks
    // for existence and not for content. The other path is never created.
    std::ofstream(stamp) << "II*";
    Write("[Personalized Stamp]\nFileName=" + gone + "\n");
    const std::string before = FileText(theApp.m_szIniFile);

    CDlgPersonalizedStamp dlg;
    EXPECT_EQ(dlg.windowTitle(), "Select Personalized Stamp");
    auto* edit = Child<QLineEdit>(dlg, "stampFileEdit");
    EXPECT_EQ(edit->text().toStdString(), gone);
    EXPECT_EQ(edit->maxLength(), 260);
    dlg.show();
    // The stored path is shown even though its file is missing; the check comes with OK, which
    // keeps the dialog open and the ini as it was.
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "The selected file does not exist." });
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(FileText(theApp.m_szIniFile), before);

    // An empty field gets its own message, not the one for a missing file.
    edit->clear();
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Please select your stamp file first." });
    EXPECT_TRUE(dlg.isVisible());

    // The answer has to be queued before Browse is clicked, because the click asks for the file
    // straight away.
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(stamp), 1 });
    QTest::mouseClick(Child<QPushButton>(dlg, "browseButton"), Qt::LeftButton);
    const QList<FileDialog::Request> asked = FileDialog::TakeRequests();
    // A fatal check, since asked[0] below needs an entry to read.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].filters, "TIFF Files (*.tif *.tiff);;Bitmap Files (*.bmp);;Jpeg Files (*.jpg)");
    EXPECT_TRUE(asked[0].mustExist);
    EXPECT_EQ(edit->text().toStdString(), stamp);
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The new path replaces the old value on the same key, leaving one FileName line.
    EXPECT_EQ(FileText(theApp.m_szIniFile), "[Personalized Stamp]\nFileName=" + stamp + "\n");
}

TEST_F(PreferencesDialogsTest, PrintSetupReplacesThePrinterOnlyWhenAccepted)
{
    // Kept as a pointer, so the check after the rejected dialog compares identity and not just
    // equal settings.
    QPrinter* before = ChosenPrinter();
    ASSERT_NE(before, nullptr);
    QObject context;
    // The handler is set up before OnPrintSetup, which doesn't return until the modal dialog is
    // closed.
    WhenModal<QPrintDialog>(&context, [](QPrintDialog* dialog) { dialog->reject(); });
    OnPrintSetup(nullptr);
    EXPECT_EQ(ChosenPrinter(), before);

    WhenModal<QPrintDialog>(&context, [](QPrintDialog* dialog) {
        // An output file name lets QPrinter produce a PDF itself, so the test needs no installed
        // printer.
        dialog->printer()->setOutputFileName(QString::fromStdString(TestTempRoot() + "/setup.pdf"));
        dialog->printer()->setPageOrientation(QPageLayout::Landscape);
        dialog->accept();
    });
    OnPrintSetup(nullptr);
    ASSERT_NE(ChosenPrinter(), nullptr);
    EXPECT_TRUE(ChosenPrinter()->isValid());
    // Landscape was set only on the dialog's printer, so finding it here proves that the accepted
    // settings reached the chosen one.
    EXPECT_EQ(ChosenPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
}

} // namespace
