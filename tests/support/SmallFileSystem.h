#pragma once

#include <cstddef>
#include <string>

// A tmpfs of the given size mounted on a fresh folder for the life of the object, so that
// writes run out of room for real. Mounting needs root, as CI runs the tests; elsewhere
// Mounted() is false and the test says it skipped.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    // Mounts it again read-only: every write then fails with EROFS.
    bool MakeReadOnly();
    // The mount point, ending with '/'.
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    bool m_mounted = false;
};
