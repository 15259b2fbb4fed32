#include "outside/faxline/modem/ModelFiles.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "outside/platform/SafeFile.h"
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
        // Made whole beside its name first, so a reader never sees half a file; a copy made
        // meanwhile by another program is kept.
        std::ifstream in(shipped, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int error = 0;
        if (!in.good() && !in.eof())
            return {};
        if (!files::CreateFileContents(user, bytes, &error) && error != EEXIST)
            return {};
    }
    return user;
}
