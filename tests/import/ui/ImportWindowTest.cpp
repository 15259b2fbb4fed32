// An import from the running program's menu: the delimiter, the target list, the position
// wizard, the progress window and the statistics, into a real list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "broadcast/ui/CDlgImportLogFile.h"
#include "import/ui/CDlgImportToList.h"
#include "import/ui/CPosWizard.h"
#include "lists/ui/CDlgRemoveListDelimiter.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"

namespace {

// Reads the list back from the database folder, one "number|name" text per contact, so that one
// comparison covers the count, the order and both fields.
std::vector<std::string> Contacts(const std::string& list)
{
    std::vector<std::string> out;
    for (const ContactRecord& record : PhoneBookContacts(theApp.m_szDatabaseFolder + list))
        out.push_back(std::string(record.faxNumber) + "|" + record.name);
    return out;
}

// Picks the entry of a column on the shown wizard page and presses Add.
void AddColumn(QWidget* page, int column)
{
    // The row index doubles as the column number: for "Joe,Doe,555-0001" row 1 adds Joe and row 3
    // the number, so row 0 is not the file's first field. A failed ASSERT here leaves this helper
    // but not the test that called it.
    auto* list = page->findChild<QListWidget*>("recordListWidget");
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(column);
    QTest::mouseClick(page->findChild<QPushButton*>("addButton"), Qt::LeftButton);
}

TEST(ImportWindow, ImportsAFileThroughTheWizardIntoANewList)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    const std::string file = TestTempRoot() + "/people.txt";
    // The three rows cover a plain number, one whose space is dropped ("555 0002" is stored as
    // "5550002") and one without digits, which must not reach the list. The stream is a temporary,
    // so the file is written out and closed at the end of this statement.
    std::ofstream(file, std::ios::binary) << "Joe,Doe,555-0001\r\nAnn,Lee,555 0002\r\nBad,Row,none\r\n";
    FileDialog::TakeRequests();
    MessageBox::TakeShownTexts();
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(file), 4 });

    QObject context;
    bool wizardSeen = false;
    // The handlers have to be armed before RunCommand, which returns only when the import is over.
    // They nest in the order the dialogs come up, and each one arms the next after pressing its
    // own button.
    WhenModal<CDlgRemoveListDelimiter>(&context, [&](CDlgRemoveListDelimiter* delimiter) {
        QTest::mouseClick(delimiter->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        WhenModal<CDlgImportToList>(&context, [&](CDlgImportToList* target) {
            EXPECT_EQ(target->windowTitle(), QStringLiteral("Import to a Fax List"));
            auto* combo = target->findChild<QComboBox*>("listComboBox");
            combo->setEditText(QStringLiteral("Imported"));
            QTest::mouseClick(target->findChild<QPushButton*>("continueButton"), Qt::LeftButton);
            WhenModal<CPosWizard>(&context, [&](CPosWizard* wizard) {
                wizardSeen = true;
                auto* pages = wizard->findChild<QStackedWidget*>("pagesStackedWidget");
                AddColumn(pages->currentWidget(), 3); // the fax number from column 3
                QTest::mouseClick(wizard->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
                QWidget* namePage = pages->currentWidget();
                AddColumn(namePage, 1);
                // The typed space goes between the two columns picked for the name, so columns 1
                // and 2 give "Joe" + " " + "Doe" = "Joe Doe".
                QTest::keyClicks(namePage->findChild<QLineEdit*>("merge2LineEdit"), " ");
                AddColumn(namePage, 2);
                QTest::mouseClick(wizard->findChild<QPushButton*>("finishButton"), Qt::LeftButton);
            });
        });
    });
    frame->RunCommand(cmd::ImportFaxList);

    // The checks inside the handlers count for nothing if a dialog never opens. This flag shows
    // that the chain got as far as the wizard.
    EXPECT_TRUE(wizardSeen);
    EXPECT_FALSE(theApp.m_bImportRunning);
    ASSERT_EQ(FileDialog::TakeRequests().size(), 1);
    EXPECT_EQ(Contacts("Imported"), (std::vector<std::string> { "555-0001|Joe Doe", "5550002|Ann Lee" }));
    QStringList boxes = MessageBox::TakeShownTexts();
    ASSERT_FALSE(boxes.isEmpty());
    // The statistics are the last box shown, whatever boxes came before them. Only the start and
    // the invalid number line are compared, so the other counts may change freely.
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("Empty records: 1\nMissing fields: 0\n")))
        << boxes.last().toStdString();
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("Invalid fax numbers: 1"))) << boxes.last().toStdString();
}

} // namespace

namespace {

// Runs the same command twice: an empty log ends with a message, a log with one row goes on
// through two dialogs into a remove list.
TEST(ImportWindow, AddsABroadcastLogToARemoveList)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    const std::string folder = TestTempRoot() + "/logs";
    std::filesystem::create_directories(folder);
    const std::string empty = folder + "/empty.log";
    // Opening the stream and dropping it at once leaves a file of zero bytes.
    std::ofstream(empty, std::ios::binary);
    MessageBox::TakeShownTexts();
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(empty), 1 });
    frame->RunCommand(cmd::AddLogToList);
    // No dialog handler is armed for this first run, so the command has to end by itself with just
    // this one box.
    QStringList boxes = MessageBox::TakeShownTexts();
    ASSERT_EQ(boxes.size(), 1);
    // Only the beginning is compared, since the date that follows differs from run to run.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The selected log file is empty.\nDate: ")))
        << boxes[0].toStdString();

    const std::string log = folder + "/broadcast.log";
    std::ofstream(log, std::ios::binary) << "\"Joe\",\"Acme\",\"5551234\",\"Sent\"\r\n";
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(log), 1 });
    QObject context;
    WhenModal<CDlgImportLogFile>(&context, [&](CDlgImportLogFile* dialog) {
        // This choice decides which kind of list the next dialog offers, which its title confirms
        // below.
        ClickIndicator(dialog->findChild<QRadioButton*>("removeListsRadioButton"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        WhenModal<CDlgImportToList>(&context, [&](CDlgImportToList* target) {
            EXPECT_EQ(target->windowTitle(), QStringLiteral("Import to a Remove List"));
            target->findChild<QComboBox*>("listComboBox")->setEditText(QStringLiteral("Opt outs"));
            QTest::mouseClick(target->findChild<QPushButton*>("continueButton"), Qt::LeftButton);
        });
    });
    frame->RunCommand(cmd::AddLogToList);

    int error = 0;
    // The name typed into the dialog has become the name of the .DBF file. Its first record takes
    // the name from the log's first field and the number from the third.
    DBHANDLE table = Remove_DatabaseOpen((theApp.m_szDatabaseFolder + "Opt outs.DBF").c_str(), &error, "RMV_PHONE");
    ASSERT_NE(table, nullptr);
    RemoveContactRecord record {};
    EXPECT_EQ(Remove_GetItem(table, 1, &record), 0);
    Database_Close(table, kKindRemoveList);
    EXPECT_STREQ(record.faxNumber, "5551234");
    EXPECT_STREQ(record.name, "Joe");
}

} // namespace
