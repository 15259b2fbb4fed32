// Phone books: record numbers, the same-contact rule, deletion until pack, verify calls,
// enumeration by tag, bulk mode and the field rules.
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

namespace {

// Callback for CL_EnumItems: the context pointer carries the vector that gathers the record
// numbers, and returning 1 asks for the next record.
int Collect(int recno, void* context)
{
    static_cast<std::vector<int>*>(context)->push_back(recno);
    return 1;
}

// Returns 1 for the first record and 0 for the second. The 0 ends the enumeration early, which
// CL_EnumItems reports as kListDbStopped.
int StopAtSecond(int recno, void* context)
{
    auto* seen = static_cast<std::vector<int>*>(context);
    seen->push_back(recno);
    return seen->size() < 2 ? 1 : 0;
}

// Gives each test a newly created, empty phone book that is already open in book. A test that
// closes the handle itself must set book to null or to a newly opened handle, because TearDown
// closes whatever is left there.
class PhoneBookTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to be emptied first: a phone book left from an earlier test would make
        // CL_CreatePhoneBook answer kListDbAlreadyStored.
        folder = FreshFolder("phonebook");
        path = folder + "Clients";
        ASSERT_EQ(CL_CreatePhoneBook(path.c_str()), 0);
        int error = -1;
        book = CL_OpenPhoneBook(path.c_str(), &error);
        ASSERT_EQ(error, 0);
        ASSERT_NE(book, nullptr);
    }
    void TearDown() override
    {
        if (book) {
            EXPECT_EQ(CL_ClosePhoneBook(book), 0);
        }
    }
    int Add(const ContactRecord& record)
    {
        // The outcome of the add arrives through error, not through the return value. Starting at
        // -1 makes a call that leaves it unset look like a failure, not like success.
        int error = -1;
        CL_AddItem(book, &record, &error, 0);
        return error;
    }
    // Counts record slots, not live contacts: a deleted record stays in this number until CL_Pack.
    int Count()
    {
        int count = -1;
        EXPECT_EQ(CL_GetRecCount(book, &count), 0);
        return count;
    }
    // Returns the record numbers in the order of the given tag, PRS_PHONE for the fax number or
    // PRS_ID for the order of adding.
    std::vector<int> Enumerate(const char* tag)
    {
        std::vector<int> order;
        EXPECT_EQ(CL_EnumItems(book, tag, Collect, &order), 0);
        return order;
    }

    std::string folder;
    std::string path;
    DBHANDLE book = nullptr;
};

TEST_F(PhoneBookTest, CreatesBothFilesAndReportsExistence)
{
    EXPECT_TRUE(std::filesystem::exists(folder + "Clients.PHB"));
    EXPECT_TRUE(std::filesystem::exists(folder + "Clients_P.MDX"));
    EXPECT_NE(CL_PhoneBookExists(path.c_str()), 0);
    EXPECT_EQ(CL_PhoneBookExists((folder + "Nobody").c_str()), 0);
    // Creating over an existing phone book is refused, so a second create cannot empty one that is
    // in use.
    EXPECT_EQ(CL_CreatePhoneBook(path.c_str()), kListDbAlreadyStored);
    int error = 0;
    EXPECT_EQ(CL_OpenPhoneBook((folder + "Nobody").c_str(), &error), nullptr);
    EXPECT_EQ(error, kListDbMissing);
}

TEST_F(PhoneBookTest, KeepsEveryFieldOfAContact)
{
    ContactRecord record = MakeContact("Joe Doe", "555-1234");
    Put(record.department, "Sales");
    Put(record.title, "Dr");
    Put(record.phoneNumber, "555-9999");
    Put(record.address, "1 Main St");
    Put(record.address2, "Suite 5");
    Put(record.city, "Springfield");
    Put(record.state, "IL");
    Put(record.zipCode, "123456789");
    Put(record.email, "joe@example.com");
    record.faxesSent = 3;
    Put(record.lastDateSent, "07032014");
    ASSERT_EQ(Add(record), 0);
    ContactRecord back;
    ASSERT_EQ(CL_GetItem(book, &back, 1), 0);
    // The byte comparison also covers what follows the terminator in each field. It holds because
    // MakeContact and Put fill the rest of a field with zeros and CL_GetItem must hand it back the
    // same way.
    EXPECT_EQ(memcmp(&back, &record, sizeof record), 0);

    // The dump takes the file by its path, not through the open handle, so the added record must
    // already be in the file while the book is still open.
    auto dumped = DumpWithDbfdump(folder + "Clients.PHB");
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_THAT(dumped[0],
        testing::UnorderedElementsAre(testing::Pair("NAME", "Joe Doe"), testing::Pair("COMPANY", "Acme"),
            testing::Pair("DEPARTMENT", "Sales"), testing::Pair("FAX_NUMBER", "555-1234"), testing::Pair("TITLE", "Dr"),
            testing::Pair("PHONE", "555-9999"), testing::Pair("ADDRESS_1", "1 Main St"),
            testing::Pair("ADDRESS_2", "Suite 5"), testing::Pair("CITY", "Springfield"), testing::Pair("STATE", "IL"),
            testing::Pair("ZIP_CODE", "123456789"), testing::Pair("EMAIL", "joe@example.com"),
            testing::Pair("NROF_SENT", "3"), testing::Pair("SEND_DATE", "07032014")));
}

TEST_F(PhoneBookTest, RefusesTheSameContactButKeepsContactsSharingOnlyANumber)
{
    // Name and number both match in the refused add. Ann has the same number under another name
    // and is a contact of her own, which makes the count 2.
    ASSERT_EQ(Add(MakeContact("Joe", "555-1234")), 0);
    EXPECT_EQ(Add(MakeContact("Joe", "555-1234")), kListDbAlreadyStored);
    EXPECT_EQ(Add(MakeContact("Ann", "555-1234")), 0);
    ContactRecord countOnly = MakeContact("Joe", "555-1234");
    countOnly.faxesSent = 9; // the count and the date do not make another contact
    EXPECT_EQ(Add(countOnly), kListDbAlreadyStored);
    EXPECT_EQ(Count(), 2);
}

TEST_F(PhoneBookTest, DeletedRecordKeepsItsSlotAndIsNeverReportedUntilPack)
{
    for (const char* name : { "A", "B", "C", "D" })
        ASSERT_EQ(Add(MakeContact(name, "555-0001")), 0);
    ContactRecord c = MakeContact("C", "555-0001");
    // The look-up answers with the record number, here 3 for the third contact added, and with 0
    // when there is no such contact.
    ASSERT_EQ(CL_VerifyIfExists(book, &c, 1), 3);
    ASSERT_EQ(CL_DeleteItem(book, 3), 0);

    // The count stays at 4 after the deletion, and D is still record 4. Numbers that a caller
    // holds therefore stay valid until the pack.
    EXPECT_EQ(Count(), 4);
    ContactRecord read;
    EXPECT_EQ(CL_GetItem(book, &read, 3), kListDbDeletedRecord);
    EXPECT_EQ(CL_GetItem(book, &read, 4), 0);
    EXPECT_STREQ(read.name, "D");
    EXPECT_EQ(CL_VerifyIfExists(book, &c, 1), 0);
    EXPECT_EQ(CL_DeleteItem(book, 3), kListDbDeletedRecord);
    EXPECT_THAT(Enumerate("PRS_ID"), testing::ElementsAre(1, 2, 4));
    // The duplicate test skips the record itself and the deleted one.
    ContactRecord d = MakeContact("D", "555-0001");
    // A, B and D still have this number, as records 1, 2 and 4. Leaving out record 1 makes 2 the
    // first match, and leaving out record 2 makes it 1.
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &d, 1), 2);
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &d, 2), 1);
    // Adding the deleted contact again is no duplicate.
    EXPECT_EQ(Add(c), 0);
    // The contact added again goes to a new slot at the end, number 5, and does not reuse the
    // deleted slot 3.
    EXPECT_EQ(CL_VerifyIfExists(book, &c, 1), 5);

    // Packing closes the gap and keeps the order: A, B, D and the new C become 1 to 4. D moves
    // from 4 to 3 and C from 5 to 4, so record numbers obtained earlier no longer fit.
    ASSERT_EQ(CL_Pack(book), 0);
    EXPECT_EQ(Count(), 4);
    ASSERT_EQ(CL_GetItem(book, &read, 3), 0);
    EXPECT_STREQ(read.name, "D");
    EXPECT_EQ(CL_VerifyIfExists(book, &c, 1), 4);
    EXPECT_THAT(DumpWithDbfdump(folder + "Clients.PHB"), testing::SizeIs(4));
}

// The last argument of CL_VerifyIfDuplicated is the record to leave out of the search. Record
// numbers start at 1, so passing 0 leaves out none, as for a contact that is not stored yet.
TEST_F(PhoneBookTest, DuplicateTestFindsOnlyOtherRecordsWithTheSameNumber)
{
    ASSERT_EQ(Add(MakeContact("A", "555-0001")), 0);
    ASSERT_EQ(Add(MakeContact("B", "555-0002")), 0);
    ContactRecord a = MakeContact("A", "555-0001");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &a, 1), 0);
    ContactRecord other = MakeContact("X", "555-0002");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &other, 0), 2);
    // Exact comparison here: the duplicate passes delete what they find.
    ContactRecord punctuated = MakeContact("X", "5550002");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &punctuated, 0), 0);
}

TEST_F(PhoneBookTest, EnumeratesByFaxNumberOrByOrderOfAdding)
{
    for (auto [name, fax] : { std::pair { "A", "555-3" }, { "B", "555-1" }, { "C", "555-2" }, { "D", "555-1" } })
        ASSERT_EQ(Add(MakeContact(name, fax)), 0);
    // B and D share 555-1 and come out as 2, 4: equal numbers keep the order of their record
    // numbers. Then follow 555-2 (record 3) and 555-3 (record 1).
    EXPECT_THAT(Enumerate("PRS_PHONE"), testing::ElementsAre(2, 4, 3, 1));
    EXPECT_THAT(Enumerate("PRS_ID"), testing::ElementsAre(1, 2, 3, 4));
    ContactRecord edited = MakeContact("A", "555-0");
    ASSERT_EQ(CL_ModifyItem(book, 1, &edited), 0);
    // The edit gives record 1 the lowest number, 555-0, so it moves from last to first in this
    // order while its record number stays 1.
    EXPECT_THAT(Enumerate("PRS_PHONE"), testing::ElementsAre(1, 2, 4, 3));

    // Numbers that agree in their first eight characters or are a start of one another.
    for (const char* fax : { "+1 555 0100 22", "+1 555 0100 3", "+1 555 0", "+1 555 0100 21", "+1 555 01", "\xC3\xA9" })
        ASSERT_EQ(Add(MakeContact("E", fax)), 0);
    // The new records are 5 to 10. A number that is the start of another comes first, so "+1 555
    // 0" (7) precedes "+1 555 01" (9), and then the endings 21, 22 and 3 give 8, 5, 6. The plus
    // sign sorts before the digits. Record 10 starts with byte C3 and comes last, which requires
    // comparing bytes as unsigned values.
    EXPECT_THAT(Enumerate("PRS_PHONE"), testing::ElementsAre(7, 9, 8, 5, 6, 1, 2, 4, 3, 10));

    std::vector<int> seen;
    EXPECT_EQ(CL_EnumItems(book, "PRS_ID", StopAtSecond, &seen), kListDbStopped);
    EXPECT_THAT(seen, testing::ElementsAre(1, 2));
    // A tag that the phone book does not have is refused with an error instead of falling back to
    // another order.
    EXPECT_EQ(CL_EnumItems(book, "RMV_PHONE", Collect, &seen), kListDbBadArgument);
}

// Enumerating between CL_OptimizeStart and CL_OptimizeSuspend must already show the adds and
// deletions made so far, in the right order and without waiting for the end of the pass.
TEST_F(PhoneBookTest, EnumerationInABulkPassSeesTheRecordsAddedInIt)
{
    ASSERT_EQ(CL_OptimizeStart(book), 0);
    for (auto [name, fax] : { std::pair { "A", "555-3" }, { "B", "555-1" }, { "C", "555-2" } })
        ASSERT_EQ(Add(MakeContact(name, fax)), 0);
    EXPECT_THAT(Enumerate("PRS_PHONE"), testing::ElementsAre(2, 3, 1));
    // Name N0 becomes record 4, so Ni is record i + 4 and N999 is record 1003. The contact D added
    // after the loop is record 3004.
    for (int i = 0; i < 3000; ++i) // past the first mapping's pages
        ASSERT_EQ(Add(MakeContact("N" + std::to_string(i), "556-" + std::to_string(i))), 0);
    ASSERT_EQ(Add(MakeContact("D", "555-0")), 0);
    ASSERT_EQ(CL_DeleteItem(book, 1), 0);
    std::vector<int> byNumber = Enumerate("PRS_PHONE");
    // 3 + 3000 + 1 records were added and one was deleted, which leaves 3003. The lowest numbers
    // are 555-0 (3004), 555-1 (2) and 555-2 (3), while 555-3 went with record 1.
    ASSERT_EQ(byNumber.size(), 3003u);
    EXPECT_THAT(std::vector<int>(byNumber.begin(), byNumber.begin() + 3), testing::ElementsAre(3004, 2, 3));
    EXPECT_EQ(byNumber.back(), 1003); // "556-999" sorts last
    EXPECT_EQ(Enumerate("PRS_ID").front(), 2);
    ASSERT_EQ(CL_OptimizeSuspend(book), 0);
}

TEST_F(PhoneBookTest, NumberLookUpsAfterBulkAddsFindEveryRecordInThePassAndAfterReopening)
{
    // Probes with a name that no stored contact has and leaves out no record, so the answer is the
    // lowest live record with that number, or 0.
    auto duplicateOf = [&](const std::string& fax) {
        ContactRecord probe = MakeContact("other", fax);
        return CL_VerifyIfDuplicated(book, &probe, 0);
    };
    ASSERT_EQ(CL_OptimizeStart(book), 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Add(MakeContact("A" + std::to_string(i), "555-" + std::to_string(i))), 0);
    // This look-up falls between two runs of adds on purpose. Whatever it prepares for searching
    // must also take in the records added, changed and renumbered after it, which the later
    // look-ups check.
    EXPECT_EQ(duplicateOf("555-999"), 1000);
    for (int i = 0; i < 1000; ++i) // the same numbers again, under other names
        ASSERT_EQ(Add(MakeContact("B" + std::to_string(i), "555-" + std::to_string(i))), 0);
    ASSERT_EQ(Add(MakeContact("C", "555-new")), 0);
    // Record 1 (A0) and record 1001 (B0) both have 555-0, and the lower number is reported.
    EXPECT_EQ(duplicateOf("555-0"), 1);
    EXPECT_EQ(duplicateOf("555-new"), 2001);
    ContactRecord changed;
    // Record 1500 is B499, since the second run starts at 1001. Its number 555-499 is then
    // replaced, which leaves record 500 as the only one with it.
    ASSERT_EQ(CL_GetItem(book, &changed, 1500), 0);
    Put(changed.faxNumber, "555-changed");
    ASSERT_EQ(CL_ModifyItem(book, 1500, &changed), 0);
    ASSERT_EQ(Add(MakeContact("D", "555-late")), 0);
    ASSERT_EQ(CL_OptimizeSuspend(book), 0);
    ASSERT_EQ(CL_ClosePhoneBook(book), 0);

    int error = -1;
    // The new handle goes back into book, so that the look-ups below use it and TearDown closes
    // it.
    book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(duplicateOf("555-changed"), 1500);
    EXPECT_EQ(duplicateOf("555-late"), 2002);
    EXPECT_EQ(duplicateOf("555-499"), 500);
    ContactRecord probe = MakeContact("other", "555-499");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 500), 0); // 1500 took another number
    // The unchanged neighbour for comparison: 555-498 belongs to records 499 and 1499, so leaving
    // out 499 finds 1499.
    probe = MakeContact("other", "555-498");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 499), 1499);
}

TEST_F(PhoneBookTest, ModifyKeepsTheNumberAndTheLookUpsFollow)
{
    ASSERT_EQ(Add(MakeContact("A", "555-0001")), 0);
    ASSERT_EQ(Add(MakeContact("B", "555-0002")), 0);
    ContactRecord changed = MakeContact("A2", "555-0001");
    ASSERT_EQ(CL_ModifyItem(book, 1, &changed), 0);
    ContactRecord old = MakeContact("A", "555-0001");
    // The look-up has to forget the old name and find the new one under the same record number. A
    // stale entry would also make the add of the old form below fail as already stored.
    EXPECT_EQ(CL_VerifyIfExists(book, &old, 1), 0);
    EXPECT_EQ(CL_VerifyIfExists(book, &changed, 1), 1);
    EXPECT_EQ(Add(old), 0); // the old form is free again
    // Only records 1 to 3 exist at this point. Number 9 lies above the range and 0 below it, and
    // both give kListDbNoSuchRecord.
    EXPECT_EQ(CL_ModifyItem(book, 9, &changed), kListDbNoSuchRecord);
    EXPECT_EQ(CL_DeleteItem(book, 0), kListDbNoSuchRecord);
}

TEST_F(PhoneBookTest, NeverReadsOrWritesBeyondAField)
{
    ContactRecord record = MakeContact("x", "555");
    // Reading this name as a C string would run on into the next field. The stored value has to
    // stop at the field's width of 31 characters, and company must still read "Acme".
    memset(record.name, 'N', sizeof record.name); // no terminator at all
    // A two-byte character across the stored width (31 bytes) is not split.
    std::string city(30, 'c');
    city += "\xC3\xA9";
    // These are 32 bytes: 30 letters and one two-byte character. Cutting at 31 would leave half a
    // character, so the whole character is dropped and 30 letters remain.
    memcpy(record.city, city.data(), city.size());
    ASSERT_EQ(Add(record), 0);
    ContactRecord back;
    ASSERT_EQ(CL_GetItem(book, &back, 1), 0);
    EXPECT_EQ(std::string(back.name), std::string(31, 'N'));
    EXPECT_EQ(std::string(back.company), "Acme");
    EXPECT_EQ(std::string(back.city), std::string(30, 'c'));
    auto dumped = DumpWithDbfdump(folder + "Clients.PHB");
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_EQ(dumped[0]["NAME"], std::string(31, 'N'));
    EXPECT_EQ(dumped[0]["COMPANY"], "Acme");
}

TEST_F(PhoneBookTest, HandlesShareOneTable)
{
    int error = -1;
    DBHANDLE second = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Add(MakeContact("A", "1")), 0);
    ASSERT_EQ(Add(MakeContact("B", "2")), 0);
    ASSERT_EQ(CL_DeleteItem(second, 1), 0);
    // The pack through the second handle moves B from record 2 to record 1. The first handle must
    // see the new count and numbering at once, without being opened again.
    ASSERT_EQ(CL_Pack(second), 0);
    EXPECT_EQ(Count(), 1);
    ContactRecord read;
    ASSERT_EQ(CL_GetItem(book, &read, 1), 0);
    EXPECT_STREQ(read.name, "B");
    EXPECT_EQ(CL_ClosePhoneBook(second), 0);
}

// Four threads add 500 contacts each under their own names, plus one shared contact that they all
// try. That makes 4 * 500 + 1 = 2001 records, and a lost add or a doubled shared contact would
// change the count.
TEST_F(PhoneBookTest, ThreadsAddingThroughTheirOwnHandlesLoseNothing)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([this, t] {
            int error = -1;
            DBHANDLE own = CL_OpenPhoneBook(path.c_str(), &error);
            for (int i = 0; i < 500; ++i) {
                // Every thread also tries the others' first contact: exactly one add wins.
                ContactRecord shared = MakeContact("shared", "555");
                // The result of this add is not checked, because it depends on which thread came
                // first. The next call overwrites error, so the check below concerns only the
                // thread's own contact.
                CL_AddItem(own, &shared, &error, 0);
                ContactRecord mine = MakeContact("T" + std::to_string(t) + "-" + std::to_string(i), "555");
                CL_AddItem(own, &mine, &error, 0);
                EXPECT_EQ(error, 0);
            }
            CL_ClosePhoneBook(own);
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(Count(), 2001);
    EXPECT_THAT(DumpWithDbfdump(folder + "Clients.PHB"), testing::SizeIs(2001));
}

TEST_F(PhoneBookTest, BulkModeKeepsTheRulesAndCountsAtTheEnd)
{
    ASSERT_EQ(CL_OptimizeStart(book), 0);
    // Record i + 1 holds Pi, and the numbers repeat after 100 records: 555-1 belongs to records 2,
    // 102, 202 and so on. The contact refused below is P7, stored as record 8.
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(Add(MakeContact("P" + std::to_string(i), "555-" + std::to_string(i % 100))), 0);
    EXPECT_EQ(Add(MakeContact("P7", "555-7")), kListDbAlreadyStored);
    // Records read and rewritten in the pass, before and after the ones it added.
    ContactRecord first;
    ASSERT_EQ(CL_GetItem(book, &first, 1), 0);
    first.faxesSent = 9;
    ASSERT_EQ(CL_ModifyItem(book, 1, &first), 0);
    ASSERT_EQ(CL_DeleteItem(book, 2), 0);
    ASSERT_EQ(Add(MakeContact("Last", "555-1")), 0);
    ContactRecord last;
    // The 2500 records of the loop come first, so the contact just added is 2501. It is read back
    // and renamed before the pass ends.
    ASSERT_EQ(CL_GetItem(book, &last, 2501), 0);
    EXPECT_STREQ(last.name, "Last");
    Put(last.name, "Renamed");
    ASSERT_EQ(CL_ModifyItem(book, 2501, &last), 0);
    ContactRecord probe = MakeContact("x", "555-1");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), 102); // 2, the first with it, is deleted
    EXPECT_EQ(CL_VerifyIfExists(book, &last, 1), 2501);
    ASSERT_EQ(CL_OptimizeSuspend(book), 0);
    // The first suspend ended the pass, so a second one has nothing to end and is refused.
    EXPECT_EQ(CL_OptimizeSuspend(book), kListDbBadArgument);
    EXPECT_EQ(Count(), 2501);
    auto dumped = DumpWithDbfdump(folder + "Clients.PHB");
    // The dump has a row for the deleted record 2 as well. Row index and record number therefore
    // differ by exactly one: row 0 is record 1 and row 2500 is record 2501.
    ASSERT_THAT(dumped, testing::SizeIs(2501));
    EXPECT_EQ(dumped[0]["NROF_SENT"], "9");
    EXPECT_EQ(dumped[2500]["NAME"], "Renamed");
    ContactRecord second;
    EXPECT_EQ(CL_GetItem(book, &second, 2), kListDbDeletedRecord);
}

TEST_F(PhoneBookTest, DeletesBothFiles)
{
    ASSERT_EQ(CL_ClosePhoneBook(book), 0);
    // Cleared so that TearDown does not close the same handle a second time.
    book = nullptr;
    EXPECT_EQ(CL_DeletePhoneBook(path.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "Clients.PHB"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Clients_P.MDX"));
    EXPECT_EQ(CL_DeletePhoneBook(path.c_str()), kListDbMissing);
}

// Deleting the phone book in the middle of a bulk pass must not disturb the open handle, and
// ending the pass or closing the handle must not bring the files back.
TEST_F(PhoneBookTest, DeletedWhileOpenLeavesNoFileBehindWhenClosed)
{
    ASSERT_EQ(CL_OptimizeStart(book), 0);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Add(MakeContact("c" + std::to_string(i), "555-" + std::to_string(i))), 0);
    ASSERT_EQ(CL_DeletePhoneBook(path.c_str()), 0);
    // Still usable through the handle until it is closed.
    ContactRecord read;
    // Contact c49 is the fiftieth one added, so it is record 50 and still readable after the
    // delete.
    ASSERT_EQ(CL_GetItem(book, &read, 50), 0);
    EXPECT_STREQ(read.name, "c49");
    EXPECT_EQ(CL_OptimizeSuspend(book), 0);
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
    book = nullptr;
    EXPECT_FALSE(std::filesystem::exists(folder + "Clients.PHB"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Clients_P.MDX"));

    // A phone book made again under the name starts empty.
    ASSERT_EQ(CL_CreatePhoneBook(path.c_str()), 0);
    int error = -1;
    book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(Count(), 0);
    // In the deleted phone book 555-7 belonged to record 8. The answer 0 shows that nothing of the
    // old records or their look-up data passes to the new book of the same name.
    ContactRecord probe = MakeContact("other", "555-7");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), 0);
}

} // namespace
