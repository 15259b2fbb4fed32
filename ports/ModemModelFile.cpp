/*
 * An empty or absolute name comes back as it is, any other as its first readable match, or
 * unchanged when neither folder has one.
 */
#include "ports/ModemModelFile.h"

#include <unistd.h>

#include "shell/CBroadcastApp.h"

std::string ResolveModelFile(const std::string& file)
{
    if (file.empty() || file.front() == '/')
        return file;
    for (const std::string& folder : { g_szDataFolder, g_szProgramFolder + "/modems" }) {
        const std::string path = folder + "/" + file;
        if (::access(path.c_str(), R_OK) == 0)
            return path;
    }
    return file;
}
