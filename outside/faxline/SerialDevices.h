#pragma once

#include <optional>
#include <string>
#include <vector>

// The serial devices of this machine that may have a fax modem behind them, in the order COM
// numbers are given to them: the /dev/serial/by-id links by name (their names hold the maker
// and serial number, so they survive a reboot and the plugging of other devices), then USB ACM
// and USB serial devices that no such link reaches, then on-board ports with a UART behind
// them. Each is named by the path to open: the by-id link where there is one.
std::vector<std::string> FindSerialDevices();

// The tree scanned: "<root>/dev/serial/by-id", "<root>/dev" and "<root>/sys/class/tty". The
// root is "/" unless set here or by $SENDWELL_SERIAL_ROOT (tests give a folder of their own).
void SetSerialDeviceRoot(const std::string& root); // empty: back to the default

// The device a COM number leads to when [Port Devices] does not name that number and no
// simulated line takes it. Each device found gets the lowest number nothing else uses, once:
// the number is remembered in [Found Port Devices], so a device keeps it while it is unplugged
// and while others come and go. A device [Port Devices] names is given no number of its own.
std::optional<std::string> FoundDeviceFor(const std::string& iniFile, int comNumber);
