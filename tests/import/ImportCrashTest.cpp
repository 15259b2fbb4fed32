// A kill in the middle of a large import: the list still opens, every stored contact is the
// line it came from, and the catalogue's count is the table's once the store is repaired.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "lists/ListFiles.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "lists/StarterDatabase.h"
#include "outside/listdb/ListDatabase.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

// Starts a child program that imports two million generated lines, reads its progress from a pipe
// and kills it with SIGKILL once at least 50000 lines are reported done. The list left on disk is
// then compared record by record with the lines written, and the catalogue's row with the table
// after a repair. The child is reaped before the list is opened, so it can no longer be writing to
// it.
extern char** environ;

namespace {

struct QuietMessages : ListStoreMessages {
    void Warning(const std::string&) override { }
    void Error(const std::string&) override { }
};

std::string Number(int line)
{
    return "555" + std::to_string(1000000 + line);
}

TEST(ImportCrash, AKilledImportLeavesAWholeListAndItsCount)
{
    const std::string folder = FreshFolder("crash-database");
    std::string dataFolder = FreshFolder("crash-data");
    dataFolder.pop_back();
    ASSERT_EQ(WriteStarterDatabase(folder), 0);
    const std::string file = dataFolder + "/big.csv";
    {
        std::ofstream out(file, std::ios::binary);
        out << "FAX_NUMBER,NAME\r\n";
        for (int line = 0; line < 2000000; ++line)
            out << Number(line) << ",Name " << line << "\r\n";
    }

    const char* args[] = { IMPORT_CRASH_CHILD, folder.c_str(), dataFolder.c_str(), file.c_str(), "Big", nullptr };
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, IMPORT_CRASH_CHILD, &actions, nullptr, const_cast<char**>(args), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // Killed once tens of thousands of lines are done, in the middle of the appends.
    FILE* progress = ::fdopen(pipeEnds[0], "r");
    long long done = 0;
    // The parent has closed its own write end, so fscanf meets the end of the pipe if the child
    // exits early, and the loop ends instead of waiting forever.
    while (done < 50000 && std::fscanf(progress, "%lld", &done) == 1) { }
    // Succeeds even if the child has already exited, as it has not been waited for yet; the
    // WIFSIGNALED check tells the two cases apart.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    std::fclose(progress);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";

    int openError = 0;
    DBHANDLE book = CL_OpenPhoneBook((folder + "Big").c_str(), &openError);
    ASSERT_NE(book, nullptr) << openError;
    int count = 0;
    ASSERT_EQ(CL_GetRecCount(book, &count), 0);
    EXPECT_GE(count, 50000);
    EXPECT_LT(count, 2000000);
    for (int recno = 1; recno <= count; ++recno) {
        ContactRecord record {};
        ASSERT_EQ(CL_GetItem(book, &record, recno), 0) << recno;
        ASSERT_EQ(record.faxNumber, Number(recno - 1)) << recno;
        ASSERT_EQ(record.name, "Name " + std::to_string(recno - 1)) << recno;
    }
    CL_ClosePhoneBook(book);

    QuietMessages messages;
    ListStore store(folder, messages);
    EXPECT_EQ(store.Repair().countsCorrected, 1);
    DBHANDLE faxLists = FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &openError);
    ASSERT_NE(faxLists, nullptr);
    FaxListEntry row {};
    ASSERT_EQ(FaxLists_GetItem(faxLists, FaxLists_SearchListName(faxLists, "Big"), &row), 0);
    Database_Close(faxLists, kKindFaxLists);
    EXPECT_EQ(int(row.contactCount), count);
}

} // namespace
