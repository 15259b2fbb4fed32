// Combine, subtract, filter and the duplicate passes, with the tables read back by outside
// dBASE readers.
#include <gmock/gmock.h>

#include <cstring>
#include <deque>
#include <filesystem>

#include "lists/DuplicatePass.h"
#include "lists/ListFiles.h"
#include "lists/ListOperations.h"
#include "lists/ListProgress.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Collects the texts in the order they come. Tests clear errors between steps, so that each check
// sees the messages of its own step.
struct RecordedMessages : ListStoreMessages {
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void Error(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

// Records each call in order, so a test can check the range, the exact steps and that Finish came
// once.
struct RecordedProgress : ListProgress {
    void Start(int range) override { ranges.push_back(range); }
    void SetPosition(int position) override { positions.push_back(position); }
    void Finish() override { ++finished; }
    std::vector<int> ranges;
    std::vector<int> positions;
    int finished = 0;
};

// Answers the prompts in order and records what each showed (upper and lower fax numbers
// and names).
struct ScriptedChooser : DuplicateChooser {
    DuplicateAnswer Choose(const DuplicateShown& upper, const DuplicateShown& lower) override
    {
        // Only the names are stored, joined as "r1/r2" with the upper record first.
        shown.push_back(upper.name + "/" + lower.name);
        // When the script has run out, the upper record is kept and prompting stays on, so an
        // unexpected prompt shows up in the shown list instead of reading from an empty queue.
        if (answers.empty())
            return { KeepRecord::Upper, false };
        DuplicateAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<DuplicateAnswer> answers;
    std::vector<std::string> shown;
};

// Just the two values the tests vary. MakeContact fills in the rest, so the same pair in two lists
// gives the same contact, which the combine and subtract tests build on.
struct Contact {
    std::string name;
    std::string fax;
};

std::vector<std::string> Column(const std::vector<DumpedRecord>& rows, const std::string& field)
{
    std::vector<std::string> values;
    for (const auto& row : rows)
        values.push_back(row.at(field));
    return values;
}

class ListOperationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = FreshFolder("operations");
        store = std::make_unique<ListStore>(folder, messages);
        store->CreateMissingTables();
        // Drops whatever warnings came from creating the tables, so later checks see only those of
        // the operation under test.
        messages.warnings.clear();
        operations = std::make_unique<ListOperations>(*store, messages, &progress);
    }

    // The management window's catalogue handles, open for one step of a test.
    struct Catalogues {
        // Combine and Subtract are called without handles, while Filter and the duplicate passes
        // take them from the caller. Tests open this only for the latter and let the scope close
        // it.
        explicit Catalogues(const std::string& folder)
        {
            int error = 0;
            faxLists = FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &error);
            assignList = AssignList_DatabaseOpen((folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
            removeLists = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
            EXPECT_TRUE(faxLists && assignList && removeLists);
        }
        ~Catalogues()
        {
            // Closing must return 0 for each catalogue, so a handle that cannot be closed properly
            // fails the test as well.
            EXPECT_EQ(Database_Close(faxLists, kKindFaxLists), 0);
            EXPECT_EQ(Database_Close(assignList, kKindAssignList), 0);
            EXPECT_EQ(Database_Close(removeLists, kKindRemoveLists), 0);
        }
        DBHANDLE faxLists = nullptr;
        DBHANDLE assignList = nullptr;
        DBHANDLE removeLists = nullptr;
    };

    void MakeFaxList(const std::string& name, const std::vector<Contact>& contacts)
    {
        Catalogues c(folder);
        ASSERT_EQ(store->CreateFaxList(c.faxLists, c.assignList, name, "", "MASTERREMOVELIST"), ListResult::Done);
        int error = 0;
        // The path has no extension; the table itself is the .PHB file of that name.
        DBHANDLE book = CL_OpenPhoneBook((folder + name).c_str(), &error);
        ASSERT_NE(book, nullptr);
        for (const Contact& contact : contacts) {
            ContactRecord record = MakeContact(contact.name, contact.fax);
            CL_AddItem(book, &record, &error, 0);
            ASSERT_EQ(error, 0) << contact.name;
        }
        ASSERT_EQ(CL_ClosePhoneBook(book), 0);
        // Stores the true count, so a test starts with catalogue and table in agreement. The book
        // is closed before this.
        ASSERT_EQ(store->WriteFaxListCount(c.faxLists, name, int(contacts.size())), ListResult::Done);
    }

    void MakeRemoveList(const std::string& name, const std::vector<Contact>& entries)
    {
        {
            // The inner braces close the catalogues again before the list's own table is opened.
            Catalogues c(folder);
            ASSERT_EQ(store->CreateRemoveList(c.removeLists, name), ListResult::Done);
        }
        int error = 0;
        // Here the extension is part of the path, unlike for a phone book. No count is written to
        // the catalogue afterwards.
        DBHANDLE table = Remove_DatabaseOpen((folder + name + ".DBF").c_str(), &error, "RMV_PHONE");
        ASSERT_NE(table, nullptr);
        for (const Contact& entry : entries) {
            RemoveContactRecord record = MakeRemoved(entry.name, entry.fax);
            Remove_AddItem(table, &record, &error);
            ASSERT_EQ(error, 0) << entry.name;
        }
        ASSERT_EQ(Database_Close(table, kKindRemoveList), 0);
    }

    // The contacts of a phone book as dbfdump shows them (deleted records would show too).
    std::vector<std::string> NamesIn(const std::string& list)
    {
        return Column(DumpWithDbfdump(folder + list + ".PHB"), "NAME");
    }

    // Read from the file by dbfread and not through the list library, so it shows what was really
    // stored. The value is text, hence "5" in the tests, and "<no row>" sets a missing list apart
    // from a count of zero.
    std::string CachedCount(const std::string& list)
    {
        for (const auto& row : ReadWithDbfread(folder + kFaxListsFile))
            if (row.at("LISTNAME") == list)
                return row.at("NUMREC");
        return "<no row>";
    }

    // The remove list in the first assignment row for this fax list, also read from the file by
    // dbfread.
    std::string AssignedTo(const std::string& list)
    {
        for (const auto& row : ReadWithDbfread(folder + kAssignListFile))
            if (row.at("FAXLIST") == list)
                return row.at("RMVLIST");
        return "<no row>";
    }

    AskNewList NewListNamed(const std::string& name, const std::string& removeList = "MASTERREMOVELIST")
    {
        // The name and remove list are copied into the lambda because it runs later, inside the
        // operation. It captures this to count its calls, so a test can prove that no new list was
        // asked for. The lambda must not outlive the fixture.
        return [this, name, removeList]() -> std::optional<NewListRequest> {
            ++newListAsked;
            return NewListRequest { name, "made by the run", removeList };
        };
    }

    std::string folder;
    RecordedMessages messages;
    RecordedProgress progress;
    // Declared before operations, which is built on *store; members are destroyed in reverse
    // order, so the store outlives its user.
    std::unique_ptr<ListStore> store;
    std::unique_ptr<ListOperations> operations;
    int newListAsked = 0;
};

// The two lists share only Bob, with the same name and number: six records in all, five different
// contacts.
const std::vector<Contact> kListA { { "Ann", "555-0001" }, { "Bob", "555-0002" }, { "Cy", "555-0003" } };
const std::vector<Contact> kListB { { "Bob", "555-0002" }, { "Dee", "555-0004" }, { "Eve", "555-0005" } };

TEST_F(ListOperationsTest, CombineIntoANewListHoldsEachContactOnce)
{
    MakeFaxList("A", kListA);
    MakeFaxList("B", kListB);
    // The third value asks for a new list, the fourth drops duplicate numbers afterwards.
    ListRun run
        = operations->Combine({ "A", "B", true, false, false }, NewListNamed("AB", "MASTERREMOVELIST"), nullptr);
    ASSERT_EQ(run.result, ListResult::Done);
    // Three from A and three from B, less the second Bob.
    EXPECT_EQ(run.newCount, 5);
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_THAT(NamesIn("AB"), testing::ElementsAre("Ann", "Bob", "Cy", "Dee", "Eve"));
    EXPECT_EQ(CachedCount("AB"), "5");
    EXPECT_EQ(AssignedTo("AB"), "MASTERREMOVELIST");
    EXPECT_THAT(NamesIn("A"), testing::SizeIs(3)) << "the first list is only read";
    // The range is the records of both lists, 3 + 3, and not the five that are written. With fewer
    // than ten records every one moves the position, including the Bob that is skipped.
    EXPECT_EQ(progress.ranges, (std::vector<int> { 6 }));
    EXPECT_EQ(progress.positions, (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(progress.finished, 1);

    // A list combined with itself into a new list: each contact once, without a message.
    ASSERT_EQ(
        operations->Combine({ "A", "A", true, false, false }, NewListNamed("AA"), nullptr).result, ListResult::Done);
    EXPECT_THAT(NamesIn("AA"), testing::ElementsAre("Ann", "Bob", "Cy"));
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_TRUE(messages.warnings.empty());
}

TEST_F(ListOperationsTest, CombineInPlaceAddsToTheFirstListAndCanDropDuplicateNumbers)
{
    MakeFaxList("A", kListA);
    // Bobby has Bob's number under another name, so he is a different contact but a duplicate
    // number.
    MakeFaxList("B", { { "Bobby", "555-0002" }, { "Dee", "555-0004" } });
    // Combining a list with itself is refused when it would be changed in place, though the same
    // pair is allowed with a new list as the target.
    EXPECT_EQ(
        operations->Combine({ "A", "A", false, false, false }, NewListNamed("X"), nullptr).result, ListResult::Refused);
    EXPECT_THAT(messages.errors,
        testing::ElementsAre("The two fax lists selected are identical.\nYou must select two different fax lists."));
    messages.errors.clear();

    ListRun run = operations->Combine({ "A", "B", false, true, false }, NewListNamed("X"), nullptr);
    ASSERT_EQ(run.result, ListResult::Done);
    EXPECT_EQ(newListAsked, 0);
    // Bobby and Dee bring A to five records, and the duplicate pass takes Bobby out again.
    EXPECT_EQ(run.count, 4);
    // Bobby shares Bob's number: the pass without prompts keeps the record met first.
    EXPECT_THAT(NamesIn("A"), testing::ElementsAre("Ann", "Bob", "Cy", "Dee"));
    EXPECT_EQ(CachedCount("A"), "4");
    EXPECT_EQ(progress.ranges, (std::vector<int> { 4 })) << "second count, doubled for the pass";
    // The name offered for a new list was not used.
    EXPECT_FALSE(fs::exists(folder + "X.PHB"));
}

TEST_F(ListOperationsTest, DuplicatePassFollowsTheOperatorsChoices)
{
    // Four records share 1111, two share 2222.
    MakeFaxList("D",
        { { "r1", "1111" }, { "r2", "1111" }, { "r3", "2222" }, { "r4", "1111" }, { "r5", "2222" }, { "r6", "1111" } });
    ScriptedChooser chooser;
    // r1 against r2: keep the lower (r2), which ends r1's work; r2 against r4: cancel with
    // "do not prompt" checked, keeping both; every later duplicate goes without asking.
    chooser.answers = { { KeepRecord::Lower, false }, { KeepRecord::Both, true } };
    // Opened only now, after MakeFaxList has closed the catalogue handles of its own.
    Catalogues c(folder);
    ListRun run = operations->RemoveFaxListDuplicates(c.faxLists, "D", true, &chooser);
    ASSERT_EQ(run.result, ListResult::Done);
    // The flag was passed in as true and comes back false, because the second answer switched
    // prompting off. The caller can carry the choice on from here.
    EXPECT_FALSE(run.letMeChoose);
    // r2 is next compared with r4, because r3 has another number.
    EXPECT_THAT(chooser.shown, testing::ElementsAre("r1/r2", "r2/r4"));
    // Unprompted from then on: r3 deletes r5; at r4 the cancel no longer holds, and r2 and r6
    // go, the record whose turn it is being kept.
    EXPECT_THAT(NamesIn("D"), testing::ElementsAre("r3", "r4"));
    // The count is what remains, not what was deleted: six records less r1, r5, r2 and r6.
    EXPECT_EQ(run.count, 2);
}

TEST_F(ListOperationsTest, DuplicatePassWithoutPromptsKeepsTheLowestRecordOfEachNumber)
{
    MakeFaxList("D", { { "a", "1" }, { "b", "2" }, { "c", "1" }, { "d", "2" }, { "e", "3" }, { "f", "(1)" } });
    Catalogues c(folder);
    ScriptedChooser never;
    // Passing false must win over the chooser given: the script is empty, and a single call would
    // leave an entry in shown.
    ListRun run = operations->RemoveFaxListDuplicates(c.faxLists, "D", false, &never);
    ASSERT_EQ(run.result, ListResult::Done);
    EXPECT_TRUE(never.shown.empty());
    // Duplicates compare the number as written: "(1)" is not "1".
    EXPECT_THAT(NamesIn("D"), testing::ElementsAre("a", "b", "e", "f"));
    // Six records less c and d.
    EXPECT_EQ(CachedCount("D"), "4");
}

TEST_F(ListOperationsTest, RemoveListDuplicatesAreRemovedAndCounted)
{
    MakeRemoveList("Stop", { { "x", "555-1" }, { "y", "555-1" }, { "z", "555-2" } });
    Catalogues c(folder);
    // Without prompts no chooser is needed, so null is accepted.
    ListRun run = operations->RemoveRemoveListDuplicates(c.removeLists, "Stop", false, nullptr);
    ASSERT_EQ(run.result, ListResult::Done);
    EXPECT_EQ(run.count, 2);
    EXPECT_THAT(Column(DumpWithDbfdump(folder + "Stop.DBF"), "NAME"), testing::ElementsAre("x", "z"));
    // The first row is the list that creating the tables put there, with count 0; the second is
    // Stop, down from three records to two.
    EXPECT_EQ(Column(ReadWithDbfread(folder + kRemoveListsFile), "NUMREC"), (std::vector<std::string> { "0", "2" }));
}

TEST_F(ListOperationsTest, SubtractTakesOutTheSameContacts)
{
    MakeFaxList("A", kListA);
    // Bob is the same contact in both lists, while Cyrus only shares the number of Cy.
    MakeFaxList("B", { { "Bob", "555-0002" }, { "Cyrus", "555-0003" } });
    ListRun run = operations->Subtract({ "A", "B", false }, NewListNamed("X"));
    ASSERT_EQ(run.result, ListResult::Done);
    // Only the same contact goes; sharing a number is not enough.
    EXPECT_THAT(NamesIn("A"), testing::ElementsAre("Ann", "Cy"));
    EXPECT_EQ(CachedCount("A"), "2");

    // As with Combine, a list paired with itself is refused in place but allowed into a new list,
    // where it leaves nothing over.
    EXPECT_EQ(operations->Subtract({ "A", "A", false }, NewListNamed("X")).result, ListResult::Refused);
    run = operations->Subtract({ "A", "A", true }, NewListNamed("Empty"));
    ASSERT_EQ(run.result, ListResult::Done);
    EXPECT_EQ(run.newCount, 0);
    // An empty result is still a full list, with a catalogue row and an assignment.
    EXPECT_EQ(CachedCount("Empty"), "0");
    EXPECT_EQ(AssignedTo("Empty"), "MASTERREMOVELIST");

    // A was reduced to Ann and Cy by the first step, and B holds neither as the same contact, so
    // both are carried over. The steps of this test depend on their order.
    run = operations->Subtract({ "A", "B", true }, NewListNamed("Rest"));
    ASSERT_EQ(run.result, ListResult::Done);
    EXPECT_THAT(NamesIn("Rest"), testing::ElementsAre("Ann", "Cy"));
    EXPECT_EQ(CachedCount("Rest"), "2");
}

TEST_F(ListOperationsTest, FilterComparesRemoveListNumbersByTheirDigits)
{
    // Ann's number and "555-123-4567" both reduce to 5551234567, and Cy's "+1 555 222 3333" to
    // 15552223333. Bob's 5550001111 is in neither entry. Compared as written, none of them would
    // match.
    MakeFaxList("A", { { "Ann", "(555) 123-4567" }, { "Bob", "555 000 1111" }, { "Cy", "+1 555 222 3333" } });
    MakeRemoveList("Stop", { { "no", "555-123-4567" }, { "nope", "15552223333" } });
    {
        // The handles are closed at the end of the block, before the outside readers look at the
        // files.
        Catalogues c(folder);
        ListRun run
            = operations->Filter(c.faxLists, c.assignList, { "A", "Stop", true }, NewListNamed("Clean", "Stop"));
        ASSERT_EQ(run.result, ListResult::Done);
        // count is the size of the list that was filtered, newCount the size of the new one.
        EXPECT_EQ(run.count, 3);
        EXPECT_EQ(run.newCount, 1);
    }
    EXPECT_THAT(NamesIn("Clean"), testing::ElementsAre("Bob"));
    EXPECT_THAT(NamesIn("A"), testing::SizeIs(3)) << "filtering into a new list leaves the list as it was";
    EXPECT_EQ(CachedCount("Clean"), "1");
    EXPECT_EQ(AssignedTo("Clean"), "Stop");
    {
        Catalogues c(folder);
        ASSERT_EQ(operations->Filter(c.faxLists, c.assignList, { "A", "Stop", false }, NewListNamed("X")).result,
            ListResult::Done);
    }
    EXPECT_THAT(NamesIn("A"), testing::ElementsAre("Bob"));
    EXPECT_EQ(CachedCount("A"), "1");
    // One call in total, from the first run; filtering in place did not ask.
    EXPECT_EQ(newListAsked, 1);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(ListOperationsTest, FilterAgainstAnEmptyRemoveListRewritesTheCount)
{
    MakeFaxList("A", kListA);
    MakeRemoveList("Empty", {});
    Catalogues c(folder);
    // A wrong count is planted on purpose. With nothing to filter out, the table does not change,
    // so only a run that writes the count regardless brings it back to 3.
    ASSERT_EQ(store->WriteFaxListCount(c.faxLists, "A", 999), ListResult::Done);
    ListRun run = operations->Filter(c.faxLists, c.assignList, { "A", "Empty", false }, NewListNamed("X"));
    ASSERT_EQ(run.result, ListResult::Done);
    EXPECT_EQ(run.count, 3);
    FaxListEntry row;
    // Read through the handles still open in this test, not from the file.
    ASSERT_EQ(ListStore::FindFaxList(c.faxLists, "A", &row), ListResult::Done);
    EXPECT_EQ(int(row.contactCount), 3);
}

TEST_F(ListOperationsTest, RefusalsComeBeforeTheNewListAndLeaveNothingBehind)
{
    MakeFaxList("A", kListA);
    MakeFaxList("B", kListB);
    MakeRemoveList("Gone", {});
    // The catalogue row stays while the table is gone, so the name is found but its file is not.
    fs::remove(folder + "Gone.DBF");
    {
        Catalogues c(folder);
        EXPECT_EQ(operations->Filter(c.faxLists, c.assignList, { "A", "Gone", true }, NewListNamed("X")).result,
            ListResult::ReadFailed);
    }
    EXPECT_THAT(messages.errors, testing::ElementsAre("Database 'Gone.dbf' doesn't exists."));
    // The remove list was checked before the operator was asked for a new name.
    EXPECT_EQ(newListAsked, 0);

    struct Case {
        std::string name;
        std::string message;
    };
    // One name that is not valid as a file name, and one that is already taken by an existing
    // list.
    for (const Case& c : { Case { "a.b", "The file name 'a.b' is not valid" },
             Case { "A", "'" + folder + "A' filter database already exists." } }) {
        SCOPED_TRACE(c.name);
        messages.errors.clear();
        // The number of files before the attempt must be the same after it, so a refusal may not
        // leave a half-made table behind.
        auto before = std::distance(fs::directory_iterator(folder), {});
        EXPECT_EQ(operations->Combine({ "A", "B", true, false, false }, NewListNamed(c.name), nullptr).result,
            ListResult::Refused);
        EXPECT_THAT(messages.errors, testing::ElementsAre(c.message));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), before);
    }
    // An empty optional is the operator closing the prompt. That gives Cancelled and not Refused.
    EXPECT_EQ(operations
                  ->Combine(
                      { "A", "B", true, false, false }, [] { return std::optional<NewListRequest>(); }, nullptr)
                  .result,
        ListResult::Cancelled);
    // After all the refusals both catalogues still hold just the two lists made at the start, so
    // no stray row was added either.
    EXPECT_THAT(Column(ReadWithDbfread(folder + kFaxListsFile), "LISTNAME"), testing::ElementsAre("A", "B"));
    EXPECT_THAT(Column(ReadWithDbfread(folder + kAssignListFile), "FAXLIST"), testing::ElementsAre("A", "B"));

    messages.errors.clear();
    // A name missing from the catalogue is reported with the catalogue's file name, not with the
    // list's own.
    EXPECT_EQ(operations->Combine({ "A", "Nobody", false, false, false }, NewListNamed("X"), nullptr).result,
        ListResult::ReadFailed);
    EXPECT_THAT(messages.errors, testing::ElementsAre("Error in FaxLists.dbf"));
}

TEST(ProgressSteps, MovesEveryTenthRecordOrEveryRecordForFewerThanTen)
{
    RecordedProgress few, many;
    {
        // Finish is not called here: it comes when the object goes out of scope, so the block must
        // end before finished is checked.
        ProgressSteps steps(&few, 3);
        for (int i = 0; i < 3; ++i)
            steps.Advance();
    }
    {
        ProgressSteps steps(&many, 25);
        for (int i = 0; i < 25; ++i)
            steps.Advance();
    }
    EXPECT_EQ(few.positions, (std::vector<int> { 1, 2, 3 }));
    // Records 21 to 25 bring no call, so the position can stop short of the range.
    EXPECT_EQ(many.positions, (std::vector<int> { 10, 20 }));
    EXPECT_EQ(many.ranges, (std::vector<int> { 25 }));
    EXPECT_EQ(many.finished, 1);
}

} // namespace
