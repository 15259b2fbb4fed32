// The list windows' own rules, each window run on its own over a database folder of the
// test's, with the tables read back by outside dBASE readers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "lists/ListFiles.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "lists/StarterDatabase.h"
#include "lists/ui/CDlgCombineLists.h"
#include "lists/ui/CDlgDatabaseFolder.h"
#include "lists/ui/CDlgDeleteList.h"
#include "lists/ui/CDlgManageFaxLists.h"
#include "lists/ui/CDlgManageRemoveLists.h"
#include "lists/ui/CDlgNewFaxList.h"
#include "lists/ui/CDlgNewRemoveList.h"
#include "lists/ui/CDlgRemoveDuplicates.h"
#include "lists/ui/CDlgRenameFaxList.h"
#include "lists/ui/CDlgRenameRemoveList.h"
#include "lists/ui/CDlgSelectDuplicate.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"

namespace fs = std::filesystem;

namespace {

// Message receiver for the tests' own set-up calls: a warning or an error from ListStore fails the
// running test with its text. ListStore is handed the object itself, so it is declared before the
// store and outlives it.
struct RecordedNothing : ListStoreMessages {
    void Warning(const std::string& text) override { ADD_FAILURE() << text; }
    void Error(const std::string& text) override { ADD_FAILURE() << text; }
};

// Each test gets a new folder holding the starter database. The windows are not told the folder as
// an argument but find it through theApp, so SetUp has to point theApp there before a test
// constructs one.
class ListDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = FreshFolder("dialogs");
        // Zero means success. A fatal failure in SetUp makes the test framework skip the test's
        // body, so no window runs over a half-written database.
        ASSERT_EQ(WriteStarterDatabase(folder), 0);
        theApp.m_szDatabaseFolder = folder;
        theApp.m_szIniFile = folder + "Sendwell.ini";
        MessageBox::SetTestMode(true);
        // Recorded texts outlive a single test, so leftovers are dropped before the first check.
        MessageBox::TakeShownTexts();
    }
    // Ends with a separator, so the tests append file names directly.
    std::string folder;
};

TEST_F(ListDialogsTest, NewListNamesFollowTheNameRule)
{
    CDlgNewFaxList dialog(nullptr, "New List 01012026");
    auto* name = dialog.findChild<QLineEdit*>("nameEdit");
    EXPECT_EQ(name->text(), "New List 01012026");
    EXPECT_EQ(name->maxLength(), 100);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("commentEdit")->maxLength(), 254);
    dialog.show();
    // The empty name and the one of three spaces hold no forbidden character, but they are refused
    // with the same message as "a.b" and "what?".
    for (const char* bad : { "a.b", "", "   ", "what?" }) {
        SCOPED_TRACE(bad);
        name->setText(bad);
        QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        // Taking the texts also empties the record, so each pass sees just its own message.
        EXPECT_EQ(MessageBox::TakeShownTexts(),
            QStringList { "The list name cannot contain the following characters: \\/:<>?*\" ." });
        // The refused name is left selected, so typing replaces it. For the empty name both sides
        // are empty and the check holds trivially.
        EXPECT_EQ(name->selectedText(), name->text());
    }
    name->setText("Clients");
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strName, "Clients");
    // No remove list was picked, so this is the default the dialog gives to a new fax list.
    EXPECT_EQ(dialog.m_strRemoveList, "MASTERREMOVELIST");
}

TEST_F(ListDialogsTest, DeleteAndDuplicateQuestionsLeaveTheDialogOpenOnNo)
{
    CDlgDeleteList remove(nullptr, "Clients");
    remove.show();
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    MessageBox::QueueAnswer(QMessageBox::No);
    QTest::mouseClick(remove.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_TRUE(remove.isVisible());
    MessageBox::QueueAnswer(QMessageBox::Yes);
    QTest::mouseClick(remove.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(remove.result(), QDialog::Accepted);
    // The texts are taken once after both clicks, so the same question is expected twice: once for
    // No and once for Yes.
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList({ "'Clients' and the database will be deleted. Are you sure ?",
            "'Clients' and the database will be deleted. Are you sure ?" }));

    CDlgRemoveDuplicates duplicates(nullptr, "Clients", "Remove_Duplicates.htm");
    duplicates.show();
    ClickIndicator(duplicates.findChild<QCheckBox*>("letMeChooseCheckBox"));
    MessageBox::QueueAnswer(QMessageBox::No);
    QTest::mouseClick(duplicates.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_TRUE(duplicates.isVisible());
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { "The duplicate records in the 'Clients' will be deleted. Are you sure ?" });
    QTest::mouseClick(duplicates.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(duplicates.result(), QDialog::Rejected);
    // Cancelling does not undo the ticked choice; the field still holds it after a Rejected
    // result.
    EXPECT_TRUE(duplicates.m_bLetMeChoose);
}

TEST_F(ListDialogsTest, SelectDuplicateAnswersWhichRecordStays)
{
    // One dialog object serves all the cases, so they also check that nothing carries over: after
    // the second case picks the lower record, the third must open with the upper one chosen again.
    CDlgSelectDuplicate dialog(nullptr, "Remove_Duplicates.htm");
    // One way through the dialog: the button that ends it, what is ticked before that, and the
    // record expected to stay.
    struct Case {
        const char* button;
        bool lower;
        bool doNotPrompt;
        KeepRecord keep;
    };
    // Next and OK both answer with the chosen record, while Cancel keeps both. The doNotPrompt
    // tick is reported even with Cancel, as the third case shows.
    for (const Case& c :
        { Case { "okButton", false, false, KeepRecord::Upper }, Case { "nextButton", true, false, KeepRecord::Lower },
            Case { "cancelButton", false, true, KeepRecord::Both },
            Case { "okButton", true, true, KeepRecord::Lower } }) {
        SCOPED_TRACE(c.button);
        // The handler has to be in place before Choose is called, since Choose returns only with
        // the answer. It takes its own copy of the case.
        WhenModal<CDlgSelectDuplicate>(&dialog, [c](CDlgSelectDuplicate* shown) {
            EXPECT_EQ(shown->findChild<QLineEdit*>("upperNameEdit")->text(), "Ann");
            EXPECT_EQ(shown->findChild<QLineEdit*>("lowerFaxEdit")->text(), "555-2");
            EXPECT_TRUE(shown->findChild<QRadioButton*>("keepUpperRadio")->isChecked());
            if (c.lower)
                ClickIndicator(shown->findChild<QRadioButton*>("keepLowerRadio"));
            if (c.doNotPrompt) {
                ClickIndicator(shown->findChild<QCheckBox*>("doNotPromptCheckBox"));
                // Ticking the box turns Next off, so the cases that tick it leave through Cancel
                // or OK.
                EXPECT_FALSE(shown->findChild<QPushButton*>("nextButton")->isEnabled());
            }
            QTest::mouseClick(shown->findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        // The first record fills the upper fields and the second the lower ones, which is why the
        // handler expects "Ann" above and "555-2" below.
        DuplicateAnswer answer = dialog.Choose({ "Ann", "A Inc", "555-1" }, { "Bob", "B Inc", "555-2" });
        EXPECT_EQ(answer.keep, c.keep);
        EXPECT_EQ(answer.doNotPrompt, c.doNotPrompt);
    }
}

TEST_F(ListDialogsTest, MasterRemoveListIsRefusedBeforeAnyDialog)
{
    CDlgManageRemoveLists manage(nullptr);
    ASSERT_TRUE(manage.Open());
    auto* view = manage.findChild<QTreeWidget*>("listView");
    // The starter database holds a single remove list, the master one, and no fax lists. The
    // assign message below depends on that.
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(0), "MASTERREMOVELIST");
    view->setCurrentItem(view->topLevelItem(0));
    // Has to exist before the clicks, so that a dialog opened by one of them is noted.
    ModalRefuser refuser;
    QTest::mouseClick(manage.findChild<QPushButton*>("renameButton"), Qt::LeftButton);
    QTest::mouseClick(manage.findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
    QTest::mouseClick(manage.findChild<QPushButton*>("assignButton"), Qt::LeftButton);
    // Runs the event loop for a moment, so a dialog that opens late is still noted before the list
    // is read.
    QTest::qWait(60);
    EXPECT_TRUE(refuser.Opened().isEmpty()) << refuser.Opened().join(", ").toStdString();
    // The texts follow the order of the clicks. Rename and delete are refused because of the
    // list's name, but assign stops because there is no fax list to assign.
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList({ "You can NOT rename the 'MASTERREMOVELIST' database.",
            "You can NOT delete the 'MASTERREMOVELIST' database.",
            "The 'FaxLists.dbf' database doesn't contain records" }));
}

TEST_F(ListDialogsTest, ManageRemoveListsCreatesAndDeletesAList)
{
    CDlgManageRemoveLists manage(nullptr);
    ASSERT_TRUE(manage.Open());
    auto* view = manage.findChild<QTreeWidget*>("listView");
    WhenModal<CDlgNewRemoveList>(&manage, [](CDlgNewRemoveList* create) {
        EXPECT_TRUE(create->findChild<QLineEdit*>("nameEdit")->text().startsWith("New Remove List "));
        create->findChild<QLineEdit*>("nameEdit")->setText("Opt-outs");
        QTest::mouseClick(create->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(manage.findChild<QPushButton*>("createButton"), Qt::LeftButton);
    // By name "Opt-outs" would come after "MASTERREMOVELIST", so a new list is put at the top
    // rather than in its sorted place.
    ASSERT_EQ(view->topLevelItem(0)->text(0), "Opt-outs");
    EXPECT_EQ(view->topLevelItem(0)->text(1), "0");
    EXPECT_TRUE(fs::exists(folder + "Opt-outs.DBF"));

    view->setCurrentItem(view->topLevelItem(0));
    WhenModal<CDlgDeleteList>(&manage, [](CDlgDeleteList* remove) {
        MessageBox::QueueAnswer(QMessageBox::Yes);
        QTest::mouseClick(remove->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(manage.findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
    // The warning about reassigned fax lists is shown even though the database has no fax list at
    // all, so it does not depend on the list being in use. The question follows it and takes the
    // queued Yes.
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList({ "WARNING!!! That Faxlist which was assigned\nto 'Opt-outs' remove list after delete\nwill be "
                      "assigned to the MASTER REMOVE LIST.",
            "'Opt-outs' and the database will be deleted. Are you sure ?" }));
    EXPECT_EQ(view->topLevelItemCount(), 1);
    EXPECT_FALSE(fs::exists(folder + "Opt-outs.DBF"));
    // The window is ended before its table is read from outside, so the dump shows what was left
    // on disk.
    manage.accept();
    auto rows = DumpWithDbfdump(folder + kRemoveListsFile);
    ASSERT_EQ(rows.size(), 1u) << "packed";
    EXPECT_EQ(rows[0]["LISTNAME"], "MASTERREMOVELIST");
}

TEST_F(ListDialogsTest, DatabaseFolderIsCheckedStoredWithItsSeparatorAndBackedUp)
{
    const std::string other = FreshFolder("other database");
    CDlgDatabaseFolder dialog(nullptr);
    auto* edit = dialog.findChild<QLineEdit*>("folderEdit");
    EXPECT_EQ(edit->text().toStdString(), folder);
    dialog.show();
    // An absolute path that is missing, a relative one and one that climbs out through ".." all
    // get the same message, and the dialog stays open.
    for (const std::string& bad : { other + "missing", std::string("relative/folder"), other + "../" + "x" }) {
        SCOPED_TRACE(bad);
        edit->setText(QString::fromStdString(bad));
        QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "The specified directory doesn't exist." });
    }
    // A new folder gets the starter files; the path is stored with its final separator.
    std::string typed = other.substr(0, other.size() - 1);
    // The typed path lacks the final separator that `other` has, so the two comparisons below pass
    // only if the dialog adds it, both in memory and in the ini file.
    edit->setText(QString::fromStdString(typed));
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(theApp.m_szDatabaseFolder, other);
    EXPECT_EQ(ini::ReadString(theApp.m_szIniFile, "Database", "Directory", ""), other);
    for (const char* file : kStarterDatabaseFiles)
        EXPECT_TRUE(fs::exists(other + file)) << file;
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());

    // Yes to a new database over existing files keeps the old tables in a dated backup.
    fs::copy_file(folder + "FaxLists.dbf", other + "marker.PHB");
    // The new dialog starts from theApp's folder, which is now `other`. OK without any typing
    // therefore meets the files that were just created there and leads to the question.
    CDlgDatabaseFolder again(nullptr);
    again.show();
    MessageBox::QueueAnswer(QMessageBox::Yes);
    QTest::mouseClick(again.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { "Database files are already exist in the specified directory.\nDo you want to create new "
                      "database?" });
    // rfind with position 0 matches only at the start of the name. A backup counts only if it also
    // holds the old FaxLists.dbf, and one pass must make exactly one.
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(other))
        if (entry.path().filename().string().rfind("Backup_", 0) == 0 && fs::exists(entry.path() / "FaxLists.dbf"))
            ++backups;
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(fs::exists(other + "marker.PHB")) << "phone books stay";
}

} // namespace

namespace {

// Creates a fax list and fills its phone book before a window is opened over it. The contacts are
// added to the book directly, past ListStore; a test that needs certain counts in the list table
// writes them itself with WriteFaxListCount. A failed ASSERT ends this helper only, and the
// calling test goes on.
void MakeFaxList(const std::string& folder, const std::string& name,
    const std::vector<std::pair<std::string, std::string>>& contacts)
{
    RecordedNothing quiet;
    ListStore store(folder, quiet);
    int error = 0;
    DBHANDLE faxLists = FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &error);
    DBHANDLE assignList = AssignList_DatabaseOpen((folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
    ASSERT_EQ(store.CreateFaxList(faxLists, assignList, name, "", "MASTERREMOVELIST"), ListResult::Done);
    // The book is opened without an extension; on disk it is the ".PHB" file that the tests read
    // back.
    DBHANDLE book = CL_OpenPhoneBook((folder + name).c_str(), &error);
    for (const auto& [person, fax] : contacts) {
        ContactRecord record = MakeContact(person, fax);
        CL_AddItem(book, &record, &error, 0);
        ASSERT_EQ(error, 0);
    }
    CL_ClosePhoneBook(book);
    // Each table is closed with the kind that matches how it was opened, before the windows open
    // the same files.
    Database_Close(faxLists, kKindFaxLists);
    Database_Close(assignList, kKindAssignList);
}

// Selects the named row, renames it through the window's Rename dialog and gives back the
// messages it showed.
template <class Rename> QStringList RenameRow(QDialog& manage, const QString& from, const QString& to)
{
    auto* view = manage.findChild<QTreeWidget*>("listView");
    // `from` has to be in the list. If no row has that text, the current row stays as it was and
    // the rename would go to that one.
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (view->topLevelItem(i)->text(0) == from)
            view->setCurrentItem(view->topLevelItem(i));
    // `template` is needed in the handler because Rename is a template parameter; without it the
    // compiler would read the "<" as a comparison.
    WhenModal<Rename>(&manage, [to](Rename* rename) {
        rename->template findChild<QLineEdit*>("nameEdit")->setText(to);
        QTest::mouseClick(rename->template findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(manage.findChild<QPushButton*>("renameButton"), Qt::LeftButton);
    // An empty result means the rename went through without a complaint.
    return MessageBox::TakeShownTexts();
}

// Gives the names in the order shown, so comparisons check the sorting as well as the contents.
QStringList Names(QDialog& manage)
{
    auto* view = manage.findChild<QTreeWidget*>("listView");
    QStringList names;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        names << view->topLevelItem(i)->text(0);
    return names;
}

TEST_F(ListDialogsTest, BothManagersRefuseARenameToATakenNameAndKeepTheRow)
{
    const QStringList taken { "Cannot create list. List 'West' already exists." };
    MakeFaxList(folder, "East", {});
    MakeFaxList(folder, "West", {});
    {
        CDlgManageFaxLists manage(nullptr);
        ASSERT_TRUE(manage.Open());
        EXPECT_EQ(RenameRow<CDlgRenameFaxList>(manage, "East", "West"), taken);
        EXPECT_EQ(Names(manage), QStringList({ "East", "West" }));
        // The second rename in the same window shows that the refusal left "East" whole and the
        // window usable.
        EXPECT_TRUE(RenameRow<CDlgRenameFaxList>(manage, "East", "North").isEmpty());
        EXPECT_EQ(Names(manage), QStringList({ "North", "West" }));
        // Ends the first window, and the block destroys it, before the remove lists are created in
        // the same folder.
        manage.accept();
    }
    {
        RecordedNothing quiet;
        ListStore store(folder, quiet);
        int error = 0;
        DBHANDLE removeLists = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
        // The fax list "West" still exists here, yet a remove list of that name can be created:
        // the two kinds have separate tables and separate name checks.
        for (const char* name : { "East", "West" })
            ASSERT_EQ(store.CreateRemoveList(removeLists, name), ListResult::Done);
        Database_Close(removeLists, kKindRemoveLists);
    }
    CDlgManageRemoveLists manage(nullptr);
    ASSERT_TRUE(manage.Open());
    EXPECT_EQ(RenameRow<CDlgRenameRemoveList>(manage, "East", "West"), taken);
    EXPECT_EQ(Names(manage), QStringList({ "East", "MASTERREMOVELIST", "West" }));
    manage.accept();
}

TEST_F(ListDialogsTest, DuplicatePromptComesBackToTheWindowDuringThePass)
{
    // The first two contacts share 555-1 and make the only duplicate pair, so the window should
    // ask once.
    MakeFaxList(folder, "Leads", { { "Ann", "555-1" }, { "Ann again", "555-1" }, { "Bob", "555-2" } });
    CDlgManageFaxLists manage(nullptr);
    ASSERT_TRUE(manage.Open());
    auto* view = manage.findChild<QTreeWidget*>("listView");
    view->setCurrentItem(view->topLevelItem(0));
    // Three steps are nested here: the options dialog, its confirmation, and the choice between
    // two records while the pass runs. The inner handler and the Yes both have to be ready before
    // OK is clicked, because that click sets the rest off.
    WhenModal<CDlgRemoveDuplicates>(&manage, [](CDlgRemoveDuplicates* ask) {
        ClickIndicator(ask->findChild<QCheckBox*>("letMeChooseCheckBox"));
        WhenModal<CDlgSelectDuplicate>(ask, [](CDlgSelectDuplicate* choose) {
            // The contact stored first is shown as the upper record.
            EXPECT_EQ(choose->findChild<QLineEdit*>("upperNameEdit")->text(), "Ann");
            EXPECT_EQ(choose->findChild<QLineEdit*>("lowerNameEdit")->text(), "Ann again");
            ClickIndicator(choose->findChild<QRadioButton*>("keepLowerRadio"));
            QTest::mouseClick(choose->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        MessageBox::QueueAnswer(QMessageBox::Yes);
        QTest::mouseClick(ask->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(manage.findChild<QPushButton*>("duplicatesButton"), Qt::LeftButton);
    // Three contacts less the dropped "Ann" make 2, and the row shows it without the window being
    // opened again.
    EXPECT_EQ(view->topLevelItem(0)->text(1), "2");
    manage.accept();
    auto contacts = ReadWithDbfread(folder + "Leads.PHB");
    ASSERT_EQ(contacts.size(), 2u);
    // Keeping the lower record drops "Ann", so "Ann again" now comes first and "Bob", who had no
    // duplicate, is untouched.
    EXPECT_EQ(contacts[0]["NAME"], "Ann again");
    EXPECT_EQ(contacts[1]["NAME"], "Bob");
}

TEST_F(ListDialogsTest, CombineIntoANewListAsksForItsNameAndEnds)
{
    MakeFaxList(folder, "East", { { "Ann", "555-1" } });
    MakeFaxList(folder, "West", { { "Bob", "555-2" }, { "Cy", "555-3" } });
    CDlgCombineLists combine(nullptr);
    auto* letMeChoose = combine.findChild<QCheckBox*>("letMeChooseCheckBox");
    // Choosing between duplicates makes sense only when they are being removed, so the box stays
    // off until the other one is ticked.
    EXPECT_FALSE(letMeChoose->isEnabled());
    ClickIndicator(combine.findChild<QCheckBox*>("removeDuplicatesCheckBox"));
    EXPECT_TRUE(letMeChoose->isEnabled());
    // The first list is left at its default, which has to be "East" for the result below to start
    // with Ann.
    combine.findChild<QComboBox*>("secondCombo")->setCurrentText("West");
    ClickIndicator(combine.findChild<QCheckBox*>("newListCheckBox"));
    // With a new list chosen as the target, OK asks for its name first, so this handler must be
    // registered before the click.
    WhenModal<CDlgNewFaxList>(&combine, [](CDlgNewFaxList* name) {
        name->findChild<QLineEdit*>("nameEdit")->setText("Everyone");
        QTest::mouseClick(name->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    combine.show();
    QTest::mouseClick(combine.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(combine.result(), QDialog::Accepted);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "The two Fax Lists have been successfully combined." });
    std::vector<std::string> names;
    for (auto& row : ReadWithDbfread(folder + "Everyone.PHB"))
        names.push_back(row["NAME"]);
    // The first list's contacts come before the second's. Duplicate removal is on, but the three
    // numbers differ, so all three contacts stay.
    EXPECT_EQ(names, (std::vector<std::string> { "Ann", "Bob", "Cy" }));
    std::map<std::string, std::string> counts;
    for (auto& row : DumpWithDbfdump(folder + kFaxListsFile))
        counts[row["LISTNAME"]] = row["NUMREC"];
    // The dump gives text, hence "3" in quotes. A list missing from the table would give an empty
    // string from the map and fail here.
    EXPECT_EQ(counts["Everyone"], "3");
}

} // namespace

namespace {

// Puts numbers into a remove list's own table without going through ListStore. All the records
// share the name "x" and differ only in the number.
void AddRemoved(const std::string& table, const std::vector<std::string>& numbers)
{
    int error = 0;
    DBHANDLE handle = Remove_DatabaseOpen(table.c_str(), &error, "RMV_PHONE");
    ASSERT_NE(handle, nullptr);
    for (const std::string& number : numbers) {
        RemoveContactRecord record = MakeRemoved("x", number);
        Remove_AddItem(handle, &record, &error);
        ASSERT_EQ(error, 0);
    }
    ASSERT_EQ(Database_Close(handle, kKindRemoveList), 0);
}

// Gives one column from top to bottom as it is shown, so both order and contents can be compared.
QStringList Column(QTreeWidget* view, int column)
{
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        texts << view->topLevelItem(i)->text(column);
    return texts;
}

TEST_F(ListDialogsTest, HeadingClicksListByTagAndStaleCountsAreSetRight)
{
    MakeFaxList(folder, "beta", { { "a", "1" }, { "b", "2" }, { "c", "3" } });
    MakeFaxList(folder, "Alpha", { { "d", "4" } });
    MakeFaxList(folder, "gamma", {});
    {
        RecordedNothing quiet;
        ListStore store(folder, quiet);
        int error = 0;
        DBHANDLE faxLists = FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &error);
        // With these counts the two orders differ: by name the counts read 1, 3, 0, and by count
        // 0, 1, 3. The click on the count heading must therefore really reorder the rows.
        for (auto [name, count] : { std::pair { "beta", 3 }, { "Alpha", 1 }, { "gamma", 0 } })
            ASSERT_EQ(store.WriteFaxListCount(faxLists, name, count), ListResult::Done);
        Database_Close(faxLists, kKindFaxLists);
    }
    CDlgManageFaxLists faxManage(nullptr);
    ASSERT_TRUE(faxManage.Open());
    auto* faxView = faxManage.findChild<QTreeWidget*>("listView");
    EXPECT_EQ(Column(faxView, 0), QStringList({ "Alpha", "beta", "gamma" })) << "by name, case ignored";
    // Emits the header's signal directly, which needs neither a visible window nor a mouse
    // position.
    faxView->header()->sectionClicked(1);
    EXPECT_EQ(Column(faxView, 1), QStringList({ "0", "1", "3" }));
    faxView->header()->sectionClicked(0);
    EXPECT_EQ(Column(faxView, 0), QStringList({ "Alpha", "beta", "gamma" }));
    faxManage.accept();

    // Remove lists show their real counts at opening; the window's repair has set the stale
    // cached count right, so a click on the heading lists the same.
    {
        RecordedNothing quiet;
        ListStore store(folder, quiet);
        int error = 0;
        DBHANDLE removeLists = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
        ASSERT_EQ(store.CreateRemoveList(removeLists, "Stop"), ListResult::Done);
        // A wrong count is stored on purpose: the list will hold two numbers while the table says
        // 999.
        ASSERT_EQ(store.WriteRemoveListCount(removeLists, "Stop", 999), ListResult::Done);
        Database_Close(removeLists, kKindRemoveLists);
    }
    // The list's file exists only after CreateRemoveList, so the numbers are added afterwards.
    AddRemoved(folder + "Stop.DBF", { "1", "2" });
    CDlgManageRemoveLists manage(nullptr);
    ASSERT_TRUE(manage.Open());
    auto* view = manage.findChild<QTreeWidget*>("listView");
    EXPECT_EQ(Column(view, 0), QStringList({ "MASTERREMOVELIST", "Stop" }));
    // The window shows 2, counted from the numbers in "Stop", and not the stored 999.
    EXPECT_EQ(Column(view, 1), QStringList({ "0", "2" }));
    view->header()->sectionClicked(1);
    EXPECT_EQ(Column(view, 1), QStringList({ "0", "2" }));
    manage.accept();
    std::vector<std::string> cached;
    for (auto& row : DumpWithDbfdump(folder + kRemoveListsFile))
        cached.push_back(row["NUMREC"]);
    // Read after the window has ended: the corrected count is in the table itself and not merely
    // on the screen.
    EXPECT_EQ(cached, (std::vector<std::string> { "0", "2" }));
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

} // namespace
