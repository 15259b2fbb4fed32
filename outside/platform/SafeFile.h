#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Replacing a kept file without ever leaving a reader (or a restart after a crash) with half
// of it: the new contents go to a temporary file beside the target, are written whole and
// synced, and only then take the target's name; the folder is synced after. A symbolic link
// at the target stays a link: the file it leads to is the one replaced. Every failure keeps
// its errno for the caller's message, and never leaves the temporary file behind.
namespace files {

// The file a chain of symbolic links ends at (which need not exist yet); the path itself when
// it is no link.
std::string ResolveLinks(const std::string& path);

// A temporary file beside the file that will be put in place; for writers that need a
// descriptor or a path of their own (libraries that open files by name).
class PendingFile {
public:
    // A file made with mode newMode (less the umask) unless the target exists, in which case
    // it gets the target's mode.
    explicit PendingFile(const std::string& target, mode_t newMode = 0666);
    ~PendingFile(); // removes the temporary file unless it was put in place
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    const std::string& TemporaryPath() const { return m_temporary; }

    // Writes all of the bytes at the current offset.
    bool Write(std::string_view bytes);

    // Syncs and closes the file, then renames it over the target.
    bool Replace();
    // Syncs and closes the file, then gives it the target's name only when that name is
    // free (EEXIST otherwise): a create that never overwrites.
    bool CreateNew();

    // The errno of the first failure, 0 when none.
    int Error() const { return m_error; }

private:
    bool Fail(int error);
    bool Finish(bool overwrite);

    std::string m_target; // links resolved
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0;
};

// The file holds exactly these bytes afterwards, or (on failure, with *error and errno set)
// is untouched.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, int* error = nullptr);

// Creates the file with these bytes; fails with EEXIST, touching nothing, when it exists.
bool CreateFileContents(const std::string& path, std::string_view bytes, int* error = nullptr, mode_t newMode = 0666);

// Syncs the folder that holds path, so a rename or a new name in it survives a crash.
void SyncFolderOf(const std::string& path);

} // namespace files
