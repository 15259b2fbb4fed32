/*
 * Picks a folder for a lock file and takes or gives up an exclusive lock on that file. The
 * descriptor from AcquireInstanceLock must stay open for as long as the lock is wanted, and then
 * goes to ReleaseInstanceLock. Two processes shut each other out only when both use the same
 * folder.
 */
#include "shell/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kLockFileName = "/sendwell.lock";

bool IsWritableFolder(const char* path)
{
    struct stat st { };
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && ::access(path, W_OK) == 0;
}
} // namespace

std::string InstanceLockFolder()
{
    // A variable that is set but empty counts as not set.
    if (const char* overridden = std::getenv("SENDWELL_LOCK_DIR"); overridden && *overridden)
        return overridden;
    return IsWritableFolder("/run/lock") ? "/run/lock" : "/tmp";
}

InstanceLockResult AcquireInstanceLock(const std::string& folder, int* fd)
{
    *fd = -1;
    const std::string path = folder + kLockFileName;
    // Read-only is enough for flock, so a lock file left by another user still works;
    // O_NOFOLLOW keeps a planted link from pointing the open elsewhere.
    int handle = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle < 0)
        return InstanceLockResult::Unavailable;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for it.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may change errno.
        const int error = errno;
        ::close(handle);
        return error == EWOULDBLOCK ? InstanceLockResult::HeldByOther : InstanceLockResult::Unavailable;
    }
    *fd = handle;
    return InstanceLockResult::Acquired;
}

void ReleaseInstanceLock(int* fd)
{
    // Acquire leaves -1 on failure and release sets it again, so a repeated release does nothing.
    if (*fd < 0)
        return;
    ::flock(*fd, LOCK_UN);
    ::close(*fd);
    *fd = -1;
}
