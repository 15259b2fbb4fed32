/*
 * Runs the start-up work on data folders against real files in a temporary tree, then the lock
 * that admits one running instance. The fixture points the environment at its own user, all-users
 * and program folders, fills the program folder with starter database files and collects user
 * notices in a list. Tests then lay out ini files, call theApp.SetupDataFolders or
 * CreateDatabaseFolder, and look at the paths, files and notices that result. As theApp and the
 * environment are shared by the whole process, SetUp has to set them again before each fixture
 * test. The lock tests need only a folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/InstanceLock.h"
#include "shell/UserNotice.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The order matters to the test with a missing starter file, which expects the names before the
// missing one to be copied and the one after it not.
const char* const kStarterFiles[] = { "AssignList.dbf", "AssignList.mdx", "FaxLists.dbf", "FaxLists.mdx",
    "MASTERREMOVELIST.dbf", "MASTERREMOVELIST.mdx", "RmvLists.dbf", "RmvLists.mdx" };

// Parent folders are made first because opening a stream does not create them. An existing file is
// replaced, which the table of user ini files relies on.
void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh home, all-users folder and program folder for each test.
class StartupFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name becomes its folder, so tests cannot see each other's files. Removing
        // the folder first clears what an earlier run may have left.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_root = TestTempRoot() + "/" + info->name();
        fs::remove_all(m_root);
        m_dataHome = m_root + "/data";
        m_common = m_root + "/etc-xdg";
        m_program = m_root + "/program";
        ::setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_root + "/missing:" + m_common).c_str(), 1);
        ::setenv("SENDWELL_PROGRAM_DATA_DIR", m_program.c_str(), 1);
        for (const char* name : kStarterFiles)
            WriteFile(m_program + "/Database/" + name, std::string("starter ") + name);
        // The handler holds a pointer to this fixture, so TearDown has to take it away before the
        // object is destroyed. Otherwise a later notice would write into a dead vector.
        SetUserNoticeHandler([this](const std::string& text, NoticeIcon) { m_notices.push_back(text); });
        // An ini path or database folder kept from the previous test would otherwise still be set
        // when start-up runs.
        theApp.m_szIniFile.clear();
        theApp.m_szDatabaseFolder.clear();
    }
    void TearDown() override { SetUserNoticeHandler(nullptr); }

    std::string UserIni() const { return m_dataHome + "/Sendwell/Sendwell.ini"; }
    std::string CommonIni() const { return m_common + "/Sendwell/Sendwell.ini"; }

    std::string m_root, m_dataHome, m_common, m_program;
    std::vector<std::string> m_notices;
};

TEST_F(StartupFilesTest, FirstRunCopiesTheSeedAndTheStarterDatabase)
{
    // The Brooktrout key is already filled and the lines end in CR LF. The user ini can therefore
    // be compared byte for byte with the seed: nothing should be added or rewritten.
    const std::string seed = "[Fax]\r\nMaximum Number Of COM Ports=4\r\n[Brooktrout]\r\nConfig file=btcall.cfg\r\n";
    WriteFile(CommonIni(), seed);

    // XDG_CONFIG_DIRS names a missing folder first, so the search has to go on to the second entry
    // to find the common ini.
    EXPECT_TRUE(theApp.SetupDataFolders());

    EXPECT_EQ(g_szDataFolder, m_dataHome + "/Sendwell");
    EXPECT_EQ(theApp.m_szIniFile, UserIni());
    EXPECT_EQ(theApp.m_szCommonIniFile, CommonIni());
    EXPECT_EQ(fs::path(theApp.m_szGroupIniFile).filename(), "zel_group.ini");
    EXPECT_EQ(FileText(UserIni()), seed);
    EXPECT_EQ(theApp.m_szDatabaseFolder, m_dataHome + "/Sendwell/Database/");
    for (const char* name : kStarterFiles)
        EXPECT_EQ(FileText(theApp.m_szDatabaseFolder + name), std::string("starter ") + name) << name;
    EXPECT_TRUE(theApp.HasDatabaseFiles(theApp.m_szDatabaseFolder.c_str()));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(StartupFilesTest, SeededDatabaseDirectoryIsReadAfterSeeding)
{
    // The Directory key is written only to the common ini. It can take effect only if the copy to
    // the user ini comes before the database folder is chosen; in the other order the default
    // folder would be used.
    const std::string own = m_root + "/own-db/";
    WriteFile(CommonIni(), "[Database]\nDirectory=" + own + "\n");
    ASSERT_TRUE(theApp.SetupDataFolders());
    EXPECT_EQ(theApp.m_szDatabaseFolder, own);
    // A named folder is used as it is, even when it does not exist.
    EXPECT_FALSE(fs::exists(own));
}

TEST_F(StartupFilesTest, BrooktroutConfigIsCopiedOnlyIntoAnEmptyKey)
{
    // The three user files have no section, an empty key and a filled key. The first two take the
    // common value; the user's own value is never overwritten.
    struct Case {
        const char* userIni;
        const char* expected;
    } cases[] = {
        { "[Fax]\nB=1\n", "common.cfg" },
        { "[Brooktrout]\nConfig file=\n", "common.cfg" },
        { "[Brooktrout]\nConfig file=mine.cfg\n", "mine.cfg" },
    };
    WriteFile(CommonIni(), "[Brooktrout]\nConfig file=common.cfg\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userIni);
        WriteFile(UserIni(), c.userIni);
        ASSERT_TRUE(theApp.SetupDataFolders());
        EXPECT_EQ(ini::ReadString(UserIni(), "Brooktrout", "Config file", "?"), c.expected);
        // The first line of the user's file must still lead it. This tells an added key from a
        // copy of the whole common ini, which would start with [Brooktrout] instead of [Fax] in
        // the first case.
        const std::string ownFirstLine = std::string(c.userIni).substr(0, std::string(c.userIni).find('\n'));
        EXPECT_EQ(FileText(UserIni()).rfind(ownFirstLine, 0), 0u) << "the user ini is not replaced";
    }
}

TEST_F(StartupFilesTest, MissingSeedIsReportedAndStartUpGoesOn)
{
    EXPECT_TRUE(theApp.SetupDataFolders());
    // Without any seed the program folder stands in as the all-users folder.
    EXPECT_EQ(theApp.m_szCommonIniFile, m_program + "/Sendwell.ini");
    EXPECT_EQ(m_notices, std::vector<std::string> { "Ini file does not exist!" });
    EXPECT_FALSE(fs::exists(UserIni()));
    EXPECT_TRUE(theApp.HasDatabaseFiles(theApp.m_szDatabaseFolder.c_str()));
}

TEST_F(StartupFilesTest, DatabaseThatCannotBeMadeIsReported)
{
    WriteFile(CommonIni(), "[Fax]\n");
    // A plain file where the folder should be: the folder cannot be made, even by root.
    WriteFile(m_dataHome + "/Sendwell/Database", "in the way");
    EXPECT_TRUE(theApp.SetupDataFolders());
    ASSERT_EQ(m_notices.size(), 1u);
    const std::string prefix = "Error creating directory for Broadcast database. Error: ";
    const std::string suffix = ".\nPlease check your security permissions.";
    EXPECT_EQ(m_notices[0].rfind(prefix, 0), 0u) << m_notices[0];
    // At least one character must stand between the prefix and the suffix. The atoi call below
    // then reads the error number there and stops at the full stop that opens the suffix.
    ASSERT_GT(m_notices[0].size(), prefix.size() + suffix.size());
    EXPECT_EQ(m_notices[0].substr(m_notices[0].size() - suffix.size()), suffix);
    const int code = std::atoi(m_notices[0].c_str() + prefix.size());
    // Making a folder where a file stands gives EEXIST, while a path that leads through the file
    // gives ENOTDIR. Either is accepted, since it depends on which call fails first.
    EXPECT_TRUE(code == EEXIST || code == ENOTDIR) << code;
    EXPECT_TRUE(fs::exists(UserIni())) << "start-up went on";
}

TEST_F(StartupFilesTest, MissingStarterFileGivesItsErrorCode)
{
    fs::remove(m_program + "/Database/RmvLists.dbf");
    const std::string target = m_root + "/db/";
    EXPECT_EQ(theApp.CreateDatabaseFolder(target.c_str()), ENOENT);
    // Copying stops at the first failure and leaves the earlier files in place. RmvLists.mdx has a
    // source but comes after the missing file, so it is absent and the folder does not count as a
    // database.
    EXPECT_TRUE(fs::exists(target + "MASTERREMOVELIST.mdx"));
    EXPECT_FALSE(fs::exists(target + "RmvLists.mdx"));
    EXPECT_FALSE(theApp.HasDatabaseFiles(target.c_str()));
}

TEST_F(StartupFilesTest, NewDatabaseOverOldTablesKeepsThemInABackup)
{
    const std::string target = m_root + "/db/";
    WriteFile(target + "FaxLists.dbf", "my lists");
    ASSERT_EQ(theApp.CreateDatabaseFolder(target.c_str()), 0);
    EXPECT_EQ(FileText(target + "FaxLists.dbf"), "starter FaxLists.dbf");
    // The count must come out as exactly one: the loop alone would pass if no backup folder had
    // been made.
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(target))
        if (entry.is_directory() && entry.path().filename().string().rfind("Backup_", 0) == 0) {
            ++backups;
            EXPECT_EQ(FileText((entry.path() / "FaxLists.dbf").string()), "my lists");
        }
    EXPECT_EQ(backups, 1);
}

TEST(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    const std::string folder = TestTempRoot() + "/lock";
    fs::create_directories(folder);
    int first = -1;
    int second = -1;
    ASSERT_EQ(AcquireInstanceLock(folder, &first), InstanceLockResult::Acquired);
    // Both holders are in the same process, so the lock has to belong to the open file. A classic
    // fcntl record lock belongs to the process and would let the second call through. On refusal
    // the descriptor stays -1, so there is nothing to release.
    EXPECT_EQ(AcquireInstanceLock(folder, &second), InstanceLockResult::HeldByOther);
    EXPECT_EQ(second, -1);
    ReleaseInstanceLock(&first);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(AcquireInstanceLock(folder, &second), InstanceLockResult::Acquired);
    ReleaseInstanceLock(&second);
}

TEST(InstanceLockTest, PlantedLinkAndMissingFolderAreUnavailable)
{
    const std::string folder = TestTempRoot() + "/lock-link";
    fs::create_directories(folder);
    // The link points at a file that does not exist. Opening it for creation in the usual way
    // would make that file, so the check below shows that the link was not followed.
    // create_symlink throws if the link is already there, so the folder must not hold one from
    // before.
    fs::create_symlink(TestTempRoot() + "/elsewhere", folder + "/sendwell.lock");
    int fd = -1;
    EXPECT_EQ(AcquireInstanceLock(folder, &fd), InstanceLockResult::Unavailable);
    EXPECT_FALSE(fs::exists(TestTempRoot() + "/elsewhere"));
    EXPECT_EQ(AcquireInstanceLock(TestTempRoot() + "/no-such-folder", &fd), InstanceLockResult::Unavailable);
}

} // namespace
