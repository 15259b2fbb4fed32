// The data folders, the seeding of the settings files and the starter database.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "outside/platform/IniFile.h"
#include "outside/platform/SafeFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/ProgramFolders.h"
#include "shell/SettingsStore.h"
#include "shell/UserNotice.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kStarterFiles[] = { "AssignList.dbf", "AssignList.mdx", "FaxLists.dbf", "FaxLists.mdx",
    "MASTERREMOVELIST.dbf", "MASTERREMOVELIST.mdx", "RmvLists.dbf", "RmvLists.mdx" };

// 0 when the folder exists afterwards, else the error code of the failure.
int CreateFolder(const std::string& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (fs::is_directory(folder))
        return 0;
    return ec ? ec.value() : ENOTDIR;
}

// Copies through a temporary file beside the target, so a half-written copy never stands
// under the real name. Returns 0 or the errno of the failed step.
int CopyFileAtomically(const std::string& from, const std::string& to, bool overwrite)
{
    errno = 0;
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return errno ? errno : ENOENT;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return EIO;
    int error = 0;
    if (!(overwrite ? files::ReplaceFileContents(to, bytes, &error) : files::CreateFileContents(to, bytes, &error)))
        return error;
    return 0;
}

// Tables already in the folder are moved into a dated backup folder before the starter
// files replace them, so creating a new database never loses an old one.
int BackUpExistingTables(const std::string& folder)
{
    std::vector<std::string> present;
    std::error_code ec;
    for (const char* name : kStarterFiles)
        if (fs::exists(folder + name, ec))
            present.emplace_back(name);
    if (present.empty())
        return 0;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "Backup_%Y%m%d_%H%M%S", &local);
    std::string backup = folder + stamp;
    for (int n = 2; fs::exists(backup, ec); ++n)
        backup = folder + stamp + "_" + std::to_string(n);
    if (int error = CreateFolder(backup); error != 0)
        return error;
    for (const std::string& name : present)
        if (std::rename((folder + name).c_str(), (backup + "/" + name).c_str()) != 0)
            return errno;
    return 0;
}
} // namespace

bool CBroadcastApp::SetupDataFolders()
{
    std::string userFolder = UserApplicationDataFolder();
    if (userFolder.empty())
        return false;
    if (userFolder.back() != '/')
        userFolder += '/';
    userFolder += "Sendwell";
    CreateFolder(userFolder);
    g_szDataFolder = userFolder;
    m_szIniFile = userFolder + "/Sendwell.ini";

    const std::string commonFolder = AllUsersSendwellFolder();
    if (commonFolder.empty())
        return false;
    m_szCommonIniFile = commonFolder + "/Sendwell.ini";
    m_szGroupIniFile = RuntimeSendwellFolder() + "/zel_group.ini";

    // The user ini is seeded before [Database] "Directory" is read, so a directory given
    // by the seed is honoured on the first run.
    SeedSettingsFiles();

    m_szDatabaseFolder = ReadIniString("Database", "Directory", "");
    if (m_szDatabaseFolder.empty()) {
        m_szDatabaseFolder = g_szDataFolder + "/Database/";
        std::error_code ec;
        if (!fs::exists(m_szDatabaseFolder, ec)) {
            if (int error = CreateDatabaseFolder(m_szDatabaseFolder.c_str()); error != 0) {
                char text[200];
                std::snprintf(text, sizeof text,
                    "Error creating directory for Broadcast database. Error: %d.\nPlease check your "
                    "security permissions.",
                    error);
                ShowUserNotice(text, NoticeIcon::Error);
            }
        }
    }
    return true;
}

void CBroadcastApp::SeedSettingsFiles()
{
    std::error_code ec;
    if (!fs::is_regular_file(m_szCommonIniFile, ec)) {
        ShowUserNotice("Ini file does not exist!");
        return;
    }
    if (fs::exists(m_szIniFile, ec)) {
        if (ReadIniString("Brooktrout", "Config file", "").empty())
            WriteIniString(
                "Brooktrout", "Config file", ini::ReadString(m_szCommonIniFile, "Brooktrout", "Config file", ""));
        return;
    }
    CopyFileAtomically(m_szCommonIniFile, m_szIniFile, false);
}

int CBroadcastApp::CreateDatabaseFolder(const char* folder)
{
    std::string target = folder ? folder : "";
    if (target.empty() || target.back() != '/')
        target += '/';
    if (int error = CreateFolder(target); error != 0)
        return error;
    if (int error = BackUpExistingTables(target); error != 0)
        return error;
    const std::string source = ProgramDataFolder() + "/Database/";
    for (const char* name : kStarterFiles)
        if (int error = CopyFileAtomically(source + name, target + name, true); error != 0)
            return error;
    return 0;
}

bool CBroadcastApp::HasDatabaseFiles(const char* folder)
{
    std::string target = folder ? folder : "";
    if (!target.empty() && target.back() != '/')
        target += '/';
    std::error_code ec;
    for (const char* name : kStarterFiles)
        if (!fs::is_regular_file(target + name, ec))
            return false;
    return true;
}
