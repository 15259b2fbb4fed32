/*
 * Holds the shared line settings and decides where a COM name leads. A lookup copies the settings
 * under the mutex, then reads the ini: a Port Devices entry wins, then the simulator's line count,
 * then the devices found on the machine. SetPortDevice writes the entry that later lookups try
 * first.
 */
#include "outside/faxline/LineSettings.h"

#include <cstdlib>
#include <mutex>

#include "outside/faxline/SerialDevices.h"
#include "outside/platform/IniFile.h"

namespace {
std::mutex g_mutex;
FaxLineSettings g_settings;

// The n of "COM<n>", or 0.
int ComNumber(const std::string& name)
{
    if (name.size() < 4 || (name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm')
        return 0;
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        // The bound is tested before the multiplication, so n cannot overflow an int.
        if (name[i] < '0' || name[i] > '9' || n > 100000)
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}
} // namespace

void SetFaxLineSettings(const FaxLineSettings& settings)
{
    std::lock_guard lock(g_mutex);
    g_settings = settings;
}

FaxLineSettings GetFaxLineSettings()
{
    std::lock_guard lock(g_mutex);
    return g_settings;
}

PortMapping MapPortName(const std::string& name)
{
    const int number = ComNumber(name);
    if (number <= 0)
        return {};
    const FaxLineSettings settings = GetFaxLineSettings();
    if (settings.iniFile.empty())
        return {};
    ini::Snapshot file(settings.iniFile);
    // Rebuilt from the number, so com07 and COM7 read the same key.
    const std::string canonical = "COM" + std::to_string(number);
    if (const auto value = file.value("Port Devices", canonical)) {
        // An empty entry makes the port absent, even where the simulator or a found device would
        // cover it.
        if (value->empty())
            return {};
        if (*value == "sim")
            return { PortKind::Simulated, {} };
        return { PortKind::Device, *value };
    }
    if (number <= file.readInt("Simulator", "Lines", 0))
        return { PortKind::Simulated, {} };
    if (auto device = FoundDeviceFor(settings.iniFile, number))
        return { PortKind::Device, *device };
    return {};
}

bool SetPortDevice(const std::string& name, const std::string& target)
{
    const int number = ComNumber(name);
    const FaxLineSettings settings = GetFaxLineSettings();
    if (number <= 0 || settings.iniFile.empty() || target.empty())
        return false;
    return ini::WriteString(settings.iniFile, "Port Devices", "COM" + std::to_string(number), target);
}
