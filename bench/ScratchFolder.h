#pragma once

#include <string>

// A folder under /tmp for a benchmark's files, removed with everything in it when the object
// goes, and also when the program is stopped by a signal (Ctrl+C, kill, a crash) first.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_slot;
};
