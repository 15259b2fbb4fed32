/*
 * Tells whether a port could be opened now. ProbePort settles ports that are unmapped, already
 * open here or simulated, and leaves real devices to ProbeDevice, which checks the file type and
 * the lock file before it opens anything. NoPermissionText words the advice for a refused open.
 */
#include "outside/faxline/PortProbe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/LineSettings.h"

namespace {

// A UUCP lock file naming a live process marks the device as taken.
bool LockFileHeld(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const char* folder : { "/var/lock/", "/run/lock/" }) {
        std::ifstream in(std::string(folder) + "LCK.." + base);
        if (!in)
            continue;
        long pid = 0;
        in >> pid;
        // Signal 0 sends nothing and only tests that the process exists; EPERM means it does,
        // under another user. A lock left by a dead process, or one without a readable number,
        // does not count.
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            return true;
    }
    return false;
}

} // namespace

PortProbe ProbeDevice(const std::string& path)
{
    struct stat info { };
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return PortProbe::Absent;
    if (LockFileHeld(path))
        return PortProbe::Busy;
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return PortProbe::NoPermission;
        // Other errors, such as EBUSY from a terminal in exclusive mode, mean that someone holds
        // the device.
        return errno == ENOENT || errno == ENXIO || errno == ENODEV ? PortProbe::Absent : PortProbe::Busy;
    }
    // The lock is given back at once, so the answer holds only for this moment.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return free ? PortProbe::Available : PortProbe::Busy;
}

std::string NoPermissionText(const std::string& path)
{
    struct stat info { };
    std::string groupName = "dialout"; // the serial devices' group on Debian
    if (::stat(path.c_str(), &info) == 0)
        if (const struct group* owner = ::getgrgid(info.st_gid))
            groupName = owner->gr_name;
    // Without a password entry the text keeps a literal $USER, which the shell fills in.
    const passwd* user = ::getpwuid(::geteuid());
    const std::string userName = user ? user->pw_name : "$USER";
    return "No permission to open " + path + ": add the user " + userName + " to the group \"" + groupName
        + "\" (sudo adduser " + userName + " " + groupName + "), then log in again.";
}

PortProbe ProbePort(const std::string& name)
{
    const PortMapping mapping = MapPortName(name);
    if (mapping.kind == PortKind::Absent)
        return PortProbe::Absent;
    if (GetPortID(name.c_str()) != 0)
        return PortProbe::Busy;
    if (mapping.kind == PortKind::Simulated)
        return PortProbe::Available;
    return ProbeDevice(mapping.device);
}
