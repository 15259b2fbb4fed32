// Tables edited, truncated or locked by other programs, and a process killed in a bulk add.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

namespace {

// The phone book's record length: the flag byte and the fields' widths.
constexpr long kContactLength = 532;

// Makes a phone book in which record i is named "C<i>" with the number "555-<i>", so the tests can
// tell records apart by content. The book is closed before returning, so table and index are on
// disk and can be damaged. The returned path has no extension, as the CL_ calls take it; add
// ".PHB" to reach the file itself.
std::string MakePhoneBook(const std::string& folder, int contacts)
{
    std::string path = folder + "Book";
    EXPECT_EQ(CL_CreatePhoneBook(path.c_str()), 0);
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    for (int i = 1; i <= contacts; ++i) {
        ContactRecord c = MakeContact("C" + std::to_string(i), "555-" + std::to_string(i));
        CL_AddItem(book, &c, &error, 0);
        EXPECT_EQ(error, 0);
    }
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
    return path;
}

// Opening for both input and output keeps the existing contents, so the bytes are overwritten in
// place. Opened for output alone, the file would be emptied.
void PokeBytes(const std::string& path, long offset, const std::string& bytes)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// Lowest byte first, the order the table header uses on any machine: 40 becomes 28 00 00 00 in
// hex.
std::string LittleEndian32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(value >> (8 * i));
    return bytes;
}

// Reads the 16-bit header length at bytes 8 and 9, low byte first. Record n starts at this length
// plus (n - 1) * kContactLength. The bytes are unsigned, so a value above 127 does not turn
// negative when combined.
long HeaderLength(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char bytes[12];
    file.read(reinterpret_cast<char*>(bytes), 12);
    return bytes[8] | (bytes[9] << 8);
}

// Goes through a full open, add and close, which gives the library its chance to mend a damaged
// table by writing to it.
void AddOne(const std::string& phoneBook)
{
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(phoneBook.c_str(), &error);
    ASSERT_NE(book, nullptr);
    ContactRecord c = MakeContact("Added", "555-0000");
    CL_AddItem(book, &c, &error, 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
}

// Opens the book just to count its records. If it does not open, the negated error code comes back
// and shows up in the failed comparison.
int CountOf(const std::string& phoneBook)
{
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(phoneBook.c_str(), &error);
    if (!book)
        return -error;
    int count = -1;
    CL_GetRecCount(book, &count);
    CL_ClosePhoneBook(book);
    return count;
}

// The size of the file decides how many records there are, and the count in the header does not.
// Each case damages a fresh book of five contacts, counts it, then adds one contact and checks the
// repaired file.
TEST(DamagedTables, HeaderCountThatDisagreesWithTheFileSize)
{
    std::string folder = FreshFolder("counts");
    std::string path = MakePhoneBook(folder, 5);
    std::string file = path + ".PHB";
    long header = HeaderLength(file);

    struct Case {
        const char* what;
        uint32_t headerCount;
        long cutAt; // file size to keep, -1 for all
        int expected;
    };
    // A header count of 40 or 2 still gives the five records present. The cut at three records and
    // 100 bytes gives 3, as the partial fourth is dropped. The cut right after the fifth record
    // takes just the end marker and loses nothing.
    for (Case c : { Case { "count too high", 40, -1, 5 }, Case { "count stale after a crash", 2, -1, 5 },
             Case { "half a record at the end", 5, header + 3 * kContactLength + 100, 3 },
             Case { "no end marker", 5, header + 5 * kContactLength, 5 } }) {
        SCOPED_TRACE(c.what);
        // The same folder name is used again, so `file` and `path` from above stay right for the
        // new book.
        MakePhoneBook(FreshFolder("counts"), 5);
        PokeBytes(file, 4, LittleEndian32(c.headerCount));
        if (c.cutAt >= 0)
            std::filesystem::resize_file(file, uintmax_t(c.cutAt));
        std::string before = FileBytes(file);
        EXPECT_EQ(CountOf(path), c.expected);
        // Reading changes nothing on disk; the first write mends the header and the end.
        EXPECT_EQ(FileBytes(file), before);
        AddOne(path);
        EXPECT_THAT(DumpWithDbfdump(file), testing::SizeIs(c.expected + 1));
        // Whole records and one byte of end marker. For the case cut to three records that is the
        // header, 4 * 532 and 1, so the half record has been overwritten and not kept.
        EXPECT_EQ(std::filesystem::file_size(file), uintmax_t(header + (c.expected + 1) * kContactLength + 1));
    }
}

TEST(DamagedTables, RecordWithABadDeletionFlagIsReportedAndSkipped)
{
    std::string path = MakePhoneBook(FreshFolder("flag"), 3);
    std::string file = path + ".PHB";
    // Hits the first byte of record 2, its deletion flag. A table marks a live record with a space
    // and a deleted one with '*', so '#' is neither.
    PokeBytes(file, HeaderLength(file) + kContactLength, "#");
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr);
    ContactRecord read;
    EXPECT_EQ(CL_GetItem(book, &read, 2), kListDbDamagedRecord);
    // The caller's struct comes back empty, not with the bytes of the damaged record.
    EXPECT_STREQ(read.name, "");
    EXPECT_EQ(CL_GetItem(book, &read, 3), 0);
    EXPECT_STREQ(read.name, "C3");
    // Equal to what record 2 still holds behind its flag. The look-up must not find it, just as
    // the enumeration below passes from 1 to 3.
    ContactRecord second = MakeContact("C2", "555-2");
    EXPECT_EQ(CL_VerifyIfExists(book, &second, 1), 0);
    std::vector<int> order;
    CL_EnumItems(
        book, "PRS_PHONE",
        [](int recno, void* context) {
            static_cast<std::vector<int>*>(context)->push_back(recno);
            return 1;
        },
        &order);
    EXPECT_THAT(order, testing::ElementsAre(1, 3));
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
}

// A file that is no table must fail to open with a format error, and so must a well-formed table
// that lacks the field to be searched by.
TEST(DamagedTables, FilesThatAreNoTableAreRefused)
{
    std::string folder = FreshFolder("garbage");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The pieces with zero bytes are given a length, as a plain literal would end at the first
    // zero.
    std::string wrongLength = std::string("\x03\x7e\x01\x01", 4) + LittleEndian32(0)
        + std::string("\x41\x00\x09\x00", 4) + std::string(20, '\0') + "FAX_NUMBER" + std::string(1, '\0') + "C"
        + std::string(4, '\0') + "\x3f" + std::string(15, '\0') + "\x0d";
    for (const Case& c :
        { Case { "empty", "" }, Case { "text", "hello, this is not a table at all, " + std::string(80, 'x') },
            Case { "record length that disagrees with the fields", wrongLength } }) {
        SCOPED_TRACE(c.what);
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the open below.
        std::ofstream(folder + "Bad.PHB", std::ios::binary | std::ios::trunc) << c.bytes;
        int error = -1;
        EXPECT_EQ(CL_OpenPhoneBook((folder + "Bad").c_str(), &error), nullptr);
        EXPECT_EQ(error, kListDbBadFormat);
    }
    // A table of another kind lacks the key field.
    ASSERT_EQ(AssignList_DatabaseCreate((folder + "Other.DBF").c_str()), 0);
    int error = -1;
    EXPECT_EQ(Remove_DatabaseOpen((folder + "Other.DBF").c_str(), &error, "RMV_PHONE"), nullptr);
    EXPECT_EQ(error, kListDbBadFormat);
}

// Spoils the index, or changes the table behind it, and expects the next open to answer from the
// table as it is now. The index must be rebuilt in each case and saved again at the close.
TEST(DamagedTables, IndexFileThatDoesNotFitTheTableIsBuiltAgain)
{
    struct Case {
        const char* damage;
        std::function<void(const std::string& table, const std::string& index)> apply;
        const char* number; // what record 2's fax number is afterwards
    };
    // An edit in place leaves the size as it was, so the modification time has to give it away.
    // Moving it a full second ahead makes the change visible however fast the test runs.
    auto later = [](const std::string& table) {
        // Another program's edit, one second after our own last write.
        struct stat st { };
        stat(table.c_str(), &st);
        timespec times[2] = { st.st_atim, st.st_mtim };
        times[1].tv_sec += 1;
        utimensat(AT_FDCWD, table.c_str(), times, 0);
    };
    const std::vector<Case> cases = {
        { "missing", [](const std::string&, const std::string& index) { std::filesystem::remove(index); }, "555-2" },
        { "garbage", [](const std::string&, const std::string& index) { std::ofstream(index) << "\x01\x02 not ours"; },
            "555-2" },
        { "cut short",
            [](const std::string&, const std::string& index) {
                std::filesystem::resize_file(index, std::filesystem::file_size(index) / 2);
            },
            "555-2" },
        { "record edited in place by another program",
            [&](const std::string& table, const std::string&) {
                // Skips record 1, the flag byte of record 2 and three fields of 31 bytes to reach
                // the fax number: 532 + 1 + 93 = 626 bytes past the header. The new number is as
                // long as the old one.
                PokeBytes(table, HeaderLength(table) + kContactLength + 1 + 3 * 31, "555-9");
                later(table);
            },
            "555-9" },
        { "record added by another program",
            [&](const std::string& table, const std::string&) {
                ASSERT_EQ(
                    RunCommand("dbfadd " + ShellQuote(table) + " Late '' '' 555-3 '' '' '' '' '' '' '' '' 0 ''"), 0);
            },
            "555-2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        std::string folder = FreshFolder("index");
        std::string path = MakePhoneBook(folder, 3);
        std::string table = path + ".PHB";
        std::string index = folder + "Book_P.MDX";
        ASSERT_TRUE(std::filesystem::exists(index));
        // dbfadd opens only files named .dbf.
        std::filesystem::rename(table, folder + "Book.dbf");
        c.apply(folder + "Book.dbf", index);
        // Renaming there and back keeps the contents and the modification time, so the renames
        // themselves do not look like an edit of the table.
        std::filesystem::rename(folder + "Book.dbf", table);

        int error = -1;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        ASSERT_NE(book, nullptr);
        // The name matches no contact, so the result can come from the number alone. It is the
        // record number, and the last argument of 0 leaves no record out.
        ContactRecord probe = MakeContact("other", c.number);
        EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), 2);
        probe = MakeContact("other", "555-1");
        EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), 1);
        ASSERT_EQ(CL_ClosePhoneBook(book), 0);
        // The rebuilt look-ups were saved, and serve the next open.
        EXPECT_EQ(FileBytes(index).substr(0, 6), "SWLIDX");
        // Opened a second time to show that the saved index can be read back and still gives
        // record 1.
        book = CL_OpenPhoneBook(path.c_str(), &error);
        EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), 1);
        ASSERT_EQ(CL_ClosePhoneBook(book), 0);
    }
}

// A child process changes a number that the index covers and ends without closing. The old index
// would still lead from 555-2 to record 2, so it must be gone from disk by then, and the next open
// must build it from the table.
TEST(DamagedTables, ProcessEndedAfterAChangeLeavesNoIndexFileThatSeemsToFit)
{
    std::string folder = FreshFolder("index-crash");
    std::string path = MakePhoneBook(folder, 3);
    std::string index = folder + "Book_P.MDX";
    ASSERT_TRUE(std::filesystem::exists(index));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path. Returning would let it carry on with the
    // parent's tests, and exit would run the parent's clean-up a second time.
    if (child == 0) {
        int error = -1;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        ContactRecord c;
        if (!book || CL_GetItem(book, &c, 2) != 0)
            _exit(2);
        Put(c.faxNumber, "555-9");
        _exit(CL_ModifyItem(book, 2, &c) == 0 ? 0 : 3); // ends without closing anything
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Tested before the exit code, which has meaning only for a process that ended by itself and
    // was not killed.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(index));
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr);
    ContactRecord probe = MakeContact("other", "555-9");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), 2);
    probe = MakeContact("other", "555-2");
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), 0);
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
}

// The same inode before and after shows that a file was rewritten in place and not replaced by a
// new one. A missing file gives 0.
ino_t InodeOf(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The sent count and the last date are not part of any look-up, so changing them leaves the index
// right and rebuilding it would be wasted work. Just its stamp, which ties it to the state of the
// table, has to be renewed.
TEST(DamagedTables, CountsWrittenBackKeepTheIndexFileUnderANewStamp)
{
    std::string folder = FreshFolder("index-restamp");
    std::string path = MakePhoneBook(folder, 3);
    std::string index = folder + "Book_P.MDX";
    const ino_t inode = InodeOf(index);
    const std::string before = FileBytes(index);
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr);
    ContactRecord c;
    ASSERT_EQ(CL_GetItem(book, &c, 2), 0);
    c.faxesSent = 5;
    Put(c.lastDateSent, "27122026");
    ASSERT_EQ(CL_ModifyItem(book, 2, &c), 0);
    ASSERT_EQ(CL_ClosePhoneBook(book), 0);

    // The same file, rewritten only in its stamp (after the 8-byte mark, 48 bytes).
    const std::string after = FileBytes(index);
    EXPECT_EQ(InodeOf(index), inode);
    ASSERT_EQ(after.size(), before.size());
    // Bytes 8 to 55 are the stamp and must differ, as the table has changed. From byte 56 on come
    // the look-ups, which must be the same to the byte.
    EXPECT_NE(after.substr(8, 48), before.substr(8, 48));
    EXPECT_EQ(after.substr(56), before.substr(56));
    book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr);
    ContactRecord probe = MakeContact("other", "555-2");
    // The index under its new stamp must still serve: the number leads to record 2, and the record
    // with its new count is found there as well.
    EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), 2);
    ASSERT_EQ(CL_GetItem(book, &c, 2), 0);
    EXPECT_EQ(int(c.faxesSent), 5);
    EXPECT_EQ(CL_VerifyIfExists(book, &c, 1), 2);
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
}

// The same sudden end as above, after a change that the index does not cover and, in the second
// case, after one that it does. In the first the index may survive, in the second it must not.
TEST(DamagedTables, ProcessEndedAfterCountsWrittenBack)
{
    struct Case {
        const char* what;
        bool thenNumber; // record 3's number changed after the counts
    };
    for (const Case& c : { Case { "counts only", false }, Case { "counts, then a number", true } }) {
        SCOPED_TRACE(c.what);
        std::string folder = FreshFolder("index-crash-counts");
        std::string path = MakePhoneBook(folder, 3);
        std::string index = folder + "Book_P.MDX";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int error = -1;
            DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
            ContactRecord r;
            if (!book || CL_GetItem(book, &r, 2) != 0)
                _exit(2);
            // Record 2 gets its new count in both cases. Record 3 is then read into the same
            // struct, so the number set next belongs to record 3.
            r.faxesSent = 7;
            if (CL_ModifyItem(book, 2, &r) != 0 || CL_GetItem(book, &r, 3) != 0)
                _exit(3);
            Put(r.faxNumber, "555-9");
            // The || binds before the ?:, so the child exits with 0 if no number was to be written
            // or if writing it worked, and with 4 if it failed.
            _exit(!c.thenNumber || CL_ModifyItem(book, 3, &r) == 0 ? 0 : 4); // ends without closing anything
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        // An index file that still fits the look-ups may stay; one that does not never does.
        EXPECT_EQ(std::filesystem::exists(index), !c.thenNumber);
        int error = -1;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        ASSERT_NE(book, nullptr);
        ContactRecord r;
        ASSERT_EQ(CL_GetItem(book, &r, 2), 0);
        EXPECT_EQ(int(r.faxesSent), 7);
        EXPECT_EQ(CL_VerifyIfExists(book, &r, 1), 2);
        ContactRecord probe = MakeContact("other", "555-9");
        // With the number changed, 555-9 leads to record 3 and 555-3 to nothing; without the
        // change it is the other way round.
        EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), c.thenNumber ? 3 : 0);
        probe = MakeContact("other", "555-3");
        EXPECT_EQ(CL_VerifyIfDuplicated(book, &probe, 0), c.thenNumber ? 0 : 3);
        EXPECT_EQ(CL_ClosePhoneBook(book), 0);
    }
}

// Here the handle stays open while another program appends, so the library has to notice the
// change at the next call and not just at the next open.
TEST(DamagedTables, RowAddedByAnotherProgramIsFoundThroughAnOpenHandle)
{
    std::string path = FreshFolder("external") + "FaxLists.dbf";
    ASSERT_EQ(FaxListDatabase_Create(path.c_str()), 0);
    int error = -1;
    DBHANDLE lists = FaxListsDatabase_Open(path.c_str(), &error);
    ASSERT_NE(lists, nullptr);
    FaxListEntry first;
    memset(&first, 0, sizeof first);
    Put(first.listName, "First");
    FaxLists_AddList(lists, &first, &error);
    EXPECT_EQ(FaxLists_SearchListName(lists, "Outside"), 0); // the look-up is built now

    // shapelib's dbfadd appends a row and rewrites the header behind our back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(RunCommand("dbfadd " + ShellQuote(path) + " Outside Outside.PHB 7 'from dbfadd' 2>&1"), 0);
    EXPECT_EQ(FaxLists_SearchListName(lists, "outside"), 2);
    FaxListEntry read;
    ASSERT_EQ(FaxLists_GetItem(lists, 2, &read), 0);
    EXPECT_STREQ(read.phoneBookFile, "Outside.PHB");
    EXPECT_EQ(int(read.contactCount), 7);
    EXPECT_STREQ(read.comment, "from dbfadd");
    EXPECT_EQ(FaxListsDatabase_Close(lists), 0);
}

// Two changes under an open handle. A rename puts another file at the path while the handle could
// still be reading the old one; writing in place keeps the file but ruins its contents.
TEST(DamagedTables, TableReplacedOrSpoiledWhileOpen)
{
    std::string folder = FreshFolder("replaced");
    std::string path = folder + "RmvLists.dbf";
    ASSERT_EQ(RemoveLists_DatabaseCreate(path.c_str()), 0);
    int error = -1;
    DBHANDLE lists = RemoveLists_DatabaseOpen(path.c_str(), &error, "LISTNAME");
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(RemoveLists_SearchListName(lists, "Fresh"), 0);

    // Another program saves a new file over the old name.
    std::string other = folder + "elsewhere.dbf";
    ASSERT_EQ(RemoveLists_DatabaseCreate(other.c_str()), 0);
    ASSERT_EQ(RunCommand("dbfadd " + ShellQuote(other) + " Fresh Fresh.DBF 2"), 0);
    std::filesystem::rename(other, path);
    // Record 1 of the new file. The file first opened had no rows, so the answer cannot come from
    // it.
    EXPECT_EQ(RemoveLists_SearchListName(lists, "Fresh"), 1);

    // Then spoils it in place: the calls fail with a code and nothing is written.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a table";
    int count = -1;
    EXPECT_EQ(RemoveLists_GetRecCount(lists, &count), kListDbBadFormat);
    // The search has no way to return an error code, so a table that cannot be read gives the same
    // 0 as a name that is not there.
    EXPECT_EQ(RemoveLists_SearchListName(lists, "Fresh"), 0);
    RemoveListEntry entry;
    memset(&entry, 0, sizeof entry);
    Put(entry.listName, "New");
    EXPECT_NE(RemoveLists_AddList(lists, &entry, &error), 0);
    // Still the 11 bytes written above: the failed add must not have put a header or a record into
    // a file it could not read.
    EXPECT_EQ(std::filesystem::file_size(path), strlen("not a table"));
    Database_Close(lists, kKindRemoveLists);
}

// Columns are found by their names, not by position or width. A column missing from the file reads
// as empty, and one that we do not know survives a write to its row.
TEST(DamagedTables, TableWrittenByShapelibIsReadAndExtended)
{
    // Other widths and another column order than ours, and a column we do not know.
    std::string folder = FreshFolder("shapelib");
    std::string file = folder + "Imported.dbf";
    // Made as .dbf, the name the tools accept, and renamed to .PHB before our own open.
    ASSERT_EQ(RunCommand("dbfcreate " + ShellQuote(file)
                  + " -s FAX_NUMBER 20 -s NAME 40 -s EXTRA 5 -s EMAIL 63 -n NROF_SENT 6 0 2>&1"),
        0);
    ASSERT_EQ(
        RunCommand("dbfadd " + ShellQuote(file) + " 555-0100 'Anna Long Name Longer Than Thirty-One Bytes' xx a@b.c 4"),
        0);
    std::filesystem::rename(file, folder + "Imported.PHB");

    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook((folder + "Imported").c_str(), &error);
    ASSERT_NE(book, nullptr) << error;
    ContactRecord read;
    ASSERT_EQ(CL_GetItem(book, &read, 1), 0);
    EXPECT_STREQ(read.faxNumber, "555-0100");
    EXPECT_STREQ(read.name, "Anna Long Name Longer Than Thir"); // cut to the record's width
    EXPECT_STREQ(read.email, "a@b.c");
    EXPECT_EQ(int(read.faxesSent), 4);
    EXPECT_STREQ(read.company, "");

    // Writes the whole record back, after which the column EXTRA must still hold its bytes.
    read.faxesSent = 5;
    ASSERT_EQ(CL_ModifyItem(book, 1, &read), 0);
    ContactRecord added = MakeContact("Bob", "555-0200");
    CL_AddItem(book, &added, &error, 0);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(CL_ClosePhoneBook(book), 0);

    auto dumped = DumpWithDbfdump(folder + "Imported.PHB");
    ASSERT_EQ(dumped.size(), 2u);
    EXPECT_EQ(dumped[0]["NROF_SENT"], "5");
    EXPECT_EQ(dumped[0]["EXTRA"], "xx"); // the unknown column keeps its bytes
    EXPECT_EQ(dumped[1]["NAME"], "Bob");
    EXPECT_EQ(dumped[1]["FAX_NUMBER"], "555-0200");
}

// Writes two records, deletes the second and closes, then reads the file with two outside tools.
// The name with letters beyond ASCII checks that text reaches the file byte for byte.
TEST(DamagedTables, OutsideReadersSeeTheSameValues)
{
    std::string path = FreshFolder("readers") + "MASTERREMOVELIST.dbf";
    ASSERT_EQ(Remove_DatabaseCreate(path.c_str()), 0);
    int error = -1;
    DBHANDLE list = Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE");
    RemoveContactRecord r = MakeRemoved("Zoë Çelik", "(555) 123-4567");
    Put(r.ipAddress, "192.168.100.200");
    Remove_AddItem(list, &r, &error);
    RemoveContactRecord gone = MakeRemoved("Gone", "1");
    Remove_AddItem(list, &gone, &error);
    Database_DeleteItem(list, kKindRemoveList, 2);
    ASSERT_EQ(Database_Close(list, kKindRemoveList), 0);

    auto dumped = DumpWithDbfdump(path);
    ASSERT_EQ(dumped.size(), 2u); // dbfdump shows the deleted slot as well
    EXPECT_EQ(dumped[0]["NAME"], "Zoë Çelik");
    EXPECT_EQ(dumped[0]["FAX_NUMBER"], "(555) 123-4567");
    EXPECT_EQ(dumped[0]["RMV_DATE"], "07032014");
    EXPECT_EQ(dumped[0]["RMV_TIME"], "1405");
    EXPECT_EQ(dumped[0]["IP"], "192.168.100.200");
    auto read = ReadWithDbfread(path);
    ASSERT_EQ(read.size(), 1u); // dbfread leaves deleted records out
    EXPECT_EQ(read[0]["NAME"], "Zoë Çelik");
    EXPECT_EQ(read[0]["RMV_TIME"], "1405");
}

// Checks both directions: a table locked by another process does not open here, and a table open
// here cannot be locked elsewhere until it is closed.
TEST(DamagedTables, TableLockedByAnotherProcessIsNotOpenedForWriting)
{
    std::string folder = FreshFolder("locks");
    std::string path = MakePhoneBook(folder, 1);
    std::string file = path + ".PHB";
    // The script creates this file after it has the lock, so its presence tells the parent that
    // the lock is in place.
    std::string ready = folder + "ready";
    // A POSIX lock held by another process conflicts with ours.
    std::string script = "import fcntl, sys, time\n"
                         "f = open(sys.argv[1], 'r+b')\n"
                         "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                         "open(sys.argv[2], 'w').close()\n"
                         "time.sleep(30)\n";
    // Another process is needed, as POSIX locks belong to a process and two locks of the same one
    // do not conflict.
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        execl("/usr/bin/python3", "python3", "-c", script.c_str(), file.c_str(), ready.c_str(), nullptr);
        // Reached only if the interpreter could not be started. The ready file then never appears
        // and the assertion after the wait fails.
        _exit(127);
    }
    // Waits up to 500 * 10 ms = 5 seconds, well within the 30 seconds for which the script holds
    // the lock.
    for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(ready));
    int error = -1;
    EXPECT_EQ(CL_OpenPhoneBook(path.c_str(), &error), nullptr);
    EXPECT_EQ(error, kListDbLocked);
    kill(holder, SIGKILL);
    // The lock goes when the process ends, so the open below has to wait for that end.
    waitpid(holder, nullptr, 0);

    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr);
    // Exits with 3 if the lock is refused and with 0 if it is granted. LOCK_NB makes a refusal
    // immediate; without it the script would wait for the table to be closed and the test would
    // hang.
    std::string probe = "import fcntl, sys\n"
                        "f = open(sys.argv[1], 'r+b')\n"
                        "try:\n"
                        "    fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                        "except OSError:\n"
                        "    sys.exit(3)\n";
    EXPECT_EQ(RunCommand("/usr/bin/python3 -c " + ShellQuote(probe) + " " + ShellQuote(file)), 3);
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
    EXPECT_EQ(RunCommand("/usr/bin/python3 -c " + ShellQuote(probe) + " " + ShellQuote(file)), 0);
}

// A child adds contacts in a bulk pass and reports each finished add through a pipe until it is
// killed. Whatever was reported must be in the table afterwards, even though the pass was not
// ended and the book not closed.
TEST(DamagedTables, KillDuringABulkAddLosesNoAddThatReturned)
{
    std::string folder = FreshFolder("kill");
    std::string path = folder + "Bulk";
    ASSERT_EQ(CL_CreatePhoneBook(path.c_str()), 0);
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child just writes to the pipe and the parent just reads from it, so each closes the
        // other end.
        close(acks[0]);
        int error = -1;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        if (!book)
            _exit(2);
        CL_OptimizeStart(book);
        for (uint32_t i = 1;; ++i) {
            ContactRecord c = MakeContact("K" + std::to_string(i), "555-" + std::to_string(i));
            CL_AddItem(book, &c, &error, 0);
            if (error != 0)
                _exit(3);
            // The number is sent after the add has returned without an error, so it stands for a
            // contact that may no longer be lost.
            if (write(acks[1], &i, sizeof i) != sizeof i)
                _exit(4);
        }
    }
    // As long as the parent held the writing end open, the reading loop after the kill would wait
    // for ever instead of seeing the end of the pipe.
    close(acks[1]);
    uint32_t acknowledged = 0;
    uint32_t value = 0;
    // Lets enough adds go by that the kill falls in the middle of the bulk pass. A child that ends
    // early closes the pipe and stops the loop.
    while (acknowledged < 4321 && read(acks[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Takes in the reports that were still in the pipe at the kill. Those adds had returned as
    // well, so leaving them out would set the expected count too low.
    while (read(acks[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    close(acks[0]);
    // The child must have died from the signal; its own exits with 2, 3 or 4 mean that a step
    // failed.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(acknowledged, 4321u);

    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr);
    int count = 0;
    ASSERT_EQ(CL_GetRecCount(book, &count), 0);
    EXPECT_GE(uint32_t(count), acknowledged);
    EXPECT_LE(uint32_t(count), acknowledged + 1); // at most the add in flight
    // Looks at the first, the middle and the last reported record. Contact i was added as record
    // i, so record 1 must be named K1; a shifted or torn record would not fit.
    for (uint32_t recno : { 1u, acknowledged / 2, acknowledged }) {
        ContactRecord read;
        ASSERT_EQ(CL_GetItem(book, &read, int(recno)), 0);
        EXPECT_EQ(std::string(read.name), "K" + std::to_string(recno));
    }
    ASSERT_EQ(CL_ClosePhoneBook(book), 0);
    // The table must also take new records after the kill. One more add brings the dump to count +
    // 1 rows.
    AddOne(path);
    EXPECT_EQ(DumpWithDbfdump(path + ".PHB").size(), size_t(count) + 1);
}

} // namespace
