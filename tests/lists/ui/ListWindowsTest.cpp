// The list windows driven from the running main window, with the tables read back by an
// outside dBASE reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "lists/ListFiles.h"
#include "lists/ui/CDlgFilterList.h"
#include "lists/ui/CDlgManageFaxLists.h"
#include "lists/ui/CDlgNewFaxList.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/WidgetTest.h"

namespace {

// Each test starts the program afresh and works on the main window it gets back. Message boxes run
// in test mode, where their texts are collected, so a test reads what the user would have been
// told without a box stopping it. The two helpers write rows through the database library and
// close their handles again, so that the windows under test find the data in the files.
class ListWindowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = StartProgram();
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_frame
        // without checking it again.
        ASSERT_NE(m_frame, nullptr);
        MessageBox::SetTestMode(true);
        // Taking the texts also clears them. Anything shown before this point is dropped here,
        // because the tests compare the whole list of texts.
        MessageBox::TakeShownTexts();
    }
    // Takes the list's name without an extension; for "Customers" the table on disk is
    // Customers.PHB. The ASSERTs leave only this helper, so the calling test runs on after a
    // failure here.
    void AddContacts(const std::string& list, const std::vector<std::pair<std::string, std::string>>& contacts)
    {
        int error = 0;
        DBHANDLE book = CL_OpenPhoneBook((theApp.m_szDatabaseFolder + list).c_str(), &error);
        ASSERT_NE(book, nullptr);
        for (const auto& [name, fax] : contacts) {
            ContactRecord record = MakeContact(name, fax);
            CL_AddItem(book, &record, &error, 0);
            ASSERT_EQ(error, 0);
        }
        ASSERT_EQ(CL_ClosePhoneBook(book), 0);
    }
    // The number is stored just as it is passed in.
    void AddToMasterRemoveList(const std::string& fax)
    {
        int error = 0;
        DBHANDLE table
            = Remove_DatabaseOpen((theApp.m_szDatabaseFolder + kMasterRemoveListFile).c_str(), &error, "RMV_PHONE");
        ASSERT_NE(table, nullptr);
        RemoveContactRecord record = MakeRemoved("opted out", fax);
        Remove_AddItem(table, &record, &error);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(Database_Close(table, kKindRemoveList), 0);
    }
    CMainFrame* m_frame = nullptr;
};

// Gives the first row whose first column equals the name, or null if there is none.
QTreeWidgetItem* RowNamed(QTreeWidget* view, const QString& name)
{
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (view->topLevelItem(i)->text(0) == name)
            return view->topLevelItem(i);
    return nullptr;
}

TEST_F(ListWindowsTest, ManageFaxListsCreatesAListAndFiltersIt)
{
    // The steps below run only if the window opens, and a failed ASSERT leaves only the lambda.
    // The flag is set as the last step before closing, so it proves that the whole script ran.
    bool driven = false;
    // The handler has to be in place before RunCommand opens the window further down.
    WhenModal<CDlgManageFaxLists>(m_frame, [&](CDlgManageFaxLists* manage) {
        auto* view = manage->findChild<QTreeWidget*>("listView");
        ASSERT_EQ(view->topLevelItemCount(), 0);
        // Without a list every button that needs one says so.
        QTest::mouseClick(manage->findChild<QPushButton*>("filterButton"), Qt::LeftButton);
        EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Please select a list." });

        WhenModal<CDlgNewFaxList>(manage, [](CDlgNewFaxList* create) {
            EXPECT_TRUE(create->findChild<QLineEdit*>("nameEdit")->text().startsWith("New List "));
            create->findChild<QLineEdit*>("nameEdit")->setText("Customers");
            create->findChild<QLineEdit*>("commentEdit")->setText("spring mailing");
            EXPECT_EQ(create->findChild<QComboBox*>("removeListCombo")->currentText(), "MASTERREMOVELIST");
            QTest::mouseClick(create->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        // By the time the click returns the inner window has been handled and closed, so the new
        // row can be read at once.
        QTest::mouseClick(manage->findChild<QPushButton*>("createButton"), Qt::LeftButton);
        QTreeWidgetItem* row = view->topLevelItem(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(0), "Customers");
        EXPECT_EQ(row->text(1), "0");
        EXPECT_EQ(row->text(2), "spring mailing");
        EXPECT_EQ(row->text(3), "MASTERREMOVELIST");

        // Bob's number carries brackets and a space while the remove list holds plain digits. The
        // filter must match "(555) 0102" with "5550102", which leaves 3 - 1 = 2 contacts.
        AddContacts("Customers", { { "Ann", "555-0101" }, { "Bob", "(555) 0102" }, { "Cy", "555-0103" } });
        AddToMasterRemoveList("5550102");
        // Without a current row the filter button would only ask for a list, as it did above.
        view->setCurrentItem(row);
        WhenModal<CDlgFilterList>(manage, [](CDlgFilterList* filter) {
            EXPECT_EQ(filter->findChild<QLineEdit*>("faxListEdit")->text(), "Customers");
            EXPECT_EQ(filter->findChild<QComboBox*>("removeListCombo")->currentText(), "MASTERREMOVELIST");
            QTest::mouseClick(filter->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        QTest::mouseClick(manage->findChild<QPushButton*>("filterButton"), Qt::LeftButton);
        // The row is looked up again by name, so the check does not rely on the old item pointer
        // surviving the filter run.
        EXPECT_EQ(RowNamed(view, "Customers")->text(1), "2");
        EXPECT_TRUE(manage->findChild<QProgressBar*>("progressBar")->isHidden());
        EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
        driven = true;
        QTest::mouseClick(manage->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    m_frame->RunCommand(cmd::ManageFaxLists);
    ASSERT_TRUE(driven);

    // The window closed its tables; an outside reader sees the filtered list and its count.
    auto contacts = ReadWithDbfread(theApp.m_szDatabaseFolder + "Customers.PHB");
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0]["NAME"], "Ann");
    EXPECT_EQ(contacts[1]["NAME"], "Cy");
    auto catalogue = DumpWithDbfdump(theApp.m_szDatabaseFolder + kFaxListsFile);
    ASSERT_EQ(catalogue.size(), 1u);
    EXPECT_EQ(catalogue[0]["LISTNAME"], "Customers");
    EXPECT_EQ(catalogue[0]["NUMREC"], "2");
    EXPECT_EQ(catalogue[0]["COMMENT"], "spring mailing");
}

TEST_F(ListWindowsTest, ListCommandsWaitForARunningImportAndCombineNeedsTwoLists)
{
    ModalRefuser refuser;
    theApp.m_bImportRunning = true;
    for (int id : { cmd::ManageFaxLists, cmd::ManageRemoveLists, cmd::CombineLists, cmd::SubtractLists }) {
        // The commands stay enabled during an import; choosing one simply opens nothing and shows
        // no message.
        EXPECT_TRUE(m_frame->Action(id)->isEnabled()) << id;
        m_frame->RunCommand(id);
    }
    // The flag is cleared before the wait, so a command that had been put off instead of dropped
    // would open its window now and be noticed.
    theApp.m_bImportRunning = false;
    QTest::qWait(60);
    EXPECT_TRUE(refuser.Opened().isEmpty()) << refuser.Opened().join(", ").toStdString();
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());

    // The count comes from the file because the expected message quotes it; with no lists it reads
    // "The Number of Fax Lists: 0."
    const auto lists = DumpWithDbfdump(theApp.m_szDatabaseFolder + kFaxListsFile).size();
    ASSERT_LT(lists, 2u);
    m_frame->RunCommand(cmd::CombineLists);
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { QString("The Number of Fax Lists: %1.\nThere should be at least 2 lists in the Fax Lists "
                              "database.")
                          .arg(lists) });
    // This window does open, which shows that the refuser notices windows and that the empty
    // results above mean something. It is also the only title recorded, so Combine opened none.
    m_frame->RunCommand(cmd::ManageRemoveLists);
    EXPECT_EQ(refuser.Opened(), QStringList { "Manage Remove Lists" });
}

} // namespace
