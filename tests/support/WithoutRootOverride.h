#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Tests of read-only folders: root writes into any folder, so the body runs in a child process
// that gave up root's override of file modes and meets them as others do.

// Runs body in a child process and returns its result (255 when it did not exit normally).
template <typename Body> int InChild(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

inline void DropFileModeOverride()
{
    if (::geteuid() != 0)
        return;
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    ::syscall(SYS_capget, &header, data);
    data[0].effective = 0;
    data[1].effective = 0;
    ::syscall(SYS_capset, &header, data);
}
