#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestEnv.h"

// SANE's test device, set up through SANE_CONFIG_DIR in the test's own folder (no system file
// changes), read when the scanning library starts: two devices, test:0 and test:1, a grid of
// 80 x 100 mm. readStatus is what its reads return: "Default" for a good page, or a SANE
// status such as "SANE_STATUS_JAMMED". slow delays every read by a fifth of a second.
inline void UseSaneTestDevice(const std::string& readStatus = "Default", bool slow = false)
{
    const std::string folder = TestTempRoot() + "/sane.d";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/dll.conf") << "test\n";
    std::ofstream(folder + "/test.conf") << "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50\n"
                                            "test-picture \"Grid\"\nread-status-code \""
                                         << readStatus << "\"\nbr_x 80.0\nbr_y 100.0\n"
                                         << (slow ? "read-delay true\nread-delay-duration 200000\n" : "");
    ::setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
}
