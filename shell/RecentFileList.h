#pragma once

#include <string>
#include <vector>

// The recent-file list of the File menu, kept in profile.ini beside the user's Sendwell.ini
// under [Recent File List] File1 (newest) to File4, written at every change.
class RecentFileList {
public:
    static constexpr int kSize = 4;

    explicit RecentFileList(std::string profilePath);

    // Reads the stored entries; empty and repeated entries are dropped.
    void Load();
    // Puts the path first (moving it when present, a same path compared exactly) and stores.
    void Add(const std::string& path);
    void Remove(const std::string& path);

    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    void Store() const;

    std::string m_profilePath;
    std::vector<std::string> m_entries;
};
