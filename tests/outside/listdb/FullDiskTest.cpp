// Running out of room while contacts are added: a full file system, with and without bulk
// mode, and a table at the 2 GiB that dBASE offsets allow; and a file system that takes no
// writes at all.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/SmallFileSystem.h"

namespace {

// Fills a 256 KiB file system until an add fails, then checks that exactly the adds reported as
// successful are there, first through the library and then through the outside reader.
TEST(FullDisk, AddsFailWithDiskFullAndTheTableReopensIntact)
{
    for (bool bulk : { true, false }) {
        SCOPED_TRACE(bulk ? "bulk add" : "single adds");
        SmallFileSystem disk(FreshFolder("fulldisk") + "mount", 256 * 1024);
        if (!disk.Mounted())
            GTEST_SKIP() << "mounting a small file system needs root";
        std::string path = disk.Folder() + "Book";
        ASSERT_EQ(CL_CreatePhoneBook(path.c_str()), 0);
        int error = -1;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        ASSERT_NE(book, nullptr);
        if (bulk) {
            ASSERT_EQ(CL_OptimizeStart(book), 0);
        }
        int added = 0;
        // The limit only stops a runaway loop: 100000 contacts would have to fit in under three
        // bytes each. A failed add leaves by break before the increment, so added counts successes
        // only.
        for (; added < 100000; ++added) {
            ContactRecord c = MakeContact("Person " + std::to_string(added + 1), "555-" + std::to_string(added));
            if (CL_AddItem(book, &c, &error, 0) != 0)
                break;
        }
        EXPECT_EQ(error, kListDbDiskFull);
        // Guards against a disk that filled up almost at once, which would make the later checks
        // prove little.
        EXPECT_GT(added, 100);
        if (bulk) {
            // Leaving bulk mode and closing must both succeed although the disk is still full.
            EXPECT_EQ(CL_OptimizeSuspend(book), 0);
        }
        EXPECT_EQ(CL_ClosePhoneBook(book), 0);

        book = CL_OpenPhoneBook(path.c_str(), &error);
        ASSERT_NE(book, nullptr);
        int count = 0;
        EXPECT_EQ(CL_GetRecCount(book, &count), 0);
        EXPECT_EQ(count, added);
        // The first and the last successful add; the last is the one most exposed to a write cut
        // short. Names were numbered from 1, so they match the record numbers.
        for (int recno : { 1, added }) {
            ContactRecord read;
            ASSERT_EQ(CL_GetItem(book, &read, recno), 0);
            EXPECT_EQ(std::string(read.name), "Person " + std::to_string(recno));
        }
        EXPECT_EQ(CL_ClosePhoneBook(book), 0);
        // The outside reader gets a copy: the full disk has no room for one.
        std::string copy = FreshFolder("fulldisk-copy") + "Book.PHB";
        std::filesystem::copy_file(path + ".PHB", copy);
        // The dump shows deleted records too, so a failed add left behind as a deleted record
        // would also break this count.
        EXPECT_THAT(DumpWithDbfdump(copy), testing::SizeIs(added));
    }
}

// The contact is added and the handle closed while the disk is still writable; only the reopened
// handle meets the read-only state. Lookups must work there, while add, modify and delete each
// report kListDbReadOnly.
TEST(ReadOnlyDisk, TableIsReadAndRefusesChanges)
{
    SmallFileSystem disk(FreshFolder("readonly-disk") + "mount", 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    std::string path = disk.Folder() + "Book";
    ASSERT_EQ(CL_CreatePhoneBook(path.c_str()), 0);
    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    ContactRecord c = MakeContact("Ann", "555-0100");
    CL_AddItem(book, &c, &error, 0);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(CL_ClosePhoneBook(book), 0);
    ASSERT_TRUE(disk.MakeReadOnly());

    book = CL_OpenPhoneBook(path.c_str(), &error);
    ASSERT_NE(book, nullptr) << error;
    EXPECT_EQ(CL_VerifyIfExists(book, &c, 1), 1);
    ContactRecord other = MakeContact("Bob", "555-0101");
    CL_AddItem(book, &other, &error, 0);
    EXPECT_EQ(error, kListDbReadOnly);
    EXPECT_EQ(CL_ModifyItem(book, 1, &other), kListDbReadOnly);
    EXPECT_EQ(CL_DeleteItem(book, 1), kListDbReadOnly);
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
}

// Root creates the table, then a child process gives up root and tries an add. The folder lets the
// child delete files, so an index file removed during the refused add would really be gone.
TEST(ReadOnlyTable, ChangeRefusedByPermissionsKeepsTheIndexFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a user without write permission is made from root";
    // A folder anyone may change, holding a table only its owner may write.
    char pattern[] = "/tmp/sendwell-listdb-permissions-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = std::string(pattern) + "/";
    // mkdtemp creates the folder for its owner alone, which would keep the child from even opening
    // the table.
    chmod(pattern, 0777);
    std::string path = folder + "Book";
    ASSERT_EQ(CL_CreatePhoneBook(path.c_str()), 0);
    chmod((path + ".PHB").c_str(), 0644);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        int error = -1;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        if (!book)
            _exit(3);
        ContactRecord c = MakeContact("Ann", "555-0100");
        CL_AddItem(book, &c, &error, 0);
        // _exit ends the child without the exit handlers and buffered output inherited from the
        // test program. The codes tell the stages apart: 2 for dropping rights, 3 for opening, 4
        // for an unexpected add result.
        _exit(error == kListDbReadOnly ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The raw wait status is printed, with the exit code in its second byte, so code 4 shows as
    // 1024.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(folder + "Book_P.MDX"));
    std::filesystem::remove_all(pattern);
}

// The file ends 48974 bytes below the limit and a record needs 63845, so the very first add must
// be refused. This is kListDbFull, the table's own limit, as opposed to kListDbDiskFull for a disk
// without room.
TEST(FullTable, AddThatWouldPassTwoGigabytesIsRefusedAsFull)
{
    std::string folder = FreshFolder("fulltable");
    std::string file = folder + "Huge.PHB";
    const uint32_t records = WritePhoneBookAtSizeLimit(file);
    const auto size = std::filesystem::file_size(file);

    int error = -1;
    DBHANDLE book = CL_OpenPhoneBook((folder + "Huge").c_str(), &error);
    ASSERT_NE(book, nullptr) << error;
    ContactRecord c = MakeContact("One too many", "555-0100");
    EXPECT_EQ(CL_AddItem(book, &c, &error, 0), kListDbFull);
    EXPECT_EQ(error, kListDbFull);
    int count = 0;
    EXPECT_EQ(CL_GetRecCount(book, &count), 0);
    EXPECT_EQ(uint32_t(count), records);
    EXPECT_EQ(CL_ClosePhoneBook(book), 0);
    // An unchanged size shows that no part of the refused record was appended.
    EXPECT_EQ(std::filesystem::file_size(file), size);
}

} // namespace
