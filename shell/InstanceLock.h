#pragma once

#include <string>

// One Sendwell per machine: an exclusive flock() on a lock file that the kernel releases
// when the process ends, however it ends.
enum class InstanceLockResult { Acquired, HeldByOther, Unavailable };

// The folder of the lock file: $SENDWELL_LOCK_DIR when set (tests run instances side by
// side), else /run/lock, else /tmp.
std::string InstanceLockFolder();

// On Acquired, *fd holds the open descriptor that keeps the lock; otherwise *fd is -1.
InstanceLockResult AcquireInstanceLock(const std::string& folder, int* fd);
void ReleaseInstanceLock(int* fd);
