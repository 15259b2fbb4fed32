#pragma once

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestEnv.h"

// SANE's test device, set up through SANE_CONFIG_DIR in the test's own folder (no system file
// changes), read when the scanning library starts: two devices, test:0 and test:1, a grid of
// 80 x 100 mm. readStatus is what its reads return: "Default" for a good page, or a SANE
// status such as "SANE_STATUS_JAMMED". slow makes the page 40 x 200 mm and sends it a 20 mm
// strip each fifth of a second, two seconds in all; each strip fits a pipe, so the device's
// reader thread waits only in that delay, where SANE's helper can end it safely (ended while it
// writes or starts, it may die holding the allocator's lock). selectFd offers the descriptor
// that tells when data has come, as many scanners' drivers do.
inline void UseSaneTestDevice(const std::string& readStatus = "Default", bool slow = false, bool selectFd = true)
{
    const std::string folder = TestTempRoot() + "/sane.d";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/dll.conf") << "test\n";
    std::ofstream(folder + "/test.conf") << "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50\n"
                                            "test-picture \"Grid\"\nread-status-code \""
                                         << readStatus << "\"\nbr_x " << (slow ? "40.0" : "80.0") << "\nbr_y "
                                         << (slow ? "200.0" : "100.0") << "\nselect-fd "
                                         << (selectFd ? "true" : "false") << "\n"
                                         << (slow ? "read-delay true\nread-delay-duration 200000\n" : "");
    ::setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
    // The device's driver leaks what its reader thread held when a scan is ended; kept loaded,
    // the leak checker can still name the driver, and its suppression covers it.
    static void* const keptLoaded
        = ::dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    (void)keptLoaded;
}
