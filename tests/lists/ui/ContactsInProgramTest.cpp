// The contacts window and the export in the running program: a list's window opened from
// Manage Fax Lists, a contact added through its dialog and found again with Search; Export
// Fax List from the main window's command.
#include <gmock/gmock.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "lists/ListExport.h"
#include "lists/ui/CDlgAddContact.h"
#include "lists/ui/CDlgExportList.h"
#include "lists/ui/CDlgListContacts.h"
#include "lists/ui/CDlgManageFaxLists.h"
#include "lists/ui/CDlgSearchContact.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "tests/lists/ListFixture.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"

namespace {

using form::Child;
using form::Click;
using form::Type;

// The fixture starts the program's main frame, and the tests drive its modal windows through
// handlers. A handler is handed to WhenModal before the click or command that opens its window,
// because the code after that click relies on the window having closed again. Handlers report back
// through locals captured by reference, and the stored tables are then read through ListFixture.
class ContactsInProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = StartProgram();
        ASSERT_NE(m_frame, nullptr);
        // Texts and file requests still recorded at this point are dropped, so the checks at the
        // end of a test count only what that test caused.
        MessageBox::TakeShownTexts();
        FileDialog::TakeRequests();
    }
    CMainFrame* m_frame = nullptr;
};

TEST_F(ContactsInProgramTest, AContactAddedThroughTheDialogIsFoundWithSearch)
{
    {
        // The inner block ends this fixture's life before the windows open the same folder. A
        // second one is made at the end for reading back.
        ListFixture lists(ListFixture::AtFolder { theApp.m_szDatabaseFolder });
        lists.AddFaxList("Clients", { MakeContact("Ann Smith", "555-0001"), MakeContact("Bob Jones", "444-0002") });
    }

    // A failed ASSERT inside a handler leaves only the handler, not the test. These flags are set
    // near the end of each handler, so the final checks also catch one that never ran or stopped
    // early.
    bool searched = false;
    bool managed = false;
    auto inContactsWindow = [&](CDlgFaxListContacts* window) {
        EXPECT_EQ(window->windowTitle().toStdString(), "[" + theApp.m_szDatabaseFolder + "Clients.PHB]");
        auto* view = Child<QTableView>(window, "contactsTableView");
        EXPECT_EQ(view->model()->rowCount(), 2);
        WhenModal<CDlgAddContact>(window, [](CDlgAddContact* add) {
            Type(add, "titleLineEdit", "Dr.");
            Type(add, "nameLineEdit", "Cleo Fax");
            Type(add, "companyLineEdit", "Initech");
            Type(add, "faxNumberLineEdit", "(555) 010-7777");
            Type(add, "zipCodeLineEdit", "90210");
            Click(add, "okButton");
        });
        Click(window, "addButton");
        ASSERT_EQ(view->model()->rowCount(), 3);
        // The added contact appears at row 0 here, although it is stored behind the two older
        // ones. Column 2 holds the name.
        EXPECT_EQ(view->model()->index(0, 2).data().toString(), "Cleo Fax");

        // Sorted away from the top, the new contact is still found by its company.
        QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
            QPoint(view->horizontalHeader()->sectionViewportPosition(2) + 20, 5));
        // "ini$" finds "Initech" although the case differs and the company holds no dollar sign,
        // so the entry is not compared as plain text.
        WhenModal<CDlgSearchContact>(window, [](CDlgSearchContact* search) {
            Child<QRadioButton>(search, "companyNameRadioButton")->setChecked(true);
            Type(search, "findLineEdit", "ini$");
            Click(search, "searchButton");
        });
        Click(window, "searchButton");
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0].siblingAtColumn(2).data().toString(), "Cleo Fax");
        // The current row has to move with the selection, not just the highlight.
        EXPECT_EQ(view->currentIndex().row(), selected[0].row());
        searched = true;
        Click(window, "closeButton");
    };
    WhenModal<CDlgManageFaxLists>(m_frame, [&](CDlgManageFaxLists* manage) {
        auto* view = Child<QTreeWidget>(manage, "listView");
        QTreeWidgetItem* clients = nullptr;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            if (view->topLevelItem(i)->text(0) == "Clients")
                clients = view->topLevelItem(i);
        ASSERT_NE(clients, nullptr);
        view->setCurrentItem(clients);
        // Registered only now because the contacts window opens from this one. The click below
        // comes back after that window has closed, so the row's count can be checked straight
        // away.
        WhenModal<CDlgFaxListContacts>(manage, inContactsWindow);
        Click(manage, "openButton");
        // The window's count reaches the list's row in the management window.
        EXPECT_EQ(clients->text(1), "3");
        managed = true;
        Click(manage, "okButton");
    });
    m_frame->RunCommand(cmd::ManageFaxLists);
    EXPECT_TRUE(managed);
    EXPECT_TRUE(searched);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    ListFixture lists(ListFixture::AtFolder { theApp.m_szDatabaseFolder });
    // This is the count kept in the table of lists; the contacts themselves are counted separately
    // below.
    EXPECT_EQ(lists.CachedCount("Clients", true), 3);
    std::vector<ContactRecord> stored = lists.Contacts("Clients");
    ASSERT_EQ(stored.size(), 3u);
    // Stored order is the order of adding, so the new contact is the third, at index 2. Turning
    // the field into a std::string compares its text.
    EXPECT_EQ(std::string(stored[2].name), "Cleo Fax");
    EXPECT_EQ(std::string(stored[2].zipCode), "90210");
}

TEST_F(ContactsInProgramTest, ExportFaxListWritesTheChosenListFromTheMainWindow)
{
    ListFixture lists(ListFixture::AtFolder { theApp.m_szDatabaseFolder });
    lists.AddFaxList("Exported", { MakeContact("Ann", "555-0001"), MakeContact("Bob", "555-0002") });
    const std::string target = TestTempRoot() + "/exported-list";
    // The answer has to be queued before the command runs. The path has no extension, yet the file
    // read back below ends in ".csv".
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(target), 1 });
    bool wasRunning = false;
    WhenModal<CDlgExportFaxList>(m_frame, [&](CDlgExportFaxList* dialog) {
        // The flag has to be sampled while the dialog is open, since it is false again once
        // RunCommand returns.
        wasRunning = theApp.m_bExportRunning;
        auto* names = dialog->findChild<QComboBox*>("listComboBox");
        ASSERT_NE(names, nullptr);
        names->setCurrentIndex(names->findText("Exported"));
        Click(dialog, "continueButton");
    });
    m_frame->RunCommand(cmd::ExportFaxList);
    EXPECT_TRUE(wasRunning);
    EXPECT_FALSE(theApp.m_bExportRunning);
    const QList<FileDialog::Request> asked = FileDialog::TakeRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "Fax List Export");
    EXPECT_EQ(asked[0].fileName, "Exported");
    EXPECT_TRUE(asked[0].overwritePrompt);
    // The expected text is built with ExportLine from the stored records, so this checks which
    // records are written, their order and that no heading line is added, not the format of a
    // line.
    EXPECT_EQ(FileText(target + ".csv"),
        ExportLine(lists.Contacts("Exported")[0]) + ExportLine(lists.Contacts("Exported")[1]));
}

} // namespace
