/*
 * Vets file names and finds files on disk; the three functions share no state and report failure
 * only through their result.
 */
#include "outside/listdb/ListPaths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name.front() == '.')
        return false;
    // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from counting as
    // control characters.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool RegularFileExists(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ResolveCaseInsensitive(const std::string& path)
{
    struct stat st { };
    // lstat does not follow links, so even a dangling link counts as present.
    if (lstat(path.c_str(), &st) == 0)
        return path;
    auto slash = path.rfind('/');
    // The slash stays with the folder, so "/a.dbf" searches "/" and joins back correctly.
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return path;
    std::string found;
    while (dirent* entry = readdir(dir)) {
        // With several matches, the first in directory order wins.
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    if (found.empty())
        return path;
    return slash == std::string::npos ? found : folder + found;
}
