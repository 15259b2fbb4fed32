/*
 * Drives the fax settings sheet in both directions, from stored ini values to widgets and from
 * typed values back to the ini file. Accepting checks the input first and writes only if it
 * passes; otherwise a message is shown and the sheet stays open. Changing tabs checks the page
 * being left in the same way. The mailbox settings are tried against a Dovecot server started by
 * the test, so the account typed in must match the one the server was given. Secrets are read back
 * through the protected reader and also searched for in clear on disk.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "broadcast/ProtectedSettings.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgFaxConfig.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"

namespace {

using form::Child;
using form::Type;

// The tests share one ini path, so each must start by deleting the file; otherwise values written
// by one would show up as stored settings in the next.
class FaxConfigTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_szIniFile = TestTempRoot() + "/faxconfig.ini";
        // The path has to be set first. Removing a file that does not exist merely returns an
        // error, which is ignored.
        std::remove(theApp.m_szIniFile.c_str());
        // Drops messages left by earlier tests, since the checks compare the complete list.
        MessageBox::TakeShownTexts();
    }
};

TEST_F(FaxConfigTest, ThreePagesShowTheStoredValues)
{
    // Radio names and stored numbers do not differ by a fixed amount: 15 selects baudRadio513
    // here, while baudRadio503 is written as 4 in the next test.
    WriteIniInt("Fax", "MaxBaud", 15);
    // A 5 shows as unchecked; the next test writes 2 for a checked box.
    WriteIniInt("Fax", "Enable ECM Send", 5);
    WriteIniInt("Long Distance Numbers", "Count", 2);
    WriteIniString("Long Distance Numbers", "AreaCode0", "603");
    // Count says two but the second code is empty. Empty entries are skipped, so the combo box
    // ends up with one item.
    WriteIniString("Long Distance Numbers", "AreaCode1", "");
    CDlgFaxConfig sheet(nullptr, nullptr);
    EXPECT_EQ(sheet.windowTitle(), "Fax Configuration");
    ASSERT_EQ(sheet.Tabs()->count(), 3);
    EXPECT_EQ(sheet.Tabs()->tabText(0), "Broadcast Config");
    EXPECT_EQ(sheet.Tabs()->tabText(1), "Dialing");
    EXPECT_EQ(sheet.Tabs()->tabText(2), "Long Distance");
    QWidget* general = sheet.Page(0);
    EXPECT_TRUE(Child<QRadioButton>(general, "baudRadio513")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(general, "ecmCheckBox")->isChecked());
    // No e-mail key was written, so e-mail is off and its fields are disabled.
    EXPECT_FALSE(Child<QLineEdit>(general, "userEdit")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(general, "passwordEdit")->echoMode(), QLineEdit::Password);
    // Neither the retries nor the number length further down is in the ini file, so 3 and 10 are
    // the defaults.
    EXPECT_EQ(Child<QLineEdit>(general, "retriesEdit")->text(), "3");
    EXPECT_EQ(Child<QComboBox>(sheet.Page(2), "areaCodeCombo")->count(), 1);
    EXPECT_EQ(Child<QLineEdit>(sheet.Page(2), "numberLengthEdit")->text(), "10");
}

TEST_F(FaxConfigTest, OkWritesTheKeysAndKeepsSecretsSealed)
{
    // Accepting the sheet logs in with the typed account, so the name and password here must equal
    // those typed below.
    DovecotServer server("fax", "Mailbox-Secret-1");
    ASSERT_TRUE(server.Running()) << server.Log();
    CDlgFaxConfig sheet(nullptr, nullptr);
    sheet.show();
    QWidget* general = sheet.Page(0);
    Child<QRadioButton>(general, "baudRadio503")->setChecked(true);
    Type(general, "idEdit", "Acme 555-0100");
    Child<QCheckBox>(general, "emailCheckBox")->setChecked(true);
    Type(general, "userEdit", "fax");
    Type(general, "passwordEdit", "Mailbox-Secret-1");
    Type(general, "serverEdit", QString::fromStdString(server.Address()));
    Type(general, "intervalEdit", "7");
    Child<QCheckBox>(general, "noDialtoneTestCheckBox")->setChecked(true);
    QWidget* dialing = sheet.Page(1);
    Type(dialing, "cardEdit", "4321-8765");
    Type(dialing, "pinEdit", "97531");
    // click() emits the clicked signal as a user's click does, which setChecked() would not.
    Child<QRadioButton>(dialing, "menuYesRadio")->click();
    Type(dialing, "alwaysDialEdit", "2");
    QWidget* longDistance = sheet.Page(2);
    // 603 is entered twice, through Return and then through the button, yet only 603 and 212 are
    // stored: a duplicate is not kept. The steps that follow also rely on Return leaving the sheet
    // open.
    Child<QComboBox>(longDistance, "areaCodeCombo")->setEditText("603");
    QTest::keyClick(Child<QComboBox>(longDistance, "areaCodeCombo")->lineEdit(), Qt::Key_Return);
    Child<QComboBox>(longDistance, "areaCodeCombo")->setEditText("603");
    QTest::mouseClick(Child<QPushButton>(longDistance, "addButton"), Qt::LeftButton);
    Child<QComboBox>(longDistance, "areaCodeCombo")->setEditText("212");
    QTest::mouseClick(Child<QPushButton>(longDistance, "addButton"), Qt::LeftButton);
    sheet.accept();
    // On failure the collected messages are printed, which tells which check refused the input.
    EXPECT_EQ(sheet.result(), QDialog::Accepted) << MessageBox::TakeShownTexts().join("|").toStdString();

    EXPECT_EQ(ReadIniInt("Fax", "MaxBaud", 0), 4);
    EXPECT_EQ(ReadIniInt("Fax", "Enable ECM Send", 0), 2); // ECM stays checked
    EXPECT_EQ(ReadIniString("Fax", "Identification String", ""), "Acme 555-0100");
    EXPECT_EQ(ReadIniInt("Broadcast", "Enable Email Broadcast", 0), 1);
    EXPECT_EQ(ReadIniString("Broadcast", "Username", ""), "fax");
    EXPECT_EQ(ReadIniString("Broadcast", "Mailserver", ""), server.Address());
    EXPECT_EQ(ReadIniInt("Broadcast", "Check Interval", 0), 7);
    // This field was not touched, so accepting writes the default as well.
    EXPECT_EQ(ReadIniString("Broadcast", "Number of retries", ""), "3");
    // Stored the other way round: ticking the box that turns the test off writes 0. The modem test
    // was left alone and stays 1.
    EXPECT_EQ(ReadIniString("Methods_Settings", "Check_Dialtone", ""), "0");
    EXPECT_EQ(ReadIniString("Methods_Settings", "Test_Modem", ""), "1");
    EXPECT_EQ(ReadIniString("Fax", "Dialing_menu", ""), "1");
    EXPECT_EQ(ReadIniString("Fax", "Dialing_in_menu", ""), "2");
    EXPECT_EQ(ReadIniString("Fax", "Dialing_Inicialized", ""), "1");
    EXPECT_EQ(ReadIniString("Long Distance Numbers", "Count", ""), "2");
    // Codes are numbered from 0 in the order they were added.
    EXPECT_EQ(ReadIniString("Long Distance Numbers", "AreaCode0", ""), "603");
    EXPECT_EQ(ReadIniString("Long Distance Numbers", "AreaCode1", ""), "212");
    EXPECT_EQ(ReadIniString("Long Distance Numbers", "Inicialized", ""), "1");
    // The protected reader must return the typed text, while the search below must not find that
    // text in any file. Together they show that the value is both recoverable and not stored in
    // clear.
    EXPECT_EQ(ReadProtectedIniString("Broadcast", "Password", 255), "Mailbox-Secret-1");
    EXPECT_EQ(ReadProtectedIniString("Fax", "Dialing_pin_number", 50), "97531");
    // No secret in clear anywhere in the data folder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(TestTempRoot()))
        if (e.is_regular_file() && e.file_size() < (8u << 20)) {
            // Covers files under the whole temporary root, not just the ini file, but leaves out
            // those of 8 MiB or more. The card number is checked only here.
            const std::string bytes = FileText(e.path());
            for (const char* secret : { "Mailbox-Secret-1", "97531", "4321-8765" })
                EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << e.path();
        }
}

TEST_F(FaxConfigTest, RefusalsKeepTheSheetOpen)
{
    DovecotServer server("fax", "right");
    ASSERT_TRUE(server.Running()) << server.Log();
    CDlgFaxConfig sheet(nullptr, nullptr);
    sheet.show();
    QWidget* general = sheet.Page(0);
    Child<QCheckBox>(general, "emailCheckBox")->setChecked(true);
    // Nothing has been typed yet although e-mail is on. A single message is expected, so checking
    // stops at the first field that fails.
    sheet.accept();
    EXPECT_THAT(MessageBox::TakeShownTexts(), testing::ElementsAre("You must fill this member!"));
    Type(general, "userEdit", "fax");
    Type(general, "passwordEdit", "wrong");
    Type(general, "serverEdit", QString::fromStdString(server.Address()));
    // The password is wrong as well, but only the digits message appears: the format is checked
    // before a login is tried.
    Type(general, "intervalEdit", "5x");
    sheet.accept();
    EXPECT_THAT(MessageBox::TakeShownTexts(), testing::ElementsAre("Only digits allowed!"));
    Type(general, "intervalEdit", "5");
    sheet.accept();
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre("Error logging into the POP3 server.\nPlease check the User Name, Password and Mail "
                             "Server information."));
    EXPECT_TRUE(sheet.isVisible());
    // Leaving the page is refused the same way.
    sheet.Tabs()->setCurrentIndex(1);
    // The wrong password is still there, so the switch is undone and the first page stays current.
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
    // Discards the message from the refused switch, so it does not appear in the next comparison.
    MessageBox::TakeShownTexts();
    Type(general, "passwordEdit", "right");
    sheet.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
    QWidget* dialing = sheet.Page(1);
    Type(dialing, "pinEdit", "12a");
    sheet.Tabs()->setCurrentIndex(2);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre("Please enter only numbers, and '*', ',', '#' characters to the PIN edit box."));
    Type(dialing, "pinEdit", "12");
    sheet.Tabs()->setCurrentIndex(2);
    QWidget* longDistance = sheet.Page(2);
    Child<QComboBox>(longDistance, "areaCodeCombo")->setEditText("6a3");
    QTest::mouseClick(Child<QPushButton>(longDistance, "addButton"), Qt::LeftButton);
    // The bad area code has already produced its message when the button was clicked. 17 is just
    // above the limit of 16 and adds a second one on accept, so both are compared together, in
    // that order.
    Type(longDistance, "numberLengthEdit", "17");
    sheet.accept();
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre("Invalid characters in the local area code edit box.",
            "The edit box must contain positive integer value between 0 and 16."));
    Type(longDistance, "numberLengthEdit", "");
    Child<QLineEdit>(longDistance, "numberLengthEdit")->clear();
    sheet.accept();
    // An empty length gets its own message instead of the one about the range.
    EXPECT_THAT(MessageBox::TakeShownTexts(), testing::ElementsAre("The edit box is empty."));
    EXPECT_TRUE(sheet.isVisible());
    sheet.reject();
    // The user name was typed and passed its check, but neither the refused accepts nor the reject
    // stored it.
    EXPECT_EQ(ReadIniString("Broadcast", "Username", ""), "");
}

// The stored flag starts at 1, so a sheet that leaves it alone can be told from one that writes 0.
TEST_F(FaxConfigTest, DialingRestoreDefaultsThenOkWritesNotInitialized)
{
    WriteIniString("Fax", "Dialing_Inicialized", "1");
    {
        // The inner scope destroys this sheet before the second one is built from the ini file.
        CDlgFaxConfig sheet(nullptr, nullptr);
        sheet.accept();
    }
    EXPECT_EQ(ReadIniString("Fax", "Dialing_Inicialized", ""), "1"); // only opened and closed
    CDlgFaxConfig sheet(nullptr, nullptr);
    sheet.show();
    QTest::mouseClick(Child<QPushButton>(sheet.Page(1), "restoreButton"), Qt::LeftButton);
    sheet.accept();
    // Restoring the defaults is what turns the flag to 0, and only once the sheet is accepted.
    EXPECT_EQ(ReadIniString("Fax", "Dialing_Inicialized", ""), "0");
    EXPECT_EQ(ReadIniString("Fax", "Dialing_menu", ""), "0");
}

} // namespace
