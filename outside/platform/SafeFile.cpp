/*
 * Puts new file contents in place in one step: bytes go to a temporary name in the target's
 * folder, are synced and closed, and then get the target name by rename or hard link. The
 * PendingFile constructor opens the temporary file, Write adds to it and Finish ends it, once; the
 * two free functions at the end run that sequence for a whole buffer. The first errno stays in
 * m_error and makes later Write and Finish calls refuse, so a failed write is not put in place.
 */
#include "outside/platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // The root keeps its slash: "/a" gives "/" rather than an empty string, while "/a/b" gives
    // "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    // As many hops as the kernel follows; a longer chain is left for open() to refuse.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st { };
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return current;
        // readlink writes no terminating zero, so the length comes from its count.
        const std::string next(target, size_t(n));
        // A relative link counts from the folder that holds it, not the working directory: "/a/b"
        // leading to "c" becomes "/a/c".
        current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
    }
    return current;
}

void SyncFolderOf(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

PendingFile::PendingFile(const std::string& target, mode_t newMode)
    : m_target(ResolveLinks(target))
{
    // Shared by every PendingFile of the process, so two for the same target try different names;
    // the process id keeps processes apart.
    static std::atomic<unsigned> counter { 0 };
    struct stat st { };
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = m_target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL refuses a taken name, and the loop then tries the next number. When a target
        // exists, only the owner can open the new file until fchmod below gives it the target's
        // mode.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : newMode);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        Fail(errno);
        // The name is not ours, so the destructor must not unlink it.
        m_temporary.clear();
        return;
    }
    if (exists && ::fchmod(m_fd, st.st_mode & 07777) != 0)
        Fail(errno);
}

PendingFile::~PendingFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

bool PendingFile::Fail(int error)
{
    // The first cause is kept: the EBADF of a later refused call does not replace it. A zero errno
    // becomes EIO, since 0 means no failure.
    if (m_error == 0)
        m_error = error ? error : EIO;
    return false;
}

bool PendingFile::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_error)
        return Fail(EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        // write may take fewer bytes than asked: 4 taken of 10 leaves 6 for the next round.
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool PendingFile::Finish(bool overwrite)
{
    if (m_fd < 0 || m_error)
        return Fail(EBADF);
    // The bytes are on disk before the name says they are the file.
    if (::fsync(m_fd) != 0)
        Fail(errno);
    if (::close(m_fd) != 0)
        Fail(errno);
    // Cleared even when close failed, so that the destructor does not close the number a second
    // time.
    m_fd = -1;
    if (m_error)
        return false;
    if (overwrite) {
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            return Fail(errno);
        // The temporary name no longer exists after the rename. After link() it still does, so
        // there it stays set for the destructor to unlink.
        m_temporary.clear();
    } else {
        // link() refuses a name that is taken; the temporary name goes either way.
        if (::link(m_temporary.c_str(), m_target.c_str()) != 0)
            return Fail(errno);
    }
    SyncFolderOf(m_target);
    return true;
}

bool PendingFile::Replace()
{
    return Finish(true);
}

bool PendingFile::CreateNew()
{
    return Finish(false);
}

namespace {

bool WriteThrough(PendingFile& file, std::string_view bytes, bool overwrite, int* error)
{
    const bool ok = file.Write(bytes) && (overwrite ? file.Replace() : file.CreateNew());
    if (error)
        *error = file.Error();
    if (!ok)
        errno = file.Error();
    return ok;
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes, int* error)
{
    PendingFile file(path);
    return WriteThrough(file, bytes, true, error);
}

bool CreateFileContents(const std::string& path, std::string_view bytes, int* error, mode_t newMode)
{
    PendingFile file(path, newMode);
    return WriteThrough(file, bytes, false, error);
}

} // namespace files
