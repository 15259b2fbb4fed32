// The list store's rules: names, files, missing tables, create, rename, delete, assign,
// cached counts, repair and the starter database.
#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "lists/StarterDatabase.h"
#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

namespace {

// Keeps the store's warnings and errors in arrival order and in separate lists, so a test can
// check the exact wording and sequence of one kind and the absence of the other.
struct RecordedMessages : ListStoreMessages {
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void Error(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

// Kept outside the fixture because CountFailure takes no argument and so has no object to count
// in. SetUp sets it back to 0, or one test's failures would show up in the next.
int g_failures = 0;
// Stands in for the handler that ends the program. It returns, so the store code that reported the
// failure carries on and the test can look at what it left behind.
void CountFailure()
{
    ++g_failures;
}

// Takes one field from each row in the order of the dump, so an ElementsAre check on the result
// covers the number and order of the rows as well as their values.
std::vector<std::string> Column(const std::vector<DumpedRecord>& rows, const std::string& field)
{
    std::vector<std::string> values;
    for (const auto& row : rows)
        values.push_back(row.at(field));
    return values;
}

TEST(ListNames, Rules)
{
    struct Case {
        std::string name;
        ListNameCheck expected;
    };
    // The table separates two kinds of refusal: punctuation that the rule message lists gives
    // ForbiddenCharacter, while a tab or line break inside the name gives ControlCharacter. The
    // last two cases fix the length limit from both sides: 100 characters pass and 101 are too
    // long.
    for (const Case& c : { Case { "Clients", ListNameCheck::Ok }, Case { "New List 07032014", ListNameCheck::Ok },
             Case { "", ListNameCheck::Empty }, Case { "a.b", ListNameCheck::ForbiddenCharacter },
             Case { "a/b", ListNameCheck::ForbiddenCharacter }, Case { "a\\b", ListNameCheck::ForbiddenCharacter },
             Case { "what?", ListNameCheck::ForbiddenCharacter },
             Case { "say \"hi\"", ListNameCheck::ForbiddenCharacter },
             Case { "tab\there", ListNameCheck::ControlCharacter },
             Case { "line\nbreak", ListNameCheck::ControlCharacter }, Case { std::string(100, 'x'), ListNameCheck::Ok },
             Case { std::string(101, 'x'), ListNameCheck::TooLong } }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckListName(c.name), c.expected);
    }
    EXPECT_EQ(TrimListName("  Clients \t"), "Clients");
    // CheckListName does not have to know about blanks: a name of three spaces is trimmed to
    // nothing first and then fails as Empty.
    EXPECT_EQ(CheckListName(TrimListName("   ")), ListNameCheck::Empty);
    std::tm date {};
    // std::tm counts months from 0 and years from 1900, so 7, 2 and 114 mean 7 March 2014. The
    // proposed name writes that as day, month and year with leading zeros: 07, 03, 2014.
    date.tm_mday = 7;
    date.tm_mon = 2;
    date.tm_year = 114;
    EXPECT_EQ(ProposedFaxListName(date), "New List 07032014");
    EXPECT_EQ(ProposedRemoveListName(date), "New Remove List 07032014");
    // The master list is recognised by its exact upper-case spelling, unlike the checks for taken
    // names further down, which ignore case.
    EXPECT_TRUE(IsMasterRemoveList("MASTERREMOVELIST"));
    EXPECT_FALSE(IsMasterRemoveList("masterremovelist"));
    EXPECT_EQ(std::string(kListNameRuleMessage), "The list name cannot contain the following characters: \\/:<>?*\" .");
}

TEST(ListFiles, PathsComeFromTheRowsFileName)
{
    EXPECT_EQ(WithTrailingSeparator("/data/db"), "/data/db/");
    EXPECT_EQ(WithTrailingSeparator("/data/db/"), "/data/db/");
    // Only a full stop in the last path component counts as the start of an extension. The second
    // call has one in a folder name alone, and cutting there would lose the rest of the path.
    EXPECT_EQ(CutAtLastFullStop("/home/j.smith/db/Clients.PHB"), "/home/j.smith/db/Clients");
    EXPECT_EQ(CutAtLastFullStop("/home/j.smith/db/Clients"), "/home/j.smith/db/Clients");

    FaxListEntry row;
    // Clears the whole record first, so the fields this test does not fill hold zeros and not
    // leftover stack bytes.
    memset(&row, 0, sizeof row);
    std::string path;
    Put(row.phoneBookFile, "Clients.PHB");
    ASSERT_TRUE(PhoneBookPathOf("/db/", row, &path));
    // The phone book path comes back without its extension, the form CL_CreatePhoneBook is also
    // given below. The remove list path further down keeps its .dbf.
    EXPECT_EQ(path, "/db/Clients");
    // A row's file name must be a plain name inside the database folder. Parent steps with either
    // kind of slash, absolute paths, subfolders and names starting with a full stop are refused,
    // because a later delete acts on the path built here.
    for (const char* bad : { "../x.PHB", "/etc/passwd", "sub/x.PHB", "..\\x.PHB", ".hidden.PHB", "" }) {
        SCOPED_TRACE(bad);
        Put(row.phoneBookFile, bad);
        EXPECT_FALSE(PhoneBookPathOf("/db/", row, &path));
    }
    RemoveListEntry removeRow;
    memset(&removeRow, 0, sizeof removeRow);
    Put(removeRow.databaseFile, "MASTERREMOVELIST.dbf");
    // The folder is passed without its final separator this time, and the expected path shows that
    // one is put in before the file name.
    ASSERT_TRUE(RemoveListPathOf("/db", removeRow, &path));
    EXPECT_EQ(path, "/db/MASTERREMOVELIST.dbf");
    Put(removeRow.databaseFile, "../x.DBF");
    EXPECT_FALSE(RemoveListPathOf("/db", removeRow, &path));
}

TEST(ListFailure, EndsTheProgramWithExitCodeOne)
{
    // EXPECT_EXIT runs the call in a child process, so the test program itself survives and can
    // check the exit code.
    EXPECT_EXIT(EndProgramOnListFailure(), testing::ExitedWithCode(1), "");
}

// Gives each test a new folder with freshly created tables and holds three of them open, as the
// program's windows would. Tests pass these handles to the store and then check the outcome two
// ways: by searching through the same handles and by dumping the files from disk.
class ListStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = FreshFolder("store");
        g_failures = 0;
        // Installed before the store touches the folder, so a table that cannot be created is
        // counted here and does not end the whole test program.
        SetListFailureHandler(CountFailure);
        store = std::make_unique<ListStore>(folder, messages);
        store->CreateMissingTables();
        // Creating the tables in an empty folder warns about each missing one. Those warnings
        // belong to the setup and would spoil the exact lists the tests compare.
        messages.warnings.clear();
        int error = -1;
        faxLists = FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &error);
        assignList = AssignList_DatabaseOpen((folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
        removeLists = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
        // A failed assertion here skips the test body, but TearDown still runs, which is why Close
        // has to accept handles that are null.
        ASSERT_NE(faxLists, nullptr);
        ASSERT_NE(assignList, nullptr);
        ASSERT_NE(removeLists, nullptr);
    }
    void TearDown() override
    {
        Close();
        SetListFailureHandler(nullptr);
    }
    // Can be called more than once: a test closes early when it wants to remove or read the files,
    // and TearDown calls it again. Handles already closed are null by then and are passed over.
    void Close()
    {
        // Each pair holds the address of the member and not its value, so the null written at the
        // end of the loop reaches the fixture. The kind has to match the table its handle was
        // opened on.
        for (auto [handle, kind] : { std::pair { &faxLists, kKindFaxLists }, { &assignList, kKindAssignList },
                 { &removeLists, kKindRemoveLists } }) {
            if (*handle) {
                EXPECT_EQ(Database_Close(*handle, kind), 0);
            }
            *handle = nullptr;
        }
    }
    // Looks up which remove list a fax list is assigned to. The probe serves first as the search
    // key and is then overwritten by the row found. Record number 0 means no match, and the text
    // returned for it cannot be mistaken for a list, since the name rule forbids angle brackets.
    std::string AssignedTo(const std::string& faxList)
    {
        AssignListEntry probe;
        memset(&probe, 0, sizeof probe);
        Put(probe.faxListName, faxList);
        int recno = AssignList_Search(assignList, &probe, 1);
        if (recno == 0 || AssignList_GetItem(assignList, recno, &probe) != 0)
            return "<none>";
        return probe.removeListName;
    }
    ListResult NewFaxList(const std::string& name, const std::string& removeList = "MASTERREMOVELIST")
    {
        return store->CreateFaxList(faxLists, assignList, name, "comment of " + name, removeList);
    }

    std::string folder;
    RecordedMessages messages;
    // Declared after messages so that it is destroyed before them: the store reports into that
    // object for as long as it lives.
    std::unique_ptr<ListStore> store;
    DBHANDLE faxLists = nullptr;
    DBHANDLE assignList = nullptr;
    DBHANDLE removeLists = nullptr;
};

TEST_F(ListStoreTest, MissingTablesAreAnnouncedAndCreatedOnce)
{
    // The tables are closed before their files are removed, so no open handle still refers to a
    // file that is about to be created anew.
    Close();
    for (const char* file : { kFaxListsFile, kMasterRemoveListFile, kAssignListFile, kRemoveListsFile })
        std::filesystem::remove(folder + file);
    // The four calls are made in a different order from the file list above, and the warnings must
    // follow the order of the calls.
    store->CreateIfMissing(StoreTable::FaxLists);
    store->CreateIfMissing(StoreTable::RemoveLists);
    store->CreateIfMissing(StoreTable::MasterRemoveList);
    store->CreateIfMissing(StoreTable::AssignList);
    EXPECT_THAT(messages.warnings,
        testing::ElementsAre("Cannot find the FaxLists.dbf. It will be created.",
            "Cannot find the RmvLists.dbf. It will be created.",
            "Cannot find the MASTERREMOVELIST.dbf. It will be created.",
            "Cannot find the AssignList.dbf. It will be created."));
    messages.warnings.clear();
    // Removes only the master list's own file while its row stays in RmvLists.dbf. Creating the
    // file again must find that row and not add a second one. The return value tells the two calls
    // apart: true when the file was made, false when it was already there.
    std::filesystem::remove(folder + kMasterRemoveListFile);
    EXPECT_TRUE(store->CreateIfMissing(StoreTable::MasterRemoveList));
    EXPECT_FALSE(store->CreateIfMissing(StoreTable::MasterRemoveList));
    EXPECT_THAT(messages.warnings, testing::SizeIs(1));
    EXPECT_TRUE(messages.errors.empty());
    // The master list's row is there exactly once.
    auto rows = DumpWithDbfdump(folder + kRemoveListsFile);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["LISTNAME"], "MASTERREMOVELIST");
    EXPECT_EQ(rows[0]["FILENAME"], "MASTERREMOVELIST.dbf");
    EXPECT_EQ(rows[0]["NUMREC"], "0");
    EXPECT_EQ(g_failures, 0);
}

TEST_F(ListStoreTest, TableThatCannotBeCreatedEndsTheProgram)
{
    RecordedMessages lost;
    // The parent folders do not exist, so creating the table must fail. A separate message
    // recorder keeps this error out of the fixture's own lists.
    ListStore nowhere(folder + "no/such/folder", lost);
    nowhere.CreateIfMissing(StoreTable::AssignList);
    EXPECT_THAT(lost.errors, testing::ElementsAre("Cannot create the AssignList.dbf."));
    EXPECT_EQ(g_failures, 1);
}

TEST_F(ListStoreTest, CreatesAFaxListWithItsThreeParts)
{
    // The blanks around the name are trimmed before it is used for the row and the files. No
    // remove list called R exists, yet the call succeeds, so the store does not check the assigned
    // name when it creates a fax list.
    ASSERT_EQ(store->CreateFaxList(faxLists, assignList, "  Alpha ", "first list", "R"), ListResult::Done);
    EXPECT_TRUE(std::filesystem::exists(folder + "Alpha.PHB"));
    EXPECT_TRUE(std::filesystem::exists(folder + "Alpha_P.MDX"));
    // The dump reads the file while the fixture's handles are still open, so the new row must have
    // reached the disk by the time CreateFaxList returns.
    auto rows = DumpWithDbfdump(folder + kFaxListsFile);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["LISTNAME"], "Alpha");
    EXPECT_EQ(rows[0]["FILENAME"], "Alpha.PHB");
    EXPECT_EQ(rows[0]["NUMREC"], "0");
    EXPECT_EQ(rows[0]["COMMENT"], "first list");
    auto assignments = DumpWithDbfdump(folder + kAssignListFile);
    ASSERT_EQ(assignments.size(), 1u);
    EXPECT_EQ(assignments[0]["FAXLIST"], "Alpha");
    EXPECT_EQ(assignments[0]["RMVLIST"], "R");
}

TEST_F(ListStoreTest, RefusalsTouchNoFile)
{
    ASSERT_EQ(NewFaxList("Alpha"), ListResult::Done);
    struct Case {
        std::string name;
        ListResult expected;
    };
    // Files copied from systems that ignore case are found in any case.
    for (const Case& c : { Case { "a.b", ListResult::BadName }, Case { "", ListResult::BadName },
             Case { "Alpha", ListResult::FileExists }, Case { "ALPHA", ListResult::FileExists } }) {
        SCOPED_TRACE(c.name);
        // Counts the folder's entries around the call. A refusal that came too late, after a phone
        // book or index had been made, would change the number even if no row was added.
        auto before = std::distance(std::filesystem::directory_iterator(folder), {});
        EXPECT_EQ(NewFaxList(c.name), c.expected);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), before);
    }
    EXPECT_THAT(DumpWithDbfdump(folder + kFaxListsFile), testing::SizeIs(1));
    EXPECT_THAT(DumpWithDbfdump(folder + kAssignListFile), testing::SizeIs(1));
}

TEST_F(ListStoreTest, RenamedFaxListKeepsItsFileAndBlocksTheOldName)
{
    ASSERT_EQ(NewFaxList("Alpha", "R1"), ListResult::Done);
    ASSERT_EQ(NewFaxList("Other"), ListResult::Done);
    // The new name clashes with the list Other although the case differs. This and the next two
    // refusals must leave Alpha as it was, because the rename after them still has to find it.
    EXPECT_EQ(store->RenameFaxList(faxLists, assignList, "Alpha", "other", "x"), ListResult::NameTaken);
    EXPECT_EQ(store->RenameFaxList(faxLists, assignList, "Alpha", "Be.ta", "x"), ListResult::BadName);
    EXPECT_EQ(store->RenameFaxList(faxLists, assignList, "Nobody", "Beta", "x"), ListResult::NotFound);
    ASSERT_EQ(store->RenameFaxList(faxLists, assignList, "Alpha", "Beta", "renamed"), ListResult::Done);

    int recno = FaxLists_SearchListName(faxLists, "Beta");
    ASSERT_NE(recno, 0);
    FaxListEntry row;
    ASSERT_EQ(FaxLists_GetItem(faxLists, recno, &row), 0);
    // A rename changes the catalogue row and the assignment but not the file on disk. From here on
    // the list name and the file name differ, so code that needs the file must take its name from
    // the row.
    EXPECT_STREQ(row.phoneBookFile, "Alpha.PHB");
    EXPECT_STREQ(row.comment, "renamed");
    EXPECT_EQ(AssignedTo("Beta"), "R1");
    EXPECT_EQ(AssignedTo("Alpha"), "<none>");
    EXPECT_TRUE(std::filesystem::exists(folder + "Alpha.PHB"));
    // The two refusals have different causes. No row is called Alpha any more, but Alpha.PHB still
    // belongs to Beta, so the file blocks the name. For beta there is no file, and the row Beta
    // blocks it.
    EXPECT_EQ(NewFaxList("Alpha"), ListResult::FileExists);
    EXPECT_EQ(NewFaxList("beta"), ListResult::NameTaken);
    EXPECT_FALSE(std::filesystem::exists(folder + "beta.PHB"));
    // A list may take its own name in another case.
    EXPECT_EQ(store->RenameFaxList(faxLists, assignList, "Beta", "BETA", "renamed"), ListResult::Done);
}

TEST_F(ListStoreTest, DeletingAFaxListRemovesRowsAndFiles)
{
    ASSERT_EQ(NewFaxList("Alpha"), ListResult::Done);
    // A second list shows that the delete takes only the rows and files of the one named.
    ASSERT_EQ(NewFaxList("Keep"), ListResult::Done);
    bool filesDeleted = false;
    ASSERT_EQ(store->DeleteFaxList(faxLists, assignList, "Alpha", &filesDeleted), ListResult::Done);
    EXPECT_TRUE(filesDeleted);
    EXPECT_FALSE(std::filesystem::exists(folder + "Alpha.PHB"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Alpha_P.MDX"));
    EXPECT_THAT(Column(DumpWithDbfdump(folder + kFaxListsFile), "LISTNAME"), testing::ElementsAre("Keep"));
    EXPECT_EQ(AssignedTo("Alpha"), "<none>");
    EXPECT_EQ(AssignedTo("Keep"), "MASTERREMOVELIST");
    // The row is gone after the first delete, so a second one reports NotFound and not a silent
    // success.
    EXPECT_EQ(store->DeleteFaxList(faxLists, assignList, "Alpha", &filesDeleted), ListResult::NotFound);
}

TEST_F(ListStoreTest, RowNamingAFileOutsideTheFolderDeletesNothingThere)
{
    // Places a phone book in a folder beside the store's own, reached by the kind of relative name
    // that PhoneBookPathOf refuses.
    std::filesystem::create_directories(folder + "../victim");
    ASSERT_EQ(CL_CreatePhoneBook((folder + "../victim/x").c_str()), 0);
    FaxListEntry row;
    memset(&row, 0, sizeof row);
    Put(row.listName, "Evil");
    Put(row.phoneBookFile, "../victim/x.PHB");
    int error = -1;
    // Adds the row directly through the table, because CreateFaxList would never accept a name
    // with slashes and full stops.
    FaxLists_AddList(faxLists, &row, &error);
    ASSERT_EQ(error, 0);
    // Starts as true so that the false expected below can only have been written by the call. The
    // row itself is still deleted and the result is Done, so a catalogue entry with an unusable
    // file name can be got rid of.
    bool filesDeleted = true;
    ASSERT_EQ(store->DeleteFaxList(faxLists, assignList, "Evil", &filesDeleted), ListResult::Done);
    EXPECT_FALSE(filesDeleted);
    EXPECT_TRUE(std::filesystem::exists(folder + "../victim/x.PHB"));
    EXPECT_EQ(FaxLists_SearchListName(faxLists, "Evil"), 0);
}

TEST_F(ListStoreTest, RemoveListsAreCreatedRenamedAndDeletedWithTheirAssignments)
{
    ASSERT_EQ(store->CreateRemoveList(removeLists, "Stop"), ListResult::Done);
    EXPECT_TRUE(std::filesystem::exists(folder + "Stop.DBF"));
    EXPECT_EQ(store->CreateRemoveList(removeLists, "Stop"), ListResult::FileExists);
    // Stop.DBF is found although the case differs, so the file check answers before the catalogue
    // is asked.
    EXPECT_EQ(store->CreateRemoveList(removeLists, "STOP"), ListResult::FileExists);
    // Three fax lists share one remove list, so the rename and the delete have to carry on past
    // the first matching assignment. D uses the master list and must come through both unchanged.
    for (const char* list : { "A", "B", "C" })
        ASSERT_EQ(NewFaxList(list, "Stop"), ListResult::Done);
    ASSERT_EQ(NewFaxList("D", "MASTERREMOVELIST"), ListResult::Done);

    // Renaming to a name that differs only in case rewrites each row once and ends.
    ASSERT_EQ(store->RenameRemoveList(removeLists, "Stop", "STOP"), ListResult::Done);
    ASSERT_EQ(store->RenameRemoveList(removeLists, "STOP", "Halt"), ListResult::Done);
    EXPECT_EQ(AssignedTo("A"), "Halt");
    EXPECT_EQ(AssignedTo("C"), "Halt");
    // As with fax lists, the file keeps its first name through both renames, and the delete below
    // must find Stop.DBF from the row of a list now called Halt.
    EXPECT_TRUE(std::filesystem::exists(folder + "Stop.DBF"));
    EXPECT_EQ(store->CreateRemoveList(removeLists, "halt"), ListResult::NameTaken);

    bool filesDeleted = false;
    ASSERT_EQ(store->DeleteRemoveList(removeLists, "Halt", &filesDeleted), ListResult::Done);
    EXPECT_TRUE(filesDeleted);
    EXPECT_FALSE(std::filesystem::exists(folder + "Stop.DBF"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Stop.MDX"));
    // Fax lists that used the deleted list fall back to the master list, so none is left pointing
    // at a list that no longer exists.
    for (const char* list : { "A", "B", "C", "D" })
        EXPECT_EQ(AssignedTo(list), "MASTERREMOVELIST");
    // Packed: no deleted row is left in the catalogue.
    EXPECT_THAT(
        Column(DumpWithDbfdump(folder + kRemoveListsFile), "LISTNAME"), testing::ElementsAre("MASTERREMOVELIST"));
}

TEST_F(ListStoreTest, MasterRemoveListCanBeNeitherRenamedNorDeleted)
{
    bool filesDeleted = true;
    EXPECT_EQ(store->RenameRemoveList(removeLists, "MASTERREMOVELIST", "Other"), ListResult::MasterRemoveList);
    EXPECT_EQ(store->DeleteRemoveList(removeLists, "MASTERREMOVELIST", &filesDeleted), ListResult::MasterRemoveList);
    EXPECT_TRUE(std::filesystem::exists(folder + kMasterRemoveListFile));
    // The search returns a record number, and 1 shows that the master row is still the first
    // record of the table.
    EXPECT_EQ(RemoveLists_SearchListName(removeLists, "MASTERREMOVELIST"), 1);
}

TEST_F(ListStoreTest, AssignsAndWritesCachedCounts)
{
    ASSERT_EQ(store->CreateRemoveList(removeLists, "Stop"), ListResult::Done);
    ASSERT_EQ(NewFaxList("A"), ListResult::Done);
    // AssignRemoveList is given no handle, yet its change must be visible through the one the
    // fixture has had open since SetUp.
    ASSERT_EQ(store->AssignRemoveList("A", "Stop"), ListResult::Done);
    EXPECT_EQ(AssignedTo("A"), "Stop");
    // Assigning to a fax list without an assignment row reports Done but adds no row. The count
    // writers below differ: they answer NotFound for an unknown name.
    EXPECT_EQ(store->AssignRemoveList("Nobody", "Stop"), ListResult::Done);
    EXPECT_EQ(AssignedTo("Nobody"), "<none>");

    EXPECT_EQ(store->WriteFaxListCount(faxLists, "A", 42), ListResult::Done);
    EXPECT_EQ(store->WriteRemoveListCount(removeLists, "Stop", 7), ListResult::Done);
    EXPECT_EQ(store->WriteFaxListCount(faxLists, "Nobody", 1), ListResult::NotFound);
    Close();
    EXPECT_THAT(Column(DumpWithDbfdump(folder + kFaxListsFile), "NUMREC"), testing::ElementsAre("42"));
    // The rows come in table order: the master row from the setup with its count of 0, then Stop
    // with 7. Writing one count must not touch the other.
    EXPECT_THAT(Column(DumpWithDbfdump(folder + kRemoveListsFile), "NUMREC"), testing::ElementsAre("0", "7"));
}

TEST_F(ListStoreTest, RepairRestoresTheInvariants)
{
    ASSERT_EQ(store->CreateRemoveList(removeLists, "Stop"), ListResult::Done);
    for (const char* list : { "A", "B", "C" })
        ASSERT_EQ(NewFaxList(list, "Stop"), ListResult::Done);
    // Damage as another program might: a lost assignment, an orphan one, one naming a
    // list that is gone, a lost master row and a row whose phone book is missing.
    AssignListEntry probe;
    memset(&probe, 0, sizeof probe);
    Put(probe.faxListName, "A");
    // A keeps its catalogue row and phone book but loses its assignment, which Repair has to put
    // back.
    ASSERT_EQ(Database_DeleteItem(assignList, kKindAssignList, AssignList_Search(assignList, &probe, 1)), 0);
    AssignListEntry orphan;
    memset(&orphan, 0, sizeof orphan);
    Put(orphan.faxListName, "Ghost");
    Put(orphan.removeListName, "Stop");
    ASSERT_EQ(AssignList_Add(assignList, &orphan), 0);
    // Uses the store's own method to make the damage: it does not check that the remove list
    // exists, so B now points at nothing.
    ASSERT_EQ(store->AssignRemoveList("B", "Vanished"), ListResult::Done);
    // Record 1 is the master list's row, the first one written when the tables were created.
    ASSERT_EQ(Database_DeleteItem(removeLists, kKindRemoveLists, 1), 0);
    std::filesystem::remove(folder + "C.PHB");

    RepairReport report = store->Repair();
    // Each kind of damage accounts for one number: the master row is added back, A gets a new
    // assignment, B is reset from Vanished, and the Ghost row is removed. C is only reported, with
    // its table's name in front.
    EXPECT_EQ(report.masterRowsAdded, 1);
    EXPECT_EQ(report.assignmentsAdded, 1);
    EXPECT_EQ(report.assignmentsReset, 1);
    EXPECT_EQ(report.assignmentsRemoved, 1);
    EXPECT_THAT(report.brokenRows, testing::ElementsAre("FaxLists.dbf: C"));
    EXPECT_EQ(AssignedTo("A"), "MASTERREMOVELIST");
    EXPECT_EQ(AssignedTo("B"), "MASTERREMOVELIST");
    // C's phone book is missing but its assignment is sound, so Repair leaves that row alone.
    EXPECT_EQ(AssignedTo("C"), "Stop");
    EXPECT_EQ(AssignedTo("Ghost"), "<none>");
    // Asks only that the master row exists, not that it is record 1, since it was added again
    // after other rows.
    EXPECT_NE(RemoveLists_SearchListName(removeLists, "MASTERREMOVELIST"), 0);

    // A second run must find nothing left to mend. The sum covers the four counts of changes and
    // leaves out brokenRows.
    RepairReport again = store->Repair();
    EXPECT_EQ(again.masterRowsAdded + again.assignmentsAdded + again.assignmentsReset + again.assignmentsRemoved, 0);
}

// Checks two sets with the same rules: the one found under the folder named by the environment
// variable, and one written here. The variable has to be set, or the test fails before it looks at
// any file.
TEST(StarterDatabase, BuildWritesTheEightFilesWithTheMasterRow)
{
    const char* programData = std::getenv("SENDWELL_PROGRAM_DATA_DIR");
    // Must stop the test here, because building a std::string from a null pointer is undefined
    // behaviour.
    ASSERT_NE(programData, nullptr);
    std::string built = std::string(programData) + "/Database/";
    std::string written = FreshFolder("starter");
    ASSERT_EQ(WriteStarterDatabase(written), 0);
    for (const std::string& folder : { built, written }) {
        SCOPED_TRACE(folder);
        for (const char* file : kStarterDatabaseFiles)
            EXPECT_TRUE(std::filesystem::is_regular_file(folder + file)) << file;
        auto master = DumpWithDbfdump(folder + kRemoveListsFile);
        ASSERT_EQ(master.size(), 1u);
        EXPECT_EQ(master[0]["LISTNAME"], "MASTERREMOVELIST");
        EXPECT_EQ(master[0]["FILENAME"], "MASTERREMOVELIST.dbf");
        EXPECT_EQ(master[0]["NUMREC"], "0");
        for (const char* file : { kFaxListsFile, kAssignListFile, kMasterRemoveListFile })
            EXPECT_THAT(DumpWithDbfdump(folder + file), testing::IsEmpty()) << file;
    }
    // Written again over an existing set, it is the same set.
    ASSERT_EQ(WriteStarterDatabase(written), 0);
    EXPECT_THAT(DumpWithDbfdump(written + kRemoveListsFile), testing::SizeIs(1));
}

} // namespace

// The importers' variants answer with a plain bool and say nothing to the user. False covers a bad
// name as well as a list that already exists in any case, so a caller cannot tell from it that the
// list is there.
TEST_F(ListStoreTest, ImportersCreateListsOnlyWhenNew)
{
    ASSERT_TRUE(store->CreateFaxListIfNew(faxLists, assignList, "Imported", "from a file", "MASTERREMOVELIST"));
    EXPECT_FALSE(store->CreateFaxListIfNew(faxLists, assignList, "Imported", "again", "MASTERREMOVELIST"));
    EXPECT_FALSE(store->CreateFaxListIfNew(faxLists, assignList, "imported", "other case", "MASTERREMOVELIST"));
    EXPECT_FALSE(store->CreateFaxListIfNew(faxLists, assignList, "Im.ported", "bad name", "MASTERREMOVELIST"));
    ASSERT_TRUE(store->CreateRemoveListIfNew(removeLists, "Opt-outs"));
    EXPECT_FALSE(store->CreateRemoveListIfNew(removeLists, "Opt-outs"));
    EXPECT_FALSE(store->CreateRemoveListIfNew(removeLists, "MASTERREMOVELIST"));
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_TRUE(messages.warnings.empty());
    Close();
    // Reads the tables back with a different tool from the dumps above, after the handles are
    // closed.
    auto faxRows = ReadWithDbfread(folder + kFaxListsFile);
    ASSERT_EQ(faxRows.size(), 1u);
    EXPECT_EQ(faxRows[0]["LISTNAME"], "Imported");
    EXPECT_EQ(faxRows[0]["COMMENT"], "from a file");
    EXPECT_THAT(Column(ReadWithDbfread(folder + kAssignListFile), "FAXLIST"), testing::ElementsAre("Imported"));
    EXPECT_THAT(Column(ReadWithDbfread(folder + kRemoveListsFile), "LISTNAME"),
        testing::ElementsAre("MASTERREMOVELIST", "Opt-outs"));
    EXPECT_TRUE(std::filesystem::exists(folder + "Opt-outs.DBF"));
    EXPECT_EQ(g_failures, 0);
}
