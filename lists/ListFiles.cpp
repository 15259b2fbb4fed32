/*
 * Builds the paths of list tables from the database folder and the file name held in a catalogue
 * row. A name that is not a plain file name is refused before a path is built, and the caller's
 * path is then left untouched.
 */
#include "lists/ListFiles.h"

#include <cstring>

#include "outside/listdb/ListPaths.h"
#include "outside/listdb/ListRecords.h"

std::string WithTrailingSeparator(std::string folder)
{
    // back() needs a non-empty string, so emptiness is tested first; an empty folder becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

std::string CutAtLastFullStop(const std::string& path)
{
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    // In "/d.x/book" the full stop at 2 lies before the slash at 4, so the path stays whole;
    // "/d/book.PHB" becomes "/d/book".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

namespace {
std::string_view FieldText(const char* field, size_t width)
{
    return { field, strnlen(field, width) };
}
} // namespace

bool PhoneBookPathOf(const std::string& folder, const FaxListEntry& row, std::string* path)
{
    std::string_view file = FieldText(row.phoneBookFile, sizeof row.phoneBookFile);
    if (!IsPlainFileName(file))
        return false;
    *path = CutAtLastFullStop(WithTrailingSeparator(folder) + std::string(file));
    return true;
}

bool RemoveListPathOf(const std::string& folder, const RemoveListEntry& row, std::string* path)
{
    std::string_view file = FieldText(row.databaseFile, sizeof row.databaseFile);
    if (!IsPlainFileName(file))
        return false;
    *path = WithTrailingSeparator(folder) + std::string(file);
    return true;
}
