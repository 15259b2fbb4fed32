#include "outside/faxline/modem/ModelFiles.h"

#include <filesystem>
#include <system_error>

#include "shell/CBroadcastApp.h"

namespace fs = std::filesystem;

std::string ModelFilePath(const std::string& file)
{
    if (file.empty() || file.find('/') != std::string::npos)
        return file;
    std::error_code ec;
    const std::string user = g_szDataFolder + "/" + file;
    if (!g_szDataFolder.empty() && fs::exists(user, ec))
        return user;
    return g_szProgramFolder.empty() ? file : g_szProgramFolder + "/" + file;
}

std::string UserModelFilePath(const std::string& file)
{
    if (file.empty() || file.find('/') != std::string::npos || g_szDataFolder.empty())
        return {};
    std::error_code ec;
    const std::string user = g_szDataFolder + "/" + file;
    if (fs::exists(user, ec))
        return user;
    fs::create_directories(g_szDataFolder, ec);
    const std::string shipped = g_szProgramFolder + "/" + file;
    if (!g_szProgramFolder.empty() && fs::exists(shipped, ec)) {
        // Copied under a temporary name first, so a reader never sees half a file.
        const std::string temp = user + ".tmp";
        if (!fs::copy_file(shipped, temp, fs::copy_options::overwrite_existing, ec))
            return {};
        fs::rename(temp, user, ec);
        if (ec)
            return {};
    }
    return user;
}
