// Tables written by other programs: columns of another type than ours, declared code pages,
// and tables only read.
#include <gmock/gmock.h>

#include <cstring>
#include <fstream>

#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

namespace {

const std::vector<ForeignColumn> kPhoneBookColumns
    = { { "NAME", 'C', 31 }, { "FAX_NUMBER", 'C', 63 }, { "COMPANY", 'C', 31 }, { "NROF_SENT", 'N', 11 } };

// The enumeration test expects all three records, so returning 1 has to let the walk go on.
int Collect(int recno, void* context)
{
    static_cast<std::vector<int>*>(context)->push_back(recno);
    return 1;
}

// Checks both directions for a column whose type does not match: it reads as empty, an update
// leaves its stored bytes alone, and a new record gets blanks there. The other columns of the same
// record must still be read and written.
TEST(ForeignTables, ColumnOfAnotherTypeCountsAsAbsentAndKeepsItsBytes)
{
    // A catalogue saved by an office suite: the comment is a memo (a pointer into a .dbt file).
    std::string path = FreshFolder("memo") + "FaxLists.dbf";
    WriteForeignTable(path,
        { { "LISTNAME", 'C', 100 }, { "FILENAME", 'C', 254 }, { "NUMREC", 'N', 11 }, { "COMMENT", 'M', 10 } },
        { { "Clients", "Clients.PHB", "         3", "        17" } }, 0x03);
    int error = -1;
    DBHANDLE lists = FaxListsDatabase_Open(path.c_str(), &error);
    ASSERT_NE(lists, nullptr) << error;
    FaxListEntry entry;
    ASSERT_EQ(FaxLists_GetItem(lists, 1, &entry), 0);
    EXPECT_STREQ(entry.listName, "Clients");
    EXPECT_EQ(int(entry.contactCount), 3);
    EXPECT_STREQ(entry.comment, "");
    // Gives the update a comment to write, so that the pointer surviving below proves the column
    // was skipped and not merely rewritten with the same value.
    Put(entry.comment, "text that would spoil the pointer");
    entry.contactCount = 4;
    ASSERT_EQ(FaxLists_SetItem(lists, 1, &entry), 0);
    FaxListEntry added;
    memset(&added, 0, sizeof added);
    Put(added.listName, "Prospects");
    Put(added.phoneBookFile, "Prospects.PHB");
    Put(added.comment, "also not stored");
    ASSERT_EQ(FaxLists_AddList(lists, &added, &error), 0);
    ASSERT_EQ(FaxListsDatabase_Close(lists), 0);

    std::string bytes = FileBytes(path);
    // The first record starts at 161, after the header, and each record takes 376 bytes including
    // its leading deletion flag. NUMREC of record 1 is therefore at 161 + 1 + 100 + 254 = 516.
    size_t first = 32 + 4 * 32 + 1;
    size_t recordLength = 1 + 100 + 254 + 11 + 10;
    EXPECT_EQ(bytes.substr(first + 1 + 100 + 254, 11), "          4");
    EXPECT_EQ(bytes.substr(first + recordLength - 10, 10), "        17");
    EXPECT_EQ(bytes.substr(first + 2 * recordLength - 10, 10), std::string(10, ' ')); // no memo
}

// Bytes behind a zero must not leak into the text read, nor into the comparison that finds
// duplicates.
TEST(ForeignTables, TextEndedByAZeroByteReadsUpToIt)
{
    using namespace std::string_literals;
    std::string path = FreshFolder("zero-ended") + "Book";
    // The zeros sit at offsets 3, 8, 16 and 0, and the last name fills all 31 bytes of its column
    // without one. The s suffix is needed because a plain literal would end at the first zero when
    // turned into a string.
    const std::vector<std::string> names = { "Ann\0xxxxxxxxxxx"s, "12345678\0zz"s, "1234567890123456\0q"s, "\0hidden"s,
        "Thirty one characters, no zero."s };
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < names.size(); ++i)
        rows.push_back({ names[i], "555-" + std::to_string(i) + "\0"s + "999", "Co", "          0" });
    WriteForeignTable(path + ".PHB", kPhoneBookColumns, rows, 0x00);
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr) << error;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        ContactRecord c;
        ASSERT_EQ(CL_GetItem(book, &c, int(i) + 1), 0);
        // Without a zero, find gives npos and substr keeps the whole name.
        EXPECT_EQ(std::string(c.name), names[i].substr(0, names[i].find('\0')));
        EXPECT_EQ(std::string(c.faxNumber), "555-" + std::to_string(i));
        // The name differs on purpose, so the match can only come from the number, whose stored
        // form still has 999 behind the zero.
        ContactRecord probe = MakeContact("other", "555-" + std::to_string(i));
        EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), int(i) + 1);
    }
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
}

// Each case reads a name stored by the other program, adds one of ours, and then compares the raw
// bytes on disk, since reading back through the library could hide an encoding error made in both
// directions.
TEST(ForeignTables, DeclaredCodePageIsReadAndWritten)
{
    struct Case {
        const char* what;
        unsigned char languageDriver;
        std::string storedName; // as the other program wrote it
        std::string name; // as we read it
        std::string written; // what we add
        std::string writtenStored; // in the table's code page
    };
    // In cp437 the emoji has no counterpart and is stored as a single question mark, while ö and é
    // become 0x94 and 0x82. In cp1252 the euro sign is 0x80. Driver byte 0 leaves the UTF-8 bytes
    // as they are.
    for (const Case& c : { Case { "DOS cp437", 0x01, "M\x81ller", "Müller", "Ström é😀", "Str\x94m \x82?" },
             Case { "Windows cp1252", 0x03, "Caf\xE9", "Café", "Señor €", "Se\xF1or \x80" },
             Case { "none declared: UTF-8", 0x00, "Zoë", "Zoë", "Ström", "Ström" } }) {
        SCOPED_TRACE(c.what);
        std::string folder = FreshFolder("codepage");
        WriteForeignTable(
            folder + "Book.PHB", kPhoneBookColumns, { { c.storedName, "555-0100", "Acme" } }, c.languageDriver);
        int error = -1;
        DBHANDLE book = CL_OpenPhoneBook((folder + "Book").c_str(), &error);
        ASSERT_NE(book, nullptr) << error;
        ContactRecord read;
        ASSERT_EQ(CL_GetItem(book, &read, 1), 0);
        EXPECT_EQ(std::string(read.name), c.name);
        EXPECT_NE(CL_VerifyIfExists(book, &read, 1), 0);
        ContactRecord added = MakeContact(c.written, "555-0200");
        CL_AddItem(book, &added, &error, 0);
        ASSERT_EQ(error, 0);
        // Must find record 2 even in the cp437 case, where the table holds a question mark in
        // place of the emoji.
        EXPECT_EQ(CL_VerifyIfExists(book, &added, 1), 2);
        ASSERT_EQ(CL_ClosePhoneBook(book), 0);

        std::string bytes = FileBytes(folder + "Book.PHB");
        // Skips the 161-byte header and one 137-byte record, giving 298; the extra 1 below steps
        // over the deletion flag to NAME, the first column.
        size_t second = 32 + 4 * 32 + 1 + (1 + 31 + 63 + 31 + 11);
        EXPECT_EQ(bytes.substr(second + 1, c.writtenStored.size()), c.writtenStored);
    }
}

// Runs counting, reading, duplicate search and sorted enumeration, then requires the file to be
// byte for byte the same, wrong header count included.
TEST(ForeignTables, TableOnlyReadIsNotChangedOnDisk)
{
    std::string folder = FreshFolder("readonly");
    std::string file = folder + "Book.PHB";
    // A stale header count as well: three records on disk, the header claims one.
    WriteForeignTable(file, kPhoneBookColumns,
        { { "Ann", "555-0100", "Acme" }, { "Bob", "555-0101", "Bolt" }, { "Cid", "555-0100", "Cogs" } }, 0x01);
    std::string stale = FileBytes(file);
    // Lowest byte of the record count; the other three are already zero for so few rows.
    stale[4] = 1;
    std::ofstream(file, std::ios::binary) << stale;
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook((folder + "Book").c_str(), &error);
    ASSERT_NE(book, nullptr) << error;
    int count = 0;
    EXPECT_EQ(CL_GetRecCount(book, &count), 0);
    EXPECT_EQ(count, 3);
    ContactRecord read;
    ASSERT_EQ(CL_GetItem(book, &read, 3), 0);
    // Records 1 and 3 share 555-0100. With 3 passed as the last argument the answer must be the
    // other holder, not the record itself.
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &read, 3), 1);
    std::vector<int> order;
    EXPECT_EQ(CL_EnumItems(book, "PRS_PHONE", Collect, &order), 0);
    // Sorted by number, with the two equal numbers in record order, and Bob's 555-0101 last.
    EXPECT_THAT(order, testing::ElementsAre(1, 3, 2));
    ASSERT_EQ(CL_ClosePhoneBook(book), 0);
    // Closing must not correct the count of 1 either.
    EXPECT_EQ(FileBytes(file), stale);
}

} // namespace
