#pragma once

#include <string>

// Where the layer finds its settings. Set once at start-up, before CalyxInitDriver; the
// layer reads the sections below from the ini at every probe and open, so a change applies
// to the next open.
//
// [Port Devices]  COMn = sim | <device path>      (e.g. /dev/ttyACM0, /dev/serial/by-id/...)
// [Simulator]     Lines = n                        COM1..COMn not named above are simulated
//                 Busy, NoAnswer, Voice, NoFax, PageError = number patterns (MatchPattern rules,
//                                                   outside/platform/MatchPattern.h)
//                 NoDialtonePorts, NoModemPorts    = port names, comma separated
//                 DialSeconds, SecondsPerPage      = call times, 0 allowed
//                 Outbox                           = folder of received faxes
// The other COM numbers go to the serial devices found on the machine (SerialDevices.h).
struct FaxLineSettings {
    std::string iniFile;
    std::string dataFolder; // the default outbox is <dataFolder>/SimulatedFaxes
    std::string programFolder = {}; // the shipped modem model files
};

void SetFaxLineSettings(const FaxLineSettings& settings);
FaxLineSettings GetFaxLineSettings();

enum class PortKind {
    Absent, // no such port
    Simulated,
    Device,
};

struct PortMapping {
    PortKind kind = PortKind::Absent;
    std::string device;
};

// Where a name leads. Only "COM<n>" names (any letter case, n from 1) map anywhere.
PortMapping MapPortName(const std::string& name);

// Writes where a COM port leads: "sim" or a device path. False for a name that is no COM port.
bool SetPortDevice(const std::string& name, const std::string& target);
