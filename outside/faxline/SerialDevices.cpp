#include "outside/faxline/SerialDevices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>

#include "outside/platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFoundSection[] = "Found Port Devices";
constexpr int kLastComNumber = 127; // port codes from 128 on name board channels

std::mutex g_mutex; // one assignment at a time: it may write the ini
std::string g_root;

std::string Root()
{
    std::lock_guard lock(g_mutex);
    if (!g_root.empty())
        return g_root;
    const char* root = std::getenv("SENDWELL_SERIAL_ROOT");
    return root && *root ? root : "";
}

// The device file a path leads to, or the path itself when it leads nowhere now.
std::string RealPath(const std::string& path)
{
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    return error ? path : real.string();
}

bool IsCharacterDevice(const std::string& path)
{
    std::error_code error;
    return fs::is_character_file(path, error);
}

// The n of "<prefix><n>", or -1.
long KernelNumber(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    long n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 100000)
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// The kernel lists every possible ttyS; only those with a UART behind them are ports.
bool HasUart(const std::string& root, const std::string& name)
{
    std::ifstream in(root + "/sys/class/tty/" + name + "/type");
    int type = 0;
    return in >> type && type != 0;
}

// The n of "COM<n>" (any letter case), or 0.
int ComNumber(const std::string& key)
{
    if (key.size() < 4 || ::strncasecmp(key.c_str(), "COM", 3) != 0)
        return 0;
    const long n = KernelNumber(key.substr(3), "");
    return n >= 1 && n <= kLastComNumber ? static_cast<int>(n) : 0;
}

} // namespace

void SetSerialDeviceRoot(const std::string& root)
{
    std::lock_guard lock(g_mutex);
    g_root = root;
}

std::vector<std::string> FindSerialDevices()
{
    const std::string root = Root();
    std::vector<std::string> found;
    std::set<std::string> reached; // device files already named
    auto add = [&](const std::string& path) {
        if (IsCharacterDevice(path) && reached.insert(RealPath(path)).second)
            found.push_back(path);
    };

    std::error_code error;
    std::vector<std::string> links;
    for (const auto& entry : fs::directory_iterator(root + "/dev/serial/by-id", error))
        links.push_back(entry.path().string());
    std::sort(links.begin(), links.end());
    for (const std::string& link : links)
        add(link);

    struct Kind {
        const char* prefix;
        bool needsUart;
    };
    for (const Kind kind : { Kind { "ttyACM", false }, Kind { "ttyUSB", false }, Kind { "ttyS", true } }) {
        std::vector<std::pair<long, std::string>> devices;
        for (const auto& entry : fs::directory_iterator(root + "/dev", error)) {
            const std::string name = entry.path().filename().string();
            const long n = KernelNumber(name, kind.prefix);
            if (n >= 0 && (!kind.needsUart || HasUart(root, name)))
                devices.emplace_back(n, entry.path().string());
        }
        std::sort(devices.begin(), devices.end());
        for (const auto& device : devices)
            add(device.second);
    }
    return found;
}

std::optional<std::string> FoundDeviceFor(const std::string& iniFile, int comNumber)
{
    if (iniFile.empty() || comNumber < 1 || comNumber > kLastComNumber)
        return std::nullopt;
    const std::vector<std::string> devices = FindSerialDevices();
    std::lock_guard lock(g_mutex);
    const ini::Snapshot file(iniFile);

    // Numbers something else has: the simulated lines and every [Port Devices] key; devices
    // [Port Devices] names.
    std::set<int> taken;
    for (int n = 1; n <= std::min(file.readInt("Simulator", "Lines", 0), kLastComNumber); ++n)
        taken.insert(n);
    std::set<std::string> named;
    for (const std::string& key : ini::KeyNames(iniFile, "Port Devices")) {
        if (const int n = ComNumber(key)) {
            taken.insert(n);
            const std::string value = file.readString("Port Devices", key, "");
            if (!value.empty() && value != "sim") {
                named.insert(value);
                named.insert(RealPath(value));
            }
        }
    }

    // A device is known by its path and by the device file behind it (a by-id link leads
    // nowhere while its device is unplugged).
    auto known = [](const std::set<std::string>& set, const std::string& device) {
        return set.count(device) || set.count(RealPath(device));
    };
    std::map<int, std::string> remembered;
    std::set<std::string> rememberedDevices;
    for (const std::string& key : ini::KeyNames(iniFile, kFoundSection)) {
        const int n = ComNumber(key);
        const std::string device = file.readString(kFoundSection, key, "");
        if (!n || device.empty() || taken.count(n) || known(named, device) || known(rememberedDevices, device)) {
            ini::DeleteKey(iniFile, kFoundSection, key); // the number or the device went elsewhere
            continue;
        }
        remembered[n] = device;
        rememberedDevices.insert(device);
        rememberedDevices.insert(RealPath(device));
    }

    int next = 1;
    for (const std::string& device : devices) {
        if (known(named, device) || known(rememberedDevices, device))
            continue;
        while (next <= kLastComNumber && (taken.count(next) || remembered.count(next)))
            ++next;
        if (next > kLastComNumber)
            break;
        if (!ini::WriteString(iniFile, kFoundSection, "COM" + std::to_string(next), device))
            break;
        remembered[next] = device;
    }

    const auto it = remembered.find(comNumber);
    if (it == remembered.end())
        return std::nullopt;
    return it->second;
}
