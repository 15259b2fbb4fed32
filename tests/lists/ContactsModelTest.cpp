// The contacts windows' model: rows and records, add, edit, delete, search and F3, sorting,
// copy and move to another list, copy into the assigned remove list.
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

#include "lists/ContactRows.h"
#include "lists/ContactsModel.h"
#include "lists/ListFailure.h"
#include "lists/RecordFields.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/FieldHelpers.h"
#include "tests/lists/ListFixture.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/FileSizeLimit.h"

using testing::ElementsAre;

namespace {

// The failure handler is a plain function with no object behind it, so its count is global. SetUp
// zeroes it, which keeps one test's failures out of the next.
int g_failures = 0;
void CountFailure()
{
    ++g_failures;
}

// The default company is the same for every contact built here, so two contacts with equal name
// and number are twins unless a test changes something else.
ContactRecord Contact(const std::string& name, const std::string& fax, const std::string& company = "Acme",
    int sent = 0, const std::string& lastDate = "")
{
    ContactRecord r = MakeContact(name, fax);
    Put(r.company, company);
    r.faxesSent = sent;
    Put(r.lastDateSent, lastDate);
    return r;
}

// Reduces records to their names, which is enough to check both which contacts are stored and in
// what order.
std::vector<std::string> Names(const std::vector<ContactRecord>& contacts)
{
    std::vector<std::string> names;
    for (const ContactRecord& c : contacts)
        names.emplace_back(FieldText(c.name));
    return names;
}

// Dates are stored as day, month, year without separators: "07032014" is 7 March 2014. Order 1
// shows 07.03.2014, order 2 shows 03.07.2014 and order 3 shows 2014.03.07, and each has to come
// back to the same stored text.
TEST(ContactRows, DatesAndTimesShowInTheirDisplayFormAndGoBackStored)
{
    struct Case {
        std::string stored;
        int order;
        std::string shown;
    };
    // The last three cases are no dates: empty, seven digits, and eight digits with an impossible
    // day and month. They are shown as they stand and must survive the way back unchanged.
    for (const Case& c : { Case { "07032014", 1, "07.03.2014" }, Case { "07032014", 2, "03.07.2014" },
             Case { "07032014", 3, "2014.03.07" }, Case { "", 1, "" }, Case { "7032014", 1, "7032014" },
             Case { "99999999", 2, "99999999" } }) {
        SCOPED_TRACE(c.stored + " order " + std::to_string(c.order));
        const DisplayForms forms { c.order, 1 };
        ContactCells cells = ContactRowFromRecord(Contact("Joe", "555-1234", "Acme", 3, c.stored), forms);
        ASSERT_EQ(cells.size(), 14u);
        EXPECT_EQ(cells[13], c.shown);
        EXPECT_EQ(cells[12], "3");
        ContactRecord back = ContactRecordFromRow(cells, forms);
        EXPECT_EQ(FieldText(back.lastDateSent), c.stored);
        EXPECT_EQ(int(back.faxesSent), 3);
    }
    RemoveContactRecord removed = MakeRemoved("Joe", "555-1234");
    // The second number of the forms picks the clock: with 2 the stored "1405" shows as "2:05 PM",
    // with 1 as "14:05".
    ContactCells cells = RemoveRowFromRecord(removed, { 3, 2 });
    EXPECT_THAT(cells, ElementsAre("555-1234", "Joe", "", "", "", "2014.03.07", "2:05 PM", "", ""));
    RemoveContactRecord back = RemoveRecordFromRow(cells, { 3, 2 });
    EXPECT_EQ(FieldText(back.dateRemoved), "07032014");
    EXPECT_EQ(FieldText(back.timeRemoved), "1405");
    Put(removed.timeRemoved, "");
    // An empty time stays an empty cell and is not shown as midnight.
    EXPECT_EQ(RemoveRowFromRecord(removed, { 1, 2 })[6], "");
    // Texts are cut to their fields, never inside a character.
    ContactCells longName(14);
    // Each of the two accented letters takes two bytes in UTF-8, 34 bytes in all. The field has no
    // room for the whole first one, so the cut falls back to the 30 plain letters instead of
    // leaving half a character.
    longName[2] = std::string(30, 'x') + "\xc3\xa9\xc3\xa9";
    EXPECT_EQ(FieldText(ContactRecordFromRow(longName, {}).name), std::string(30, 'x'));
    // A negative count reads back as it was written.
    EXPECT_EQ(int(ContactRecordFromRow(ContactRowFromRecord(Contact("a", "1", "", -2), {}), {}).faxesSent), -2);
}

// Every field distinct, so that two fields swapped between columns show.
TEST(ContactRows, EachFieldHasItsOwnColumnBothWays)
{
    ContactRecord contact {};
    Put(contact.faxNumber, "fax");
    Put(contact.title, "title");
    Put(contact.name, "name");
    Put(contact.company, "company");
    Put(contact.department, "department");
    Put(contact.phoneNumber, "phone");
    Put(contact.address, "address");
    Put(contact.address2, "address2");
    Put(contact.city, "city");
    Put(contact.state, "state");
    Put(contact.zipCode, "zip");
    Put(contact.email, "email");
    contact.faxesSent = 7;
    Put(contact.lastDateSent, "07032014");
    const ContactCells cells = ContactRowFromRecord(contact, { 1, 1 });
    EXPECT_THAT(cells,
        ElementsAre("fax", "title", "name", "company", "department", "phone", "address", "address2", "city", "state",
            "zip", "email", "7", "07.03.2014"));
    ContactRecord back = ContactRecordFromRow(cells, { 1, 1 });
    // The comparison covers whole records, including the bytes behind each text's end. A record
    // built from a row therefore has to be zeroed before its fields are filled, as this one was.
    EXPECT_EQ(std::memcmp(&back, &contact, sizeof contact), 0);

    RemoveContactRecord removed {};
    Put(removed.faxNumber, "fax");
    Put(removed.name, "name");
    Put(removed.company, "company");
    Put(removed.dnis, "dnis");
    Put(removed.callerId, "caller");
    Put(removed.dateRemoved, "07032014");
    Put(removed.timeRemoved, "1405");
    Put(removed.ipAddress, "10.0.0.1");
    Put(removed.email, "email");
    const ContactCells removedCells = RemoveRowFromRecord(removed, { 1, 1 });
    EXPECT_THAT(removedCells,
        ElementsAre("fax", "name", "company", "dnis", "caller", "07.03.2014", "14:05", "10.0.0.1", "email"));
    RemoveContactRecord removedBack = RemoveRecordFromRow(removedCells, { 1, 1 });
    // Same check for remove records, where the time also has to find its way from "14:05" back to
    // "1405".
    EXPECT_EQ(std::memcmp(&removedBack, &removed, sizeof removed), 0);
}

// Holds the lists on disk, the scripted feedback that plays the user, and the model under test. A
// test adds its lists first, then opens a model on one of them, sets the selection and answers in
// feedback, and calls the command.
class ContactsModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_failures = 0;
        SetListFailureHandler(CountFailure);
    }
    void TearDown() override
    {
        // Closed while the counting handler is still installed, so a failure at this point does
        // not reach the default one. Close has to bear a second call, as several tests have
        // already closed the model, and also a call after a failed Open.
        if (model)
            model->Close();
        SetListFailureHandler(nullptr);
    }
    // Replaces a model opened earlier in the same test. The callback given to the owner collects
    // each reported list and count in counts. A failed Open is recorded but does not stop the
    // test.
    ContactsModel& OpenFaxList(const std::string& name, DisplayForms forms = {})
    {
        model = std::make_unique<ContactsModel>(ContactListKind::FaxList, lists.Folder(), name, name + ".PHB",
            ContactsOwner { lists.FaxLists(), lists.AssignList(),
                [this](const std::string& list, int count) { counts.emplace_back(list, count); } },
            forms, feedback);
        EXPECT_TRUE(model->Open());
        return *model;
    }
    // The file name is passed separately because its extension is not derived from the list's
    // name. A remove list has no assigned remove list of its own, hence the null pointer.
    ContactsModel& OpenRemoveList(const std::string& name, const std::string& file, DisplayForms forms = {})
    {
        model = std::make_unique<ContactsModel>(ContactListKind::RemoveList, lists.Folder(), name, file,
            ContactsOwner { lists.RemoveLists(), nullptr,
                [this](const std::string& list, int count) { counts.emplace_back(list, count); } },
            forms, feedback);
        EXPECT_TRUE(model->Open());
        return *model;
    }
    // Reads one column from top to bottom as the window shows it, so sorting, adding and deleting
    // can all be checked by the order of the texts.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < model->RowCount(); ++row)
            texts.emplace_back(model->Cell(row, column));
        return texts;
    }

    // The lists and the feedback are declared before the model, so they are destroyed after it.
    // The model is built on both.
    ListFixture lists { "contacts" };
    RecordedFeedback feedback;
    std::unique_ptr<ContactsModel> model;
    std::vector<std::pair<std::string, int>> counts;
};

TEST_F(ContactsModelTest, OpensWithEveryContactInRecordOrderAndTheCaptionShowsThePath)
{
    lists.AddFaxList("Clients", { Contact("Ann", "555-0001"), Contact("Bob", "555-0002"), Contact("Cy", "555-0003") });
    // A deleted record not yet packed away has no row.
    int error = 0;
    // Marks Bob's record deleted behind the model's back. Record numbers start at 1, so 2 is the
    // second contact, and the book is closed again before the model opens the list.
    DBHANDLE book = CL_OpenPhoneBook(lists.PhoneBookPath("Clients").c_str(), &error);
    CL_DeleteItem(book, 2);
    CL_ClosePhoneBook(book);

    ContactsModel& m = OpenFaxList("Clients");
    EXPECT_EQ(m.Caption(), "[" + lists.Folder() + "Clients.PHB]");
    EXPECT_THAT(Column(2), ElementsAre("Ann", "Cy"));
    // Rows count from 0 and records from 1, and the gap left by Bob widens the difference: Cy is
    // on row 1 but is record 3. Commands have to go by the record number, not by the row.
    EXPECT_EQ(m.RecordNumber(1), 3);
    EXPECT_EQ(m.Close(), 3); // the slots, the deleted one included, until the list is packed
    EXPECT_EQ(g_failures, 0);
}

TEST_F(ContactsModelTest, AMissingListEndsTheProgramWithItsPath)
{
    lists.AddFaxList("Clients", {});
    // The list stays registered and only its file goes, so Open gets as far as the database and
    // fails there.
    std::filesystem::remove(lists.PhoneBookPath("Clients") + ".PHB");
    model = std::make_unique<ContactsModel>(ContactListKind::FaxList, lists.Folder(), "Clients", "Clients.PHB",
        ContactsOwner { lists.FaxLists(), lists.AssignList(), {} }, DisplayForms {}, feedback);
    EXPECT_FALSE(model->Open());
    EXPECT_THAT(feedback.notices, ElementsAre("Cannot open '" + lists.Folder() + "Clients' database."));
    // Besides the notice, the failure handler must run exactly once. Here it only counts, so the
    // test can go on.
    EXPECT_EQ(g_failures, 1);
}

TEST_F(ContactsModelTest, EmptyListRefusesTheCommandsThatNeedASelection)
{
    lists.AddFaxList("Clients", {});
    ContactsModel& m = OpenFaxList("Clients");
    m.Edit();
    m.Delete();
    m.CopyToList();
    m.MoveToList();
    m.CopyToAssignedRemoveList();
    // Edit needs exactly one contact and words its refusal differently from the four commands that
    // take several. All five refuse before asking the user anything.
    EXPECT_THAT(feedback.notices,
        ElementsAre("Please select one item from the list.", "No selections.", "No selections.", "No selections.",
            "No selections."));
    EXPECT_TRUE(feedback.questions.empty());
}

TEST_F(ContactsModelTest, AddPutsTheStoredContactOnTopAndRefusesTheSameContact)
{
    lists.AddFaxList("Clients", { Contact("Ann", "555-0001"), Contact("Bob", "555-0002") });
    ContactsModel& m = OpenFaxList("Clients");
    feedback.selection = { 1 };
    m.SortByHeader(2);
    // The second click on the same heading reverses the order. The list is left sorted on purpose,
    // to show that a new contact goes on top and not to its sorted place.
    m.SortByHeader(2); // descending: Bob, Ann
    // Twelve cells are the fields a user can type. The count and date columns are left out, and
    // the model has to supply them: the count shows as "0" below.
    ContactCells typed(12);
    typed[0] = "555-0003";
    typed[2] = "Cy";
    EXPECT_EQ(m.AddContact(typed), AddOutcome::Stored);
    EXPECT_THAT(Column(2), ElementsAre("Cy", "Bob", "Ann"));
    // On screen the new contact is first, but in the file it was appended as record 3.
    EXPECT_EQ(m.RecordNumber(0), 3);
    EXPECT_EQ(m.Cell(0, 12), "0");
    EXPECT_EQ(m.AddContact(typed), AddOutcome::AlreadyStored);
    EXPECT_THAT(
        feedback.notices, ElementsAre("Cannot add the new contact.\nThis record already exists in the database."));
    // Same number, another name: a contact of its own.
    typed[2] = "Dee";
    EXPECT_EQ(m.AddContact(typed), AddOutcome::Stored);
    // Two contacts at the start plus Cy and Dee make four. The refused second Cy has left neither
    // a row nor a record, as Close confirms.
    EXPECT_EQ(m.RowCount(), 4);
    EXPECT_EQ(m.Close(), 4);
}

TEST_F(ContactsModelTest, EditKeepsTheCountAndDateStoredAtWriteTime)
{
    lists.AddFaxList("Clients", { Contact("Ann", "555-0001", "Acme", 2, "07032014"), Contact("Bob", "555-0002") });
    ContactsModel& m = OpenFaxList("Clients", { 2, 1 });
    EXPECT_EQ(m.Cell(0, 13), "03.07.2014");
    // A broadcast sends to Ann while the window is open.
    int error = 0;
    // Writes through a second handle while the window still holds the values it read at opening:
    // count 2 and 7 March. An edit that saved the window's copy would undo this broadcast.
    DBHANDLE book = CL_OpenPhoneBook(lists.PhoneBookPath("Clients").c_str(), &error);
    ContactRecord sent;
    CL_GetItem(book, &sent, 1);
    sent.faxesSent = 3;
    Put(sent.lastDateSent, "08032014");
    CL_ModifyItem(book, 1, &sent);
    CL_ClosePhoneBook(book);

    feedback.selection = { 0 };
    // Saving the fields unchanged is not refused as a duplicate of itself.
    m.Edit();
    // With no answer set, the first Edit serves to capture the cells offered to the user. The test
    // then changes a copy of them and hands it back as the answer.
    ASSERT_EQ(feedback.editShown.size(), 12u);
    EXPECT_EQ(feedback.editShown[2], "Ann");
    feedback.edited = feedback.editShown;
    m.Edit();
    (*feedback.edited)[2] = "Annie";
    m.Edit();
    EXPECT_TRUE(feedback.notices.empty());
    std::vector<ContactRecord> stored = lists.Contacts("Clients");
    EXPECT_EQ(FieldText(stored[0].name), "Annie");
    // The count and date are those the broadcast wrote, not those the window had loaded. The row
    // is refreshed from the stored record too, so its date moves from 03.07.2014 to 03.08.2014 in
    // month-first order.
    EXPECT_EQ(int(stored[0].faxesSent), 3);
    EXPECT_EQ(FieldText(stored[0].lastDateSent), "08032014");
    EXPECT_EQ(m.Cell(0, 2), "Annie");
    EXPECT_EQ(m.Cell(0, 13), "03.08.2014");

    // Bob edited into Annie's twin is refused and nothing is written.
    feedback.selection = { 1 };
    // The old answer has to go first, or this Edit would write Annie's cells over Bob. Without one
    // it only captures Bob's cells.
    feedback.edited.reset();
    m.Edit();
    feedback.edited = feedback.editShown;
    (*feedback.edited)[0] = "555-0001";
    (*feedback.edited)[2] = "Annie";
    m.Edit();
    EXPECT_THAT(
        feedback.notices, ElementsAre("Cannot modify the information.\nThis record already exists in the database."));
    EXPECT_EQ(FieldText(lists.Contacts("Clients")[1].name), "Bob");

    feedback.notices.clear();
    feedback.selection = { 0, 1 };
    m.Edit();
    EXPECT_THAT(feedback.notices, ElementsAre("Please select only one item from the list."));
}

TEST_F(ContactsModelTest, DeleteRemovesTheRowsAndLaterCommandsFindTheRightRecords)
{
    lists.AddFaxList("Clients",
        { Contact("Ann", "555-0001"), Contact("Bob", "555-0002"), Contact("Cy", "555-0003"),
            Contact("Di", "555-0004") });
    ContactsModel& m = OpenFaxList("Clients");
    // Rows 0 and 2 are not neighbours, so removing the first shifts the second. Going by stale row
    // numbers would delete Di instead of Cy.
    feedback.selection = { 0, 2 };
    feedback.answerYes = false;
    m.Delete();
    // A declined question leaves all four rows in place, and the same selection is still there for
    // the second attempt.
    EXPECT_EQ(m.RowCount(), 4);
    feedback.answerYes = true;
    m.Delete();
    EXPECT_THAT(feedback.questions.back(),
        "WARNING: Deleting contact(s) is permanent.\nAre you sure want to permanently delete selected contact(s)?");
    EXPECT_THAT(Column(2), ElementsAre("Bob", "Di"));
    EXPECT_THAT(Names(lists.Contacts("Clients")), ElementsAre("Bob", "Di"));
    EXPECT_TRUE(feedback.selection.empty());
    EXPECT_EQ(feedback.progressRange, 2);
    // After the pack the rows point at the renumbered records.
    feedback.selection = { 1 };
    m.Edit();
    feedback.edited = feedback.editShown;
    (*feedback.edited)[2] = "Diana";
    m.Edit();
    EXPECT_TRUE(feedback.notices.empty());
    EXPECT_THAT(Names(lists.Contacts("Clients")), ElementsAre("Bob", "Diana"));
    // The list has been packed, so the two deleted slots no longer count.
    EXPECT_EQ(m.Close(), 2);
    EXPECT_EQ(g_failures, 0);
}

TEST_F(ContactsModelTest, SearchSelectsTheMatchesAndF3WalksThem)
{
    lists.AddFaxList("Clients",
        { Contact("Smith", "555-0001"), Contact("Smithers", "444-0002"), Contact("SMITH", "5151"),
            Contact("smith", "555 9", "ACME Corp"), Contact("Jones", "1555") });
    ContactsModel& m = OpenFaxList("Clients");
    // The number by picks the field: 0 the fax number, 1 the name, 2 the company. The rows are
    // those expected to be selected, in shown order.
    struct Case {
        std::string pattern;
        int by;
        std::vector<int> rows;
    };
    // A $ stands for any run of characters, also an empty one, and a ? for exactly one. So "5?5$"
    // takes "5151" as well as "555-0001", while "555$" leaves out "1555", which only ends that
    // way. Without a $ the whole text must match, in any case: "smith" finds SMITH but not
    // Smithers.
    for (const Case& c :
        { Case { "555$", 0, { 0, 3 } }, Case { "5?5$", 0, { 0, 2, 3 } }, Case { "smith", 1, { 0, 2, 3 } },
            Case { "$1234", 0, {} }, Case { "acme$", 2, { 0, 1, 2, 3, 4 } }, Case { "$0002", 0, { 1 } } }) {
        SCOPED_TRACE(c.pattern);
        feedback.search = SearchRequest { c.pattern, c.by };
        feedback.notices.clear();
        feedback.shown.clear();
        m.Search();
        // The search replaces the selection with its matches, and an empty result clears it. Only
        // the first match is scrolled into view.
        EXPECT_EQ(feedback.selection, c.rows);
        if (c.rows.empty())
            EXPECT_THAT(feedback.notices, ElementsAre("No matches found."));
        else
            EXPECT_THAT(feedback.shown, ElementsAre(c.rows.front()));
    }
    // 555$ then F3: the first match again, the second, then nothing more.
    feedback.search = SearchRequest { "555$", 0 };
    m.Search();
    feedback.shown.clear();
    m.FindNext();
    m.FindNext();
    m.FindNext();
    EXPECT_THAT(feedback.shown, ElementsAre(0, 3));
    // A match unselected meanwhile is stepped over.
    m.Search();
    feedback.shown.clear();
    // Row 0 is still among the search's matches but no longer selected, so the first F3 already
    // lands on row 3.
    feedback.selection = { 3 };
    m.FindNext();
    EXPECT_THAT(feedback.shown, ElementsAre(3));
    // Cancel does nothing; a search without matches leaves F3 nothing to walk.
    feedback.search.reset();
    feedback.selection = { 1 };
    m.Search();
    // A cancelled search keeps the selection the user had; a search that finds nothing does not.
    EXPECT_EQ(feedback.selection, std::vector<int> { 1 });
    feedback.search = SearchRequest { "9$", 0 };
    m.Search();
    feedback.shown.clear();
    m.FindNext();
    EXPECT_TRUE(feedback.shown.empty());
}

TEST_F(ContactsModelTest, HeadingClicksSortAsTextAndReverse)
{
    std::vector<ContactRecord> contacts;
    // Chosen so that text order and number order differ: as texts "10" and "100" come before "2"
    // and "9".
    for (int sent : { 9, 10, 2, 100, 10 })
        contacts.push_back(Contact("n" + std::to_string(contacts.size()), "555", "Acme", sent));
    lists.AddFaxList("Clients", contacts);
    ContactsModel& m = OpenFaxList("Clients");
    m.SortByHeader(12);
    EXPECT_THAT(Column(12), ElementsAre("10", "10", "100", "2", "9"));
    EXPECT_TRUE(m.SortAscending());
    m.SortByHeader(12);
    EXPECT_THAT(Column(12), ElementsAre("9", "2", "100", "10", "10"));
    EXPECT_FALSE(m.SortAscending());
    // Another column starts ascending again, even though the previous one was left descending.
    m.SortByHeader(2);
    EXPECT_TRUE(m.SortAscending());
    EXPECT_THAT(Column(2), ElementsAre("n0", "n1", "n2", "n3", "n4"));
    // Rows keep their records through the sort.
    for (int row = 0; row < m.RowCount(); ++row)
        EXPECT_EQ(m.RecordNumber(row), row + 1);
    // Columns run from 0 to 13, so 14 is one too many. The second call names a range that starts
    // and ends on row 3, which leaves nothing to sort.
    EXPECT_FALSE(m.SortItems(14, true, 0, -1));
    EXPECT_FALSE(m.SortItems(2, true, 3, 3));
}

TEST_F(ContactsModelTest, HeadingClicksAreIgnoredAboveTenThousandRows)
{
    std::vector<ContactRecord> contacts;
    // Stored from the highest number down, so that the sort has visible work to do. Exactly 10000
    // rows still may be sorted.
    for (int i = 10000; i >= 1; --i)
        contacts.push_back(Contact("n", std::to_string(i)));
    lists.AddFaxList("Big", contacts);
    ContactsModel& m = OpenFaxList("Big");
    ASSERT_TRUE(m.CanSortByHeader());
    m.SortByHeader(0);
    EXPECT_EQ(m.Cell(0, 0), "1");
    // In text order "9999" comes last, while "10000" stands near the top, right after "1", "10",
    // "100" and "1000".
    EXPECT_EQ(m.Cell(9999, 0), "9999");
    ContactCells one(12);
    one[0] = "0";
    // This is row 10001, the first one above the limit.
    m.AddContact(one);
    EXPECT_FALSE(m.CanSortByHeader());
    m.SortByHeader(0);
    EXPECT_EQ(m.Cell(0, 0), "0"); // unsorted: the new row stays on top
    EXPECT_EQ(m.Cell(1, 0), "1");
    // A click that counted would have reversed column 0 to descending. The heading state has to
    // stay as it was together with the rows.
    EXPECT_EQ(m.SortColumn(), 0);
    EXPECT_TRUE(m.SortAscending());
}

// Two of the three contacts are already in the destination. Each gets its own notice, and neither
// stops the copying of the others.
TEST_F(ContactsModelTest, CopyingContactsThatExistReportsEachAndCountsTheDestination)
{
    lists.AddFaxList("Clients",
        { Contact("Ann", "555-0001", "Acme", 4, "07032014"), Contact("Bob", "555-0002"), Contact("Cy", "555-0003") });
    lists.AddFaxList(
        "Prospects", { Contact("Bob", "555-0002"), Contact("Cy", "555-0003"), Contact("Zed", "555-0009") });
    ContactsModel& m = OpenFaxList("Clients", { 2, 1 });
    feedback.selection = { 0, 1, 2 };
    feedback.destination = "Prospects";
    m.CopyToList();
    EXPECT_THAT(feedback.topics, ElementsAre("Copy_contacts_to_a_Fax_List.htm"));
    EXPECT_THAT(feedback.notices,
        ElementsAre(
            "Cannot copy the 'Bob' contact. It already exists.", "Cannot copy the 'Cy' contact. It already exists."));
    std::vector<ContactRecord> copied = lists.Contacts("Prospects");
    ASSERT_EQ(copied.size(), 4u);
    EXPECT_EQ(FieldText(copied[3].name), "Ann");
    // A copy carries the send count and date along, while a contact typed in by the user starts at
    // 0.
    EXPECT_EQ(int(copied[3].faxesSent), 4);
    EXPECT_EQ(FieldText(copied[3].lastDateSent), "07032014");
    // Three contacts plus Ann make 4, and the same number must reach both the cached count and the
    // owner's callback.
    EXPECT_EQ(lists.CachedCount("Prospects", true), 4);
    EXPECT_THAT(counts, ElementsAre(std::pair<std::string, int> { "Prospects", 4 }));
    // Copying changes nothing in the source: its rows and the selection are still there, ready for
    // another command.
    EXPECT_EQ(m.RowCount(), 3);
    EXPECT_EQ(feedback.selection.size(), 3u);

    feedback.notices.clear();
    feedback.destination = "Clients";
    m.CopyToList();
    EXPECT_THAT(feedback.notices,
        ElementsAre("The two fax lists selected are identical.\nYou must select two different fax lists."));
    EXPECT_EQ(feedback.progressEnds, 2); // the bar is hidden again also when refused
}

TEST_F(ContactsModelTest, MovingMoreThanTwoThousandContactsRefillsTheRowsInRecordOrder)
{
    std::vector<ContactRecord> contacts;
    // All the numbers have six digits, so their text order is also their number order and the
    // selection below can be worked out by row.
    for (int i = 0; i < 2003; ++i)
        contacts.push_back(Contact("c" + std::to_string(i), std::to_string(100000 + i)));
    lists.AddFaxList("Clients", contacts);
    lists.AddFaxList("Archive", {});
    ContactsModel& m = OpenFaxList("Clients");
    m.SortByHeader(0);
    m.SortByHeader(0); // descending by fax number: c2002 first
    // Selects rows 1 to 2001, which in descending order are c2001 down to c1. Row 0 with c2002 and
    // row 2002 with c0 stay behind.
    for (int row = 0; row < 2001; ++row)
        feedback.selection.push_back(row + 1); // all but the first and last shown
    feedback.destination = "Archive";
    m.MoveToList();
    EXPECT_THAT(feedback.topics, ElementsAre("Move_contacts_to_a_Fax_list.htm"));
    ASSERT_EQ(feedback.questions.size(), 1u);
    EXPECT_TRUE(feedback.notices.empty());
    EXPECT_EQ(feedback.progressRange, 2003);
    // The rows are filled again from the file, so the descending sort is gone and c0 stands first.
    EXPECT_THAT(Column(2), ElementsAre("c0", "c2002"));
    // c2002 was record 2003 and is record 2 after the pack.
    EXPECT_EQ(m.RecordNumber(1), 2);
    EXPECT_THAT(Names(lists.Contacts("Clients")), ElementsAre("c0", "c2002"));
    std::vector<ContactRecord> moved = lists.Contacts("Archive");
    ASSERT_EQ(moved.size(), 2001u);
    // The contacts are written in the order they were shown, not in the order of their records, so
    // c2001 comes first in the archive.
    EXPECT_EQ(FieldText(moved.front().name), "c2001");
    EXPECT_EQ(lists.CachedCount("Archive", true), 2001);
    EXPECT_TRUE(feedback.selection.empty());
    EXPECT_EQ(m.Close(), 2);
    EXPECT_EQ(g_failures, 0);
}

TEST_F(ContactsModelTest, MoveDeletesOnlyWhatReachedTheDestination)
{
    lists.AddFaxList("Clients", { Contact("Ann", "555-0001"), Contact("Bob", "555-0002"), Contact("Cy", "555-0003") });
    std::vector<ContactRecord> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(Contact("m" + std::to_string(i), "777"));
    lists.AddFaxList("Full", many);
    lists.AddFaxList("Prospects", { Contact("Bob", "555-0002") });
    ContactsModel& m = OpenFaxList("Clients");

    // Bob is already there: reported, and still removed from this list.
    feedback.selection = { 0, 1 };
    feedback.destination = "Prospects";
    m.MoveToList();
    // A duplicate counts as having arrived, since the destination already holds that contact. Bob
    // is reported yet leaves the source, and Prospects still has him just once.
    EXPECT_THAT(feedback.notices, ElementsAre("Cannot copy the 'Bob' contact. It already exists."));
    EXPECT_THAT(Column(2), ElementsAre("Cy"));
    EXPECT_THAT(Names(lists.Contacts("Prospects")), ElementsAre("Bob", "Ann"));

    // A destination that cannot grow: the contact stays where it was.
    feedback.notices.clear();
    feedback.selection = { 0 };
    feedback.destination = "Full";
    // The limit is the file's present size, so a record appended to it cannot be written.
    const auto limit = std::filesystem::file_size(lists.PhoneBookPath("Full") + ".PHB");
    {
        // The block keeps the limit to the move alone, so that the checks after it work under
        // normal conditions.
        FileSizeLimit full { rlim_t(limit) };
        m.MoveToList();
    }
    // The notice lacks the words about an existing contact, which tells a failed write from a
    // duplicate. Only the failed write keeps the contact in the source.
    EXPECT_THAT(feedback.notices, ElementsAre("Cannot copy the 'Cy' contact."));
    EXPECT_THAT(Column(2), ElementsAre("Cy"));
    EXPECT_THAT(Names(lists.Contacts("Clients")), ElementsAre("Cy"));
    EXPECT_EQ(lists.Contacts("Full").size(), 40u);
    // A destination that is full is reported to the user and does not go to the failure handler.
    EXPECT_EQ(g_failures, 0);
}

TEST_F(ContactsModelTest, CopyToTheAssignedRemoveListStampsTheTimeOfTheCommand)
{
    lists.AddRemoveList("Do not fax", { MakeRemoved("Bob", "555-0002") });
    // The last argument assigns the remove list to the fax list, which is where the command finds
    // its destination.
    lists.AddFaxList("Clients", { Contact("Ann", "555-0001"), Contact("Bob", "555-0002") }, "Do not fax");
    // Bob's remove entry is the same contact only when every field but the date and time is.
    ContactRecord again = Contact("Bob", "555-0002");
    // Bob's remove entry has no company, while the contact built here has "Acme". Emptying the
    // field makes the two equal, so that the copy is refused as a duplicate.
    Put(again.company, "");
    int error = 0;
    DBHANDLE book = CL_OpenPhoneBook(lists.PhoneBookPath("Clients").c_str(), &error);
    CL_ModifyItem(book, 2, &again);
    CL_ClosePhoneBook(book);

    ContactsModel& m = OpenFaxList("Clients");
    feedback.selection = { 0, 1 };
    // Taken before the command, to work out the date its stamp should carry.
    const std::time_t before = std::time(nullptr);
    m.CopyToAssignedRemoveList();
    EXPECT_EQ(feedback.confirmedRemoveList, "Do not fax");
    EXPECT_THAT(feedback.notices, ElementsAre("Cannot copy the 'Bob' contact. It already exists."));
    std::vector<RemoveContactRecord> removed = lists.Removed("Do not fax");
    ASSERT_EQ(removed.size(), 2u);
    const RemoveContactRecord& ann = removed[1];
    EXPECT_EQ(FieldText(ann.name), "Ann");
    EXPECT_EQ(FieldText(ann.company), "Acme");
    EXPECT_EQ(FieldText(ann.faxNumber), "555-0001");
    // A fax contact has nothing to put into these fields, so they stay empty.
    EXPECT_EQ(FieldText(ann.dnis), "");
    EXPECT_EQ(FieldText(ann.ipAddress), "");
    std::tm local {};
    localtime_r(&before, &local);
    char date[16];
    MakeDateDDMMYYYY(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    EXPECT_EQ(FieldText(ann.dateRemoved), date);
    // Only the length is checked, four digits as in "1405", because the minute may change between
    // the two readings of the clock.
    EXPECT_EQ(FieldText(ann.timeRemoved).size(), 4u);
    EXPECT_EQ(lists.CachedCount("Do not fax", false), 2);
    // The command copies and does not move, so the fax list keeps both contacts in the window and
    // on disk.
    EXPECT_EQ(m.RowCount(), 2);
    EXPECT_EQ(lists.Contacts("Clients").size(), 2u);

    // Declining the confirmation copies nothing.
    feedback.answerYes = false;
    feedback.notices.clear();
    m.CopyToAssignedRemoveList();
    // Both contacts are still selected, so a copy that ignored the answer would show up as a
    // notice or a third record.
    EXPECT_EQ(lists.Removed("Do not fax").size(), 2u);
    EXPECT_TRUE(feedback.notices.empty());
}

TEST_F(ContactsModelTest, RemoveListWindowKeepsDateAndTimeThroughEditAndMove)
{
    lists.AddRemoveList("MASTERREMOVELIST", { MakeRemoved("Joe", "555-1234"), MakeRemoved("Kim", "555-9999") });
    lists.AddRemoveList("Old", { MakeRemoved("Kim", "555-9999") });
    // With forms 3 and 2 the shown date and time differ most from the stored ones, so a cell saved
    // without conversion would be noticed.
    ContactsModel& m = OpenRemoveList("MASTERREMOVELIST", "MASTERREMOVELIST.dbf", { 3, 2 });
    EXPECT_EQ(m.Caption(), "[" + lists.Folder() + "MASTERREMOVELIST.dbf]");
    EXPECT_THAT(m.Row(0), ElementsAre("555-1234", "Joe", "", "", "", "2014.03.07", "2:05 PM", "", ""));

    feedback.selection = { 0 };
    m.Edit();
    // A remove list offers all nine cells, date and time included, where a fax list holds back its
    // count and date.
    ASSERT_EQ(feedback.editShown.size(), 9u);
    feedback.edited = feedback.editShown;
    (*feedback.edited)[1] = "Joseph";
    (*feedback.edited)[5] = "garbage"; // the dialog shows date and time read-only
    m.Edit();
    EXPECT_TRUE(feedback.notices.empty());
    // The unusable date in cell 5 is ignored: date and time come from the stored record, and only
    // the name has changed.
    RemoveContactRecord joe = lists.Removed("MASTERREMOVELIST")[0];
    EXPECT_EQ(FieldText(joe.name), "Joseph");
    EXPECT_EQ(FieldText(joe.dateRemoved), "07032014");
    EXPECT_EQ(FieldText(joe.timeRemoved), "1405");

    feedback.search = SearchRequest { "555$", 0 };
    m.Search();
    // The search is used here to select both rows for the move that follows.
    EXPECT_EQ(feedback.selection, (std::vector<int> { 0, 1 }));
    feedback.destination = "Old";
    m.MoveToList();
    EXPECT_THAT(feedback.topics, ElementsAre("Move_to_a_Remove_List.htm"));
    EXPECT_THAT(feedback.notices, ElementsAre("Cannot copy the 'Kim' contact. It already exists."));
    EXPECT_EQ(m.RowCount(), 0);
    std::vector<RemoveContactRecord> old = lists.Removed("Old");
    // Kim was already in Old and Joseph is appended behind her, so the count is 2. Both rows still
    // leave the source, as in a move between fax lists.
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(FieldText(old[1].name), "Joseph");
    EXPECT_EQ(FieldText(old[1].timeRemoved), "1405");
    EXPECT_EQ(lists.CachedCount("Old", false), 2);

    feedback.notices.clear();
    feedback.selection = { 0 };
    // The move emptied the list, so Lee becomes its first record. Here the typed date and time are
    // stored, converted back from the shown form: "2:05 PM" becomes "1405".
    m.AddContact({ "555-7777", "Lee", "", "", "", "2014.03.07", "2:05 PM", "", "" });
    feedback.destination = "MASTERREMOVELIST";
    m.CopyToList();
    // Remove lists have their own wording for a copy onto itself.
    EXPECT_THAT(feedback.notices,
        ElementsAre("The two Remove lists selected are identical.\nPlease select two different Remove lists."));
    EXPECT_EQ(FieldText(lists.Removed("MASTERREMOVELIST")[0].timeRemoved), "1405");
    EXPECT_EQ(g_failures, 0);
}

} // namespace
