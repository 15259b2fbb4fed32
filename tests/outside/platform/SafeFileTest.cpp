/*
 * Checks that replacing a file is all or nothing: after a success, a failed write or a kill, the
 * target holds either its complete old or its complete new contents. Most tests put old contents
 * in a fresh folder, act, then read the target back and list the folder, where a forgotten
 * temporary file would show up. Steps that limit, restrict or kill the writer run in a child
 * process, so the test process itself is not affected.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "outside/platform/SafeFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WithoutRootOverride.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// caller goes on.
void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted because directory iteration has no defined order; callers compare the whole list.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string FreshFolder(const std::string& name)
{
    static int counter = 0;
    const std::string folder = TestTempRoot() + "/safefile-" + name + "-" + std::to_string(++counter);
    fs::create_directories(folder);
    return folder;
}

TEST(SafeFile, ReplacesContentsKeepsTheModeAndLeavesNothingBeside)
{
    const std::string folder = FreshFolder("replace");
    const std::string target = folder + "/kept.dat";
    Put(target, "old contents");
    ::chmod(target.c_str(), 0640);
    // Starts at -1 so that the 0 expected below proves a success writes the error too.
    int error = -1;
    ASSERT_TRUE(files::ReplaceFileContents(target, "new", &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Slurp(target), "new");
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask 07777 also covers the set-user, set-group and sticky bits, so none may appear.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder), std::vector<std::string> { "kept.dat" });

    // A file that did not exist is made.
    ASSERT_TRUE(files::ReplaceFileContents(folder + "/fresh.dat", ""));
    EXPECT_TRUE(fs::exists(folder + "/fresh.dat"));
}

TEST(SafeFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string folder = FreshFolder("full");
    const std::string target = folder + "/kept.dat";
    Put(target, "old contents");
    // The child may write files of at most 100 bytes: the write of the new contents fails
    // part way, as on a full disk.
    const int error = InChild([&] {
        const FileSizeLimit full(100);
        int e = 0;
        // 4096 bytes cannot fit in the limit of 100. A replacement that succeeded would return 0
        // and fail the comparison with EFBIG.
        return files::ReplaceFileContents(target, std::string(4096, 'x'), &e) ? 0 : e;
    });
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Slurp(target), "old contents");
    EXPECT_EQ(Names(folder), std::vector<std::string> { "kept.dat" });
}

TEST(SafeFile, ALinkAtTheTargetStaysALink)
{
    const std::string folder = FreshFolder("link");
    fs::create_directories(folder + "/settings");
    fs::create_directories(folder + "/shared");
    Put(folder + "/shared/real.ini", "old");
    // Relative links, one of them through a second link, and one that leads nowhere yet.
    fs::create_symlink("../shared/real.ini", folder + "/settings/hop.ini");
    // Sendwell.ini leads to hop.ini and that to ../shared/real.ini. A relative link is resolved
    // from the folder that holds it, here settings, not from the working directory.
    fs::create_symlink("hop.ini", folder + "/settings/Sendwell.ini");
    fs::create_symlink(folder + "/shared/later.ini", folder + "/settings/later.ini");

    ASSERT_TRUE(files::ReplaceFileContents(folder + "/settings/Sendwell.ini", "new"));
    EXPECT_TRUE(fs::is_symlink(folder + "/settings/Sendwell.ini"));
    EXPECT_TRUE(fs::is_symlink(folder + "/settings/hop.ini"));
    EXPECT_EQ(Slurp(folder + "/shared/real.ini"), "new");

    // The link leads to no file yet, so the new file must be made at its far end and the link left
    // alone.
    ASSERT_TRUE(files::ReplaceFileContents(folder + "/settings/later.ini", "made"));
    EXPECT_TRUE(fs::is_symlink(folder + "/settings/later.ini"));
    EXPECT_EQ(Slurp(folder + "/shared/later.ini"), "made");

    // Both folders are listed, since a temporary file could be left beside the link or beside the
    // real file.
    EXPECT_EQ(Names(folder + "/settings"), (std::vector<std::string> { "Sendwell.ini", "hop.ini", "later.ini" }));
    EXPECT_EQ(Names(folder + "/shared"), (std::vector<std::string> { "later.ini", "real.ini" }));
}

TEST(SafeFile, AReadOnlyFolderRefusesWithItsError)
{
    const std::string folder = FreshFolder("readonly");
    const std::string target = folder + "/kept.dat";
    Put(target, "old contents");
    ::chmod(folder.c_str(), 0555);
    const int error = InChild([&] {
        // Root may write in spite of mode 0555, so without this the refusal would not happen when
        // the tests run as root.
        DropFileModeOverride();
        int e = 0;
        return files::ReplaceFileContents(target, "new", &e) ? 0 : e;
    });
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(Slurp(target), "old contents");
    EXPECT_EQ(Names(folder), std::vector<std::string> { "kept.dat" });
}

TEST(SafeFile, AKillBeforeTheRenameKeepsTheOldContents)
{
    const std::string folder = FreshFolder("kill");
    const std::string target = folder + "/kept.dat";
    Put(target, "old contents");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The new contents are written but not put in place. SIGKILL runs no destructor, so a
        // temporary file may stay behind; only the target is checked.
        files::PendingFile file(target);
        file.Write("new contents, never put in place");
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Shows that the child died at the raise and did not leave through _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Slurp(target), "old contents");
}

TEST(SafeFile, AKillAtAnyMomentLeavesTheOldOrTheNewContents)
{
    const std::string folder = FreshFolder("killloop");
    const std::string target = folder + "/kept.dat";
    // Each is 1 MiB of a single letter, so a cut or mixed file equals neither.
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    Put(target, a);
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child never leaves this loop; it ends only by the kill. Its first write is b,
            // which differs from the a put there at the start.
            for (int i = 0;; ++i)
                files::ReplaceFileContents(target, i % 2 ? a : b);
        }
        // The delay grows from 500 microseconds in round 0 to 29000 in round 19, so the kills land
        // at different points of the writing.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 1500 * round));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The child has been waited for, so nothing writes to the target while it is read.
        const std::string now = Slurp(target);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
}

TEST(SafeFile, CreateNeverOverwrites)
{
    const std::string folder = FreshFolder("create");
    const std::string target = folder + "/kept.dat";
    ASSERT_TRUE(files::CreateFileContents(target, "first"));
    int error = 0;
    EXPECT_FALSE(files::CreateFileContents(target, "second", &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(Slurp(target), "first");
    EXPECT_EQ(Names(folder), std::vector<std::string> { "kept.dat" });

    ASSERT_TRUE(files::CreateFileContents(folder + "/secret.key", "k", nullptr, 0600));
    struct stat st { };
    ASSERT_EQ(::stat((folder + "/secret.key").c_str(), &st), 0);
    // Only the bits for group and others are tested: a key file must give them nothing.
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

} // namespace
