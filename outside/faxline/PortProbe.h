#pragma once

#include <string>

// Whether a port could be opened now, tested without disturbing a device another program
// uses: its UUCP lock file, then an exclusive open (TIOCEXCL honoured) and flock().
enum class PortProbe {
    Available,
    Busy, // open in this layer or held by another program
    Absent,
    NoPermission, // this user may not open the device
};

PortProbe ProbePort(const std::string& name);

// The device test alone (exposed for tests of the lock rules).
PortProbe ProbeDevice(const std::string& path);

// What the operator does about NoPermission: "No permission to open /dev/ttyACM0: add the
// user alice to the group "dialout" (sudo adduser alice dialout), then log in again."
std::string NoPermissionText(const std::string& path);
