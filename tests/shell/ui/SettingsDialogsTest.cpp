/*
 * Drives two settings dialogs, fax number characters and date/time format, through real widget
 * clicks and checks what reaches the INI file. Every test gets an emptied settings path from the
 * fixture, may seed keys into it, and only then builds a dialog, because the stored state is
 * checked on the widgets before the dialog is shown. Results are read back as whole file text
 * where key order matters, or key by key. Message boxes are checked through the list of texts they
 * recorded, which the fixture drains between tests.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgDateTimeFormat.h"
#include "shell/ui/CDlgFaxNumberChars.h"
#include "shell/ui/HelpTopic.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"

namespace {

using form::Child;

class SettingsDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The app object is shared by the whole process, so each test points it at this file
        // again; one test below moves it to an unwritable path.
        theApp.m_szIniFile = TestTempRoot() + "/dialogs.ini";
        // A file left by the previous test would supply stored keys. When there is none, remove
        // just fails and the result is ignored.
        std::remove(theApp.m_szIniFile.c_str());
        MessageBox::TakeShownTexts();
    }
};

TEST_F(SettingsDialogsTest, FaxNumberCharsShowsKeysAndWritesInOrder)
{
    // Seeded before the dialog is built: the box states are checked without show(), so they must
    // come from construction.
    WriteIniInt("Fax Number Format", "Hashmark", 1);
    CDlgFaxNumberChars dlg;
    EXPECT_EQ(dlg.windowTitle(), "Fax Number Character Settings Dialog");
    EXPECT_TRUE(Child<QCheckBox>(dlg, "hashmarkCheckBox")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dlg, "commaCheckBox")->isChecked());
    // In Qt label text "&m" marks m as the shortcut letter and "&&" is one literal ampersand, so
    // the user sees "Amhersand (&)".
    EXPECT_EQ(Child<QCheckBox>(dlg, "ampersandCheckBox")->text(), "A&mhersand (&&)");

    dlg.show();
    ClickIndicator(Child<QCheckBox>(dlg, "commaCheckBox"));
    ClickIndicator(Child<QCheckBox>(dlg, "exclamationCheckBox"));
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // OK writes all five keys, unchecked boxes as 0. Hashmark keeps its seeded 1, while Comma and
    // Exclamation come from the two clicks.
    EXPECT_EQ(FileText(theApp.m_szIniFile),
              "[Fax Number Format]\nHashmark=1\nComma=1\nAsterisk=0\nExclamation=1\nAmhersamp=0\n");
}

// The settings file cannot be written: each dialog says why and stays open for another try.
TEST_F(SettingsDialogsTest, AFailedWriteIsSaidAndKeepsTheDialogOpen)
{
    // The missing folder makes the open fail with ENOENT, whose system text is the end of the
    // expected message.
    theApp.m_szIniFile = TestTempRoot() + "/no-such-folder/dialogs.ini";
    const QString said = QString::fromStdString(
        "The settings could not be saved (" + theApp.m_szIniFile + ": No such file or directory).");
    CDlgFaxNumberChars numbers;
    CDlgDateTimeFormat dates;
    // The element type is spelled out because pointers to two different dialog classes would not
    // deduce to one list type.
    for (QDialog* dlg : std::initializer_list<QDialog*> { &numbers, &dates }) {
        SCOPED_TRACE(dlg->windowTitle().toStdString());
        dlg->show();
        QTest::mouseClick(Child<QPushButton>(*dlg, "okButton"), Qt::LeftButton);
        // Exactly one text is expected per pass, so the second dialog also proves that the first
        // left nothing behind.
        EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { said });
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_NE(dlg->result(), QDialog::Accepted);
    }
}

TEST_F(SettingsDialogsTest, FaxNumberCharsResetWritesNothingAndCancelKeepsFile)
{
    WriteIniInt("Fax Number Format", "Comma", 1);
    // Taken after seeding, so that both later comparisons cover the whole file and not just the
    // Comma key.
    const std::string before = FileText(theApp.m_szIniFile);
    CDlgFaxNumberChars dlg;
    dlg.show();
    QTest::mouseClick(Child<QPushButton>(dlg, "resetDefaultsButton"), Qt::LeftButton);
    EXPECT_FALSE(Child<QCheckBox>(dlg, "commaCheckBox")->isChecked());
    EXPECT_TRUE(dlg.isVisible());
    // Reset has cleared the box on screen only; the stored Comma=1 must survive until OK is
    // pressed.
    EXPECT_EQ(FileText(theApp.m_szIniFile), before);
    QTest::mouseClick(Child<QPushButton>(dlg, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(FileText(theApp.m_szIniFile), before);
}

TEST_F(SettingsDialogsTest, DateTimeFormatSelectsStoredAndWritesDateThenTime)
{
    // Only Time is stored, so the date group has to fall back to its default while the time group
    // follows the file.
    WriteIniInt("Date_Format", "Time", 2);
    CDlgDateTimeFormat dlg;
    EXPECT_EQ(dlg.windowTitle(), "Date & Time Format Setup");
    EXPECT_TRUE(Child<QRadioButton>(dlg, "englishDateRadioButton")->isChecked()); // default 1
    EXPECT_TRUE(Child<QRadioButton>(dlg, "europeanTimeRadioButton")->isChecked());
    dlg.show();
    ClickIndicator(Child<QRadioButton>(dlg, "europeanDateRadioButton"));
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    // Time stands first because its line was already in the file and is updated in place; Date is
    // new to the section and lands after it.
    EXPECT_EQ(FileText(theApp.m_szIniFile), "[Date_Format]\nTime=2\nDate=3\n");
    EXPECT_EQ(ReadIniInt("Date_Format", "Date", 1), 3);
}

TEST_F(SettingsDialogsTest, DateTimeFormatOutOfRangeSelectsNothingAndWritesZero)
{
    // Neither 5 nor 9 belongs to a button, so both groups must start with nothing selected.
    WriteIniInt("Date_Format", "Date", 5);
    WriteIniInt("Date_Format", "Time", 9);
    CDlgDateTimeFormat dlg;
    for (const char* name : {"englishDateRadioButton", "americanDateRadioButton", "europeanDateRadioButton",
                             "militaryTimeRadioButton", "europeanTimeRadioButton"})
        EXPECT_FALSE(Child<QRadioButton>(dlg, name)->isChecked()) << name;
    dlg.show();
    QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    // The fallback is 1, so a result of 0 proves that OK stored a zero and did not just leave the
    // key out.
    EXPECT_EQ(ReadIniInt("Date_Format", "Date", 1), 0);
    EXPECT_EQ(ReadIniInt("Date_Format", "Time", 1), 0);
}

TEST_F(SettingsDialogsTest, HelpIconsOpenTheirTopicsOrSayTheHelpIsMissing)
{
    const std::string program = TestTempRoot() + "/program";
    g_szProgramFolder = program;
    QUrl opened;
    // Captures the address instead of starting a browser; returning true reports that the topic
    // was opened.
    SetHelpOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    CDlgDateTimeFormat dlg;
    dlg.show();
    QTest::mouseClick(Child<QToolButton>(dlg, "helpButton"), Qt::LeftButton);
    // The program folder has no help files yet, so the opener must not be reached and a message
    // box has to appear instead.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList{"Cannot find the help file (Sendwell.chm)."});

    // Creates the index and the fax topic page, so the same kind of click now finds its file.
    // ASSERT is used because the rest means nothing without them.
    ASSERT_EQ(std::system(("mkdir -p " + program + "/help && touch " + program + "/help/index.html " + program +
                           "/help/Fax_Number_Settings.htm").c_str()),
              0);
    CDlgFaxNumberChars faxDlg;
    faxDlg.show();
    QTest::mouseClick(Child<QToolButton>(faxDlg, "helpButton"), Qt::LeftButton);
    EXPECT_EQ(opened.toLocalFile().toStdString(), program + "/help/Fax_Number_Settings.htm");
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

} // namespace
