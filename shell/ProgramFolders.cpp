/*
 * Works out the folders for user data, shared settings, runtime files and program data from
 * environment variables, with fixed or derived paths as fallbacks. The environment is read again
 * at each call and nothing is cached. The shared-settings search ends in ProgramDataFolder when no
 * configuration folder holds the ini.
 */
#include "shell/ProgramFolders.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Makes an unset variable and an empty one look the same to the callers.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

std::string UserApplicationDataFolder()
{
    std::string folder = Env("XDG_DATA_HOME");
    if (!folder.empty())
        return folder;
    const std::string home = Env("HOME");
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string AllUsersSendwellFolder()
{
    std::string dirs = Env("XDG_CONFIG_DIRS");
    if (dirs.empty())
        dirs = "/etc/xdg";
    std::stringstream list(dirs);
    for (std::string entry; std::getline(list, entry, ':');) {
        // An empty entry, as in "/a::/b", would otherwise search from the root folder.
        if (entry.empty())
            continue;
        // With an error code, an entry that cannot be examined is passed over instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(entry + "/Sendwell/Sendwell.ini", ec))
            return entry + "/Sendwell";
    }
    return ProgramDataFolder();
}

std::string RuntimeSendwellFolder()
{
    std::string base = Env("XDG_RUNTIME_DIR");
    std::string folder = base.empty() ? "/tmp/sendwell-" + std::to_string(::getuid()) : base + "/Sendwell";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string ProgramDataFolder()
{
    std::string overridden = Env("SENDWELL_PROGRAM_DATA_DIR");
    if (!overridden.empty())
        return overridden;
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::string();
    // Goes up from the program file to its folder and then to that folder's parent:
    // /usr/bin/sendwell gives /usr/share/sendwell.
    return (program.parent_path().parent_path() / "share" / "sendwell").lexically_normal().string();
}
