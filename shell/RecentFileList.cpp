/*
 * Keeps a short list of paths in memory, newest first, and mirrors it to numbered keys of an ini
 * file. Load replaces the list from the file; Add and Remove change it and then rewrite the keys
 * through Store. Load should come before the first change, as Store overwrites whatever the file
 * held.
 */
#include "shell/RecentFileList.h"

#include <algorithm>

#include "outside/platform/IniFile.h"

namespace {
constexpr const char* kSection = "Recent File List";

std::string KeyOf(int index)
{
    return "File" + std::to_string(index + 1);
}
} // namespace

RecentFileList::RecentFileList(std::string profilePath)
    : m_profilePath(std::move(profilePath))
{
}

void RecentFileList::Load()
{
    m_entries.clear();
    for (int i = 0; i < kSize; ++i) {
        std::string path = ini::ReadString(m_profilePath, kSection, KeyOf(i), "");
        // Gaps close up in memory only; the file keeps its old keys until the next Store.
        if (!path.empty() && std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end())
            m_entries.push_back(std::move(path));
    }
}

void RecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Erasing first keeps each path single. With A, B, C, D listed, adding C gives C, A, B, D,
    // while adding E gives E, A, B, C and drops D.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > size_t(kSize))
        m_entries.resize(kSize);
    Store();
}

void RecentFileList::Remove(const std::string& path)
{
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    Store();
}

void RecentFileList::Store() const
{
    // Goes through all the slots, not just the used ones, so that a shortened list leaves no old
    // key behind for Load to bring back.
    for (int i = 0; i < kSize; ++i) {
        if (size_t(i) < m_entries.size())
            ini::WriteString(m_profilePath, kSection, KeyOf(i), m_entries[size_t(i)]);
        else
            ini::DeleteKey(m_profilePath, kSection, KeyOf(i));
    }
}
