/*
 * Finds the file a modem model is read from and makes the user's copy on request. Both lookups try
 * the data folder before the program folder, so once UserModelFilePath has made a copy,
 * ModelFilePath returns it for as long as it exists.
 */
#include "outside/faxline/modem/ModelFiles.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "outside/faxline/LineSettings.h"
#include "outside/platform/SafeFile.h"

namespace fs = std::filesystem;

ModelFolders LineModelFolders()
{
    const FaxLineSettings settings = GetFaxLineSettings();
    return { settings.dataFolder, settings.programFolder };
}

std::string ModelFilePath(const std::string& file, const ModelFolders& folders)
{
    if (file.empty() || file.find('/') != std::string::npos)
        return file;
    // With an error_code, a check that fails counts as "not there" instead of throwing.
    std::error_code ec;
    const std::string user = folders.data + "/" + file;
    if (!folders.data.empty() && fs::exists(user, ec))
        return user;
    return folders.program.empty() ? file : folders.program + "/" + file;
}

std::string UserModelFilePath(const std::string& file, const ModelFolders& folders)
{
    // ModelFilePath passes a name with a slash through, but here it gives an empty result, as no
    // copy is made for it.
    if (file.empty() || file.find('/') != std::string::npos || folders.data.empty())
        return {};
    std::error_code ec;
    const std::string user = folders.data + "/" + file;
    if (fs::exists(user, ec))
        return user;
    fs::create_directories(folders.data, ec);
    const std::string shipped = folders.program + "/" + file;
    // Without a shipped file the user path is still returned, though nothing exists there yet.
    if (!folders.program.empty() && fs::exists(shipped, ec)) {
        // Made whole beside its name first, so a reader never sees half a file; a copy made
        // meanwhile by another program is kept.
        std::ifstream in(shipped, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int error = 0;
        // A shipped file that could not be opened leaves the stream failed; stopping here avoids
        // creating an empty copy.
        if (!in.good() && !in.eof())
            return {};
        if (!files::CreateFileContents(user, bytes, &error) && error != EEXIST)
            return {};
    }
    return user;
}
