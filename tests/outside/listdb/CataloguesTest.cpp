// The catalogues, the assignments and the remove lists, and the calls shared by all tables.
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

namespace {

// Callback for the EnumItems calls; context must point to a std::vector<int>. It returns 1, with
// which the enumerations below run on to their last row.
int Collect(int recno, void* context)
{
    static_cast<std::vector<int>*>(context)->push_back(recno);
    return 1;
}

// Builds a row whose phone book is named after the list, so "Alpha" gets "Alpha.PHB". The struct
// is zeroed first, which leaves the fields not set here empty.
FaxListEntry FaxList(const std::string& name, int count, const std::string& comment = "")
{
    FaxListEntry entry;
    memset(&entry, 0, sizeof entry);
    Put(entry.listName, name);
    Put(entry.phoneBookFile, name + ".PHB");
    entry.contactCount = count;
    Put(entry.comment, comment);
    return entry;
}

// An empty name leaves its field all zeros, so the same helper makes rows to store and probes that
// carry just one of the two names.
AssignListEntry Assignment(const std::string& faxList, const std::string& removeList)
{
    AssignListEntry entry;
    memset(&entry, 0, sizeof entry);
    Put(entry.faxListName, faxList);
    Put(entry.removeListName, removeList);
    return entry;
}

// Follows two rows, Alpha as record 1 and Beta as record 2, through refused duplicates, a rename,
// a deletion and a pack, and then checks the closed file with an outside tool.
TEST(Catalogues, FaxListNamesAreUniqueWithoutRegardToCase)
{
    std::string path = FreshFolder("faxlists") + "FaxLists.dbf";
    EXPECT_EQ(FaxListsDatabase_Exists(path.c_str()), kListDbMissing);
    ASSERT_EQ(FaxListDatabase_Create(path.c_str()), 0);
    EXPECT_EQ(FaxListsDatabase_Exists(path.c_str()), 0);
    // Starts at a value that is not success, so a 0 afterwards shows that the call did write it.
    int error = -1;
    DBHANDLE lists = FaxListsDatabase_Open(path.c_str(), &error);
    ASSERT_EQ(error, 0);

    FaxListEntry alpha = FaxList("Alpha", 3, "first");
    FaxLists_AddList(lists, &alpha, &error);
    EXPECT_EQ(error, 0);
    FaxListEntry upper = FaxList("ALPHA", 0);
    FaxLists_AddList(lists, &upper, &error);
    EXPECT_EQ(error, kListDbAlreadyStored);
    FaxListEntry beta = FaxList("Beta", 1);
    FaxLists_AddList(lists, &beta, &error);
    ASSERT_EQ(error, 0);

    // The search returns a record number counted from 1, which leaves 0 free to mean that no row
    // has the name.
    EXPECT_EQ(FaxLists_SearchListName(lists, "alpha"), 1);
    EXPECT_EQ(FaxLists_SearchListName(lists, "Beta"), 2);
    EXPECT_EQ(FaxLists_SearchListName(lists, "Gamma"), 0);
    // A write may not give a row the name of another.
    FaxListEntry clash = FaxList("beta", 3);
    EXPECT_EQ(FaxLists_SetItem(lists, 1, &clash), kListDbAlreadyStored);
    // The new spelling collides with record 1 alone, the row being written, so it is no clash.
    FaxListEntry recased = FaxList("ALPHA", 3, "first");
    EXPECT_EQ(FaxLists_SetItem(lists, 1, &recased), 0);

    FaxListEntry read;
    ASSERT_EQ(FaxLists_GetItem(lists, 1, &read), 0);
    EXPECT_STREQ(read.listName, "ALPHA");
    EXPECT_STREQ(read.phoneBookFile, "ALPHA.PHB");
    EXPECT_EQ(int(read.contactCount), 3);
    EXPECT_STREQ(read.comment, "first");
    EXPECT_EQ(FaxLists_GetItem(lists, 0, &read), kListDbNoSuchRecord);

    // Deleting frees the name, so Alpha can be added again, behind Beta. The pack then drops the
    // deleted slot and renumbers: Beta moves from 2 to 1, and the new Alpha ends up as 2.
    ASSERT_EQ(FaxLists_DeleteList(lists, 1), 0);
    EXPECT_EQ(FaxLists_SearchListName(lists, "Alpha"), 0);
    FaxLists_AddList(lists, &alpha, &error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(Database_Pack(lists, kKindFaxLists), 0);
    EXPECT_EQ(FaxLists_SearchListName(lists, "Alpha"), 2);
    std::vector<int> order;
    // By name Alpha (2) comes before Beta (1); by count Beta with 1 comes before Alpha with 3. The
    // two orders differ, so a key that was ignored would show.
    ASSERT_EQ(FaxLists_EnumItems(lists, "LISTNAME", Collect, &order), 0);
    EXPECT_THAT(order, testing::ElementsAre(2, 1));
    order.clear();
    ASSERT_EQ(FaxLists_EnumItems(lists, "NUMREC", Collect, &order), 0);
    EXPECT_THAT(order, testing::ElementsAre(1, 2));
    EXPECT_EQ(Database_Close(lists, kKindFaxLists), 0);

    // Read after the close, from the file itself. The dump counts from 0, so dumped[1] is record
    // 2.
    auto dumped = DumpWithDbfdump(path);
    ASSERT_EQ(dumped.size(), 2u);
    EXPECT_EQ(dumped[1]["LISTNAME"], "Alpha");
    EXPECT_EQ(dumped[1]["FILENAME"], "Alpha.PHB");
    EXPECT_EQ(dumped[1]["NUMREC"], "3");
    EXPECT_EQ(dumped[1]["COMMENT"], "first");
}

TEST(Catalogues, EnumeratesByNameAndByCachedCount)
{
    std::string path = FreshFolder("enum") + "RmvLists.dbf";
    ASSERT_EQ(RemoveLists_DatabaseCreate(path.c_str()), 0);
    int error = -1;
    DBHANDLE lists = RemoveLists_DatabaseOpen(path.c_str(), &error, "LISTNAME");
    ASSERT_NE(lists, nullptr);
    struct Row {
        const char* name;
        int count;
    };
    // Become records 1 to 4 in this order. The mixed case, the equal counts and the negative one
    // each test a point of the sorting below.
    for (Row row : { Row { "delta", 5 }, Row { "Alpha", 20 }, Row { "charlie", 5 }, Row { "Bravo", -1 } }) {
        RemoveListEntry entry;
        memset(&entry, 0, sizeof entry);
        Put(entry.listName, row.name);
        entry.contactCount = row.count;
        RemoveLists_AddList(lists, &entry, &error);
        ASSERT_EQ(error, 0);
    }
    std::vector<int> order;
    ASSERT_EQ(RemoveLists_EnumItems(lists, "LISTNAME", Collect, &order), 0);
    // Alpha, Bravo, charlie, delta: case does not count, or the two capitals and the two small
    // letters would not mix by alphabet alone.
    EXPECT_THAT(order, testing::ElementsAre(2, 4, 3, 1));
    order.clear();
    ASSERT_EQ(RemoveLists_EnumItems(lists, "NUMREC", Collect, &order), 0);
    // Counts compare as numbers: -1, 5, 5, 20. As text, 20 would come before 5. The two rows with
    // 5 keep the order of their records, 1 before 3.
    EXPECT_THAT(order, testing::ElementsAre(4, 1, 3, 2));
    order.clear();
    // A deletion inside a bulk pass must show at once in the enumeration. The remaining records
    // keep their numbers, since nothing is packed.
    ASSERT_EQ(RemoveLists_OptimizeStart(lists), 0);
    ASSERT_EQ(Database_DeleteItem(lists, kKindRemoveLists, 3), 0);
    ASSERT_EQ(RemoveLists_EnumItems(lists, "NUMREC", Collect, &order), 0);
    ASSERT_EQ(RemoveLists_OptimizeSuspend(lists), 0);
    EXPECT_THAT(order, testing::ElementsAre(4, 1, 2));
    EXPECT_EQ(Database_Close(lists, kKindRemoveLists), 0);

    // The table is sound, but the key belongs to another kind of table, so the open is refused as
    // a bad argument and not as a bad format.
    EXPECT_EQ(RemoveLists_DatabaseOpen(path.c_str(), &error, "RMV_PHONE"), nullptr);
    EXPECT_EQ(error, kListDbBadArgument);
}

TEST(Catalogues, AssignmentsAreFoundByEitherName)
{
    std::string path = FreshFolder("assign") + "AssignList.dbf";
    ASSERT_EQ(AssignList_DatabaseCreate(path.c_str()), 0);
    int error = -1;
    DBHANDLE assign = AssignList_DatabaseOpen(path.c_str(), &error, "A_FAXLIST");
    ASSERT_NE(assign, nullptr);
    // Records 1 to 3. R1 appears twice, as one remove list may serve several fax lists.
    for (auto [fax, remove] : { std::pair { "Zulu", "R1" }, { "Alpha", "R2" }, { "Mike", "R1" } }) {
        AssignListEntry row = Assignment(fax, remove);
        ASSERT_EQ(AssignList_Add(assign, &row), 0);
    }
    // The fax list's name alone must be unique, without regard to case; a different remove list
    // does not make the row a new one.
    AssignListEntry again = Assignment("alpha", "R9");
    EXPECT_EQ(AssignList_Add(assign, &again), kListDbAlreadyStored);

    // The last argument picks the name to search by: 1 for the fax list, 0 for the remove list.
    // "r1" fits records 1 and 3, and the lower one is returned.
    AssignListEntry probe = Assignment("Mike", "");
    EXPECT_EQ(AssignList_Search(assign, &probe, 1), 3);
    probe = Assignment("", "r1");
    EXPECT_EQ(AssignList_Search(assign, &probe, 0), 1);
    // A name that fills its field without a terminator is read no further than the field.
    probe = Assignment("", "");
    memset(probe.faxListName, 'A', sizeof probe.faxListName);
    // R2 is the remove list of record 2, so a search that looked at the wrong field would return 2
    // here. The 3 bytes include the terminator.
    memcpy(probe.removeListName, "R2", 3);
    EXPECT_EQ(AssignList_Search(assign, &probe, 1), 0);

    AssignListEntry read;
    EXPECT_EQ(AssignList_GetItem(assign, 0, &read), kListDbNoSuchRecord);
    // With record 1 gone, the search for R1 moves on to record 3.
    ASSERT_EQ(Database_DeleteItem(assign, kKindAssignList, 1), 0);
    probe = Assignment("", "R1");
    EXPECT_EQ(AssignList_Search(assign, &probe, 0), 3);
    std::vector<int> order;
    // A phone book call on an assignment handle is refused, even with a key that the handle's own
    // table has.
    ASSERT_EQ(CL_EnumItems(assign, "A_FAXLIST", Collect, &order), kListDbBadArgument);
    EXPECT_EQ(Database_Close(assign, kKindAssignList), 0);
}

TEST(Catalogues, KindsOfTheSharedCallsMustMatchTheHandle)
{
    std::string folder = FreshFolder("kinds");
    ASSERT_EQ(AssignList_DatabaseCreate((folder + "AssignList.dbf").c_str()), 0);
    int error = -1;
    DBHANDLE assign = AssignList_DatabaseOpen((folder + "AssignList.dbf").c_str(), &error, "A_FAXLIST");
    ASSERT_NE(assign, nullptr);
    // A wrong kind must be refused without harm to the handle: after the failed close with 7, the
    // close with the right kind still succeeds.
    EXPECT_EQ(Database_Pack(assign, kKindFaxLists), kListDbBadArgument);
    EXPECT_EQ(Database_DeleteItem(assign, kKindRemoveList, 1), kListDbBadArgument);
    EXPECT_EQ(Database_Close(assign, 7), kListDbBadArgument);
    EXPECT_EQ(Database_Close(assign, kKindAssignList), 0);
    EXPECT_EQ(Database_Exists((folder + "AssignList.dbf").c_str()), 0);
    EXPECT_EQ(Database_Exists((folder + "Other.dbf").c_str()), kListDbMissing);
    EXPECT_EQ(Database_Exists(folder.c_str()), kListDbMissing); // a folder is no table
}

TEST(RemoveLists, MembershipComparesDigitsAndVerifyIgnoresTheTimeRemoved)
{
    std::string path = FreshFolder("remove") + "MASTERREMOVELIST.dbf";
    ASSERT_EQ(Remove_DatabaseCreate(path.c_str()), 0);
    int error = -1;
    DBHANDLE list = Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE");
    ASSERT_NE(list, nullptr);
    RemoveContactRecord blocked = MakeRemoved("Joe", "(555) 123-4567");
    Remove_AddItem(list, &blocked, &error);
    ASSERT_EQ(error, 0);
    // Differs from the stored record in the time alone, so it counts as the same entry: the add is
    // refused and the check finds record 1.
    RemoveContactRecord later = blocked;
    Put(later.timeRemoved, "2359");
    Remove_AddItem(list, &later, &error);
    EXPECT_EQ(error, kListDbAlreadyStored);
    EXPECT_EQ(Remove_VerifyIfExists(list, &later, 1), 1);
    // A number without digits, stored as record 2. It has to be matched by its text, as there are
    // no digits to compare.
    RemoveContactRecord wordy = MakeRemoved("Ann", "ask reception");
    Remove_AddItem(list, &wordy, &error);
    ASSERT_EQ(error, 0);

    struct Case {
        const char* fax;
        bool found;
    };
    // The stored digits are 5551234567. Punctuation does not matter, but one digit fewer, one more
    // at the end or a leading 1 makes another number. An empty number matches nothing.
    const std::vector<Case> cases = { { "555-123-4567", true }, { "5551234567", true }, { "(555) 123-4567", true },
        { "555-123-456", false }, { "555-123-45670", false }, { "1 555 123 4567", false }, { "ask reception", true },
        { "ask the reception", false }, { "", false } };
    std::vector<RemoveContactRecord> probes;
    for (Case c : cases) {
        SCOPED_TRACE(c.fax);
        RemoveContactRecord probe;
        memset(&probe, 0, sizeof probe);
        Put(probe.faxNumber, c.fax);
        // Kept in the order of the cases, so that found[i] of the batch below answers cases[i].
        probes.push_back(probe);
        EXPECT_EQ(Remove_VerifyIfFaxExists(list, &probe) != 0, c.found);
        EXPECT_EQ(Remove_VerIfExists_alllower(list, &probe) != 0, c.found);
    }
    // A batch answers each number as a single look-up does, in a bulk pass as well.
    for (bool bulk : { false, true }) {
        SCOPED_TRACE(bulk ? "bulk" : "plain");
        if (bulk) {
            ASSERT_EQ(Remove_OptimizeStart(list), 0);
        }
        // Filled with -1, which is no valid answer, so a slot the batch skipped fails the
        // comparison.
        std::vector<int> found(cases.size(), -1);
        ASSERT_EQ(Remove_VerifyIfFaxesExist(list, probes.data(), int(probes.size()), found.data()), 0);
        // Answers are record numbers: case 6, "ask reception", is record 2, and the other hits are
        // record 1.
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(found[i], cases[i].found ? (i == 6 ? 2 : 1) : 0) << cases[i].fax;
        if (bulk) {
            ASSERT_EQ(Remove_OptimizeSuspend(list), 0);
        }
    }
    // A count of zero succeeds without an output array; a negative one is refused.
    EXPECT_EQ(Remove_VerifyIfFaxesExist(list, probes.data(), 0, nullptr), 0);
    EXPECT_EQ(Remove_VerifyIfFaxesExist(list, probes.data(), -1, nullptr), kListDbBadArgument);
    // The duplicate pass compares exact text.
    RemoveContactRecord other = MakeRemoved("X", "555-123-4567");
    EXPECT_EQ(Remove_VerifyIfDuplicated(list, &other, 0), 0);
    RemoveContactRecord same = MakeRemoved("X", "(555) 123-4567");
    // Record 1 has this very text. With 1 as the last argument that record is left out, so a
    // record being edited is no duplicate of itself.
    EXPECT_EQ(Remove_VerifyIfDuplicated(list, &same, 0), 1);
    EXPECT_EQ(Remove_VerifyIfDuplicated(list, &same, 1), 0);

    ASSERT_EQ(Database_DeleteItem(list, kKindRemoveList, 1), 0);
    RemoveContactRecord probe = MakeRemoved("", "5551234567");
    EXPECT_EQ(Remove_VerifyIfFaxExists(list, &probe), 0);
    EXPECT_EQ(Database_Close(list, kKindRemoveList), 0);
    EXPECT_EQ(Remove_DeleteDatabase((FreshFolder("remove2") + "Nothing").c_str()), kListDbMissing);
}

// The index takes the case of the table's extension: .DBF goes with .MDX and .dbf with .mdx.
// Deletion gets the path without an extension and must find either pair, so that the folder ends
// up empty.
TEST(RemoveLists, DeleteDatabaseRemovesTableAndIndexOfEitherCase)
{
    std::string folder = FreshFolder("remove-delete");
    ASSERT_EQ(Remove_DatabaseCreate((folder + "Old.DBF").c_str()), 0);
    ASSERT_EQ(Remove_DatabaseCreate((folder + "MASTERREMOVELIST.dbf").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "Old.MDX"));
    EXPECT_TRUE(std::filesystem::exists(folder + "MASTERREMOVELIST.mdx"));
    EXPECT_EQ(Remove_DeleteDatabase((folder + "Old").c_str()), 0);
    EXPECT_EQ(Remove_DeleteDatabase((folder + "MASTERREMOVELIST").c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The count comes from the phone book named in the row, not from the count cached there: record 1
// says 99 but its book holds three contacts. Record 2 leads out of the folder and record 3 does
// not exist; both give 0.
TEST(FaxListCounts, NumberOfItemsIsThePhoneBooksOwnCountAndStaysInTheFolder)
{
    std::string folder = FreshFolder("numberof");
    ASSERT_EQ(FaxListDatabase_Create((folder + "FaxLists.dbf").c_str()), 0);
    ASSERT_EQ(CL_CreatePhoneBook((folder + "Real").c_str()), 0);
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook((folder + "Real").c_str(), &error);
    for (const char* name : { "a", "b", "c" }) {
        ContactRecord c = MakeContact(name, "1");
        CL_AddItem(book, &c, &error, 0);
    }
    CL_ClosePhoneBook(book);
    // A phone book outside the folder, named by a row edited by another program.
    std::filesystem::create_directories(folder + "../outside");
    ASSERT_EQ(CL_CreatePhoneBook((folder + "../outside/Stolen").c_str()), 0);

    DBHANDLE lists = FaxListsDatabase_Open((folder + "FaxLists.dbf").c_str(), &error);
    FaxListEntry real = FaxList("Real", 99); // a stale cached count
    FaxLists_AddList(lists, &real, &error);
    FaxListEntry escape = FaxList("Escape", 0);
    // Replaces the "Escape.PHB" that FaxList filled in.
    Put(escape.phoneBookFile, "../outside/Stolen.PHB");
    FaxLists_AddList(lists, &escape, &error);
    EXPECT_EQ(NumberOfItemsInFaxList(lists, 1), 3);
    EXPECT_EQ(NumberOfItemsInFaxList(lists, 2), 0);
    EXPECT_EQ(NumberOfItemsInFaxList(lists, 3), 0);
    EXPECT_EQ(FaxListsDatabase_Close(lists), 0);
}

} // namespace
