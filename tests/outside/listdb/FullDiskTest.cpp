// Running out of room while contacts are added: a full file system, with and without bulk
// mode, and a table at the 2 GiB that dBASE offsets allow.
#include <gmock/gmock.h>

#include <filesystem>

#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/SmallFileSystem.h"

namespace {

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
        for (; added < 100000; ++added) {
            ContactRecord c = MakeContact("Person " + std::to_string(added + 1), "555-" + std::to_string(added));
            if (CL_AddItem(book, &c, &error, 0) != 0)
                break;
        }
        EXPECT_EQ(error, kListDbDiskFull);
        EXPECT_GT(added, 100);
        if (bulk) {
            EXPECT_EQ(CL_OptimizeSuspend(book), 0);
        }
        EXPECT_EQ(CL_ClosePhoneBook(book), 0);

        book = CL_OpenPhoneBook(path.c_str(), &error);
        ASSERT_NE(book, nullptr);
        int count = 0;
        EXPECT_EQ(CL_GetRecCount(book, &count), 0);
        EXPECT_EQ(count, added);
        for (int recno : { 1, added }) {
            ContactRecord read;
            ASSERT_EQ(CL_GetItem(book, &read, recno), 0);
            EXPECT_EQ(std::string(read.name), "Person " + std::to_string(recno));
        }
        EXPECT_EQ(CL_ClosePhoneBook(book), 0);
        // The outside reader gets a copy: the full disk has no room for one.
        std::string copy = FreshFolder("fulldisk-copy") + "Book.PHB";
        std::filesystem::copy_file(path + ".PHB", copy);
        EXPECT_THAT(DumpWithDbfdump(copy), testing::SizeIs(added));
    }
}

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
    EXPECT_EQ(std::filesystem::file_size(file), size);
}

} // namespace
