// Port names to lines, and the presence probe that leaves a device in use undisturbed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <memory>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/LineSettings.h"
#include "outside/faxline/PortProbe.h"
#include "outside/faxline/SerialDevices.h"
#include "outside/platform/IniFile.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

TEST(PortMappingTest, SettingsMapComNamesToLines)
{
    FaxlineFixture env("Lines=2\n", "[Port Devices]\nCOM3=/dev/ttyTEST0\nCOM4=sim\nCOM2=\n");
    struct Case {
        const char* name;
        PortKind kind;
        const char* device;
    };
    const Case cases[] = {
        { "COM1", PortKind::Simulated, "" },
        { "com1", PortKind::Simulated, "" },
        { "COM2", PortKind::Absent, "" }, // named with no device: not a port
        { "COM3", PortKind::Device, "/dev/ttyTEST0" },
        { "COM4", PortKind::Simulated, "" },
        { "COM5", PortKind::Absent, "" },
        { "COM0", PortKind::Absent, "" },
        { "COMX", PortKind::Absent, "" },
        { "COM", PortKind::Absent, "" },
        { "LPT1", PortKind::Absent, "" },
        { "COM99999999999", PortKind::Absent, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PortMapping m = MapPortName(c.name);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.device, c.device);
    }
}

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            path = ::ptsname(master);
    }
    ~PseudoTerminal()
    {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    std::string path;
};

TEST(PortProbeTest, DeviceHeldByAnotherProgramIsBusy)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path.empty());
    EXPECT_EQ(ProbeDevice(pty.path), PortProbe::Available);

    // Another program holding it with flock().
    const int holder = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // flock() locks belong to the open file, so a second open in this process is refused too.
    EXPECT_EQ(ProbeDevice(pty.path), PortProbe::Busy);
    ::flock(holder, LOCK_UN);
    EXPECT_EQ(ProbeDevice(pty.path), PortProbe::Available);
    ::close(holder);

    // A UUCP lock file of a live process.
    const std::string base = pty.path.substr(pty.path.rfind('/') + 1);
    const std::string lock = "/var/lock/LCK.." + base;
    if (::access("/var/lock", W_OK) == 0) {
        std::ofstream(lock) << "      " << ::getpid() << "\n";
        EXPECT_EQ(ProbeDevice(pty.path), PortProbe::Busy);
        // A stale one (no such process) does not count.
        std::ofstream(lock) << "  999999999\n";
        EXPECT_EQ(ProbeDevice(pty.path), PortProbe::Available);
        ::unlink(lock.c_str());
    }
}

TEST(PortProbeTest, MissingOrNonDeviceFilesAreAbsent)
{
    FaxlineFixture env("");
    EXPECT_EQ(ProbeDevice("/nonexistent/ttyACM9"), PortProbe::Absent);
    EXPECT_EQ(ProbeDevice(env.iniFile), PortProbe::Absent); // a plain file
    EXPECT_EQ(ProbeDevice(""), PortProbe::Absent);
}

TEST(PortProbeTest, PortsByMapping)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path.empty());
    FaxlineFixture env("Lines=2\n", "[Port Devices]\nCOM3=" + pty.path + "\nCOM4=/dev/nonexistent-tty\n");
    EXPECT_EQ(ProbePort("COM1"), PortProbe::Available);
    TCCommPure* port = ConnectPortExt("COM1", nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(ProbePort("COM1"), PortProbe::Busy); // open in this layer
    EXPECT_EQ(ProbePort("COM3"), PortProbe::Available);
    EXPECT_EQ(ProbePort("COM4"), PortProbe::Absent);
    EXPECT_EQ(ProbePort("COM5"), PortProbe::Absent);
    // No serial back end is installed here: a mapped device opens nothing.
    EXPECT_EQ(ConnectPortExt("COM3", nullptr, nullptr), nullptr);
    EXPECT_EQ(DetectDialTone("COM3"), 0);
}

// A machine's serial devices made of pseudo-terminals: /dev/serial/by-id links, kernel names
// and the UART types of the on-board ports, all under a root of the test's own.
class SerialMachine {
public:
    explicit SerialMachine(const std::string& folder)
        : root(folder + "/machine")
    {
        std::filesystem::create_directories(root + "/dev/serial/by-id");
        SetSerialDeviceRoot(root);
    }
    ~SerialMachine() { SetSerialDeviceRoot(""); }

    // A new device (a pty) reached as dev/<name>, or through dev/serial/by-id/<name> when
    // byId; returns the path the layer names it by.
    std::string Plug(const std::string& name, bool byId, int uartType = -1)
    {
        auto& pty = ptys.emplace_back(std::make_unique<PseudoTerminal>());
        EXPECT_FALSE(pty->path.empty());
        return Link(name, byId, pty->path, uartType);
    }
    std::string Link(const std::string& name, bool byId, const std::string& target, int uartType = -1)
    {
        const std::string path = root + (byId ? "/dev/serial/by-id/" : "/dev/") + name;
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
        if (uartType >= 0) {
            std::filesystem::create_directories(root + "/sys/class/tty/" + name);
            std::ofstream(root + "/sys/class/tty/" + name + "/type") << uartType << "\n";
        }
        return path;
    }
    void Unplug(const std::string& path) { std::filesystem::remove(path); }
    // The pty behind a link.
    static std::string Target(const std::string& path) { return std::filesystem::read_symlink(path).string(); }

    std::string root;
    std::vector<std::unique_ptr<PseudoTerminal>> ptys;
};

std::string DeviceOf(const char* name)
{
    const PortMapping m = MapPortName(name);
    return m.kind == PortKind::Device ? m.device : m.kind == PortKind::Simulated ? "sim" : "";
}

TEST(SerialDevicesTest, FoundDevicesTakeTheFreeNumbersInAStableOrder)
{
    FaxlineFixture env("Lines=1\n", "[Port Devices]\nCOM3=sim\n");
    SerialMachine machine(env.folder);
    // Plugged in an order unlike the one they get.
    const std::string onboard = machine.Plug("ttyS0", false, 4);
    machine.Plug("ttyS1", false, 0); // no UART behind it: not a port
    const std::string usbSerial = machine.Plug("ttyUSB0", false);
    const std::string modemB = machine.Plug("usb-Maker_Modem_B-if00", true);
    const std::string acm = machine.Plug("ttyACM3", false);
    const std::string modemA = machine.Plug("usb-Maker_Modem_A-if00", true);
    machine.Link("ttyACM0", false, SerialMachine::Target(modemA)); // reached by its by-id link already

    const std::vector<std::string> order = { modemA, modemB, acm, usbSerial, onboard };
    EXPECT_EQ(FindSerialDevices(), order);
    struct Case {
        const char* port;
        std::string device;
    };
    const Case cases[] = {
        { "COM1", "sim" },
        { "COM2", modemA },
        { "COM3", "sim" },
        { "COM4", modemB },
        { "COM5", acm },
        { "COM6", usbSerial },
        { "COM7", onboard },
        { "COM8", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(DeviceOf(c.port), c.device);
    }
    EXPECT_EQ(ProbePort("COM4"), PortProbe::Available);
    EXPECT_EQ(ProbePort("COM8"), PortProbe::Absent);

    // A found device another program holds is in use, and keeps its number.
    const int holder = ::open(modemB.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(ProbePort("COM4"), PortProbe::Busy);
    EXPECT_EQ(DeviceOf("COM4"), modemB);
    ::close(holder);
}

TEST(SerialDevicesTest, AnExplicitMappingWins)
{
    FaxlineFixture env("", "");
    SerialMachine machine(env.folder);
    const std::string modemA = machine.Plug("usb-Maker_Modem_A-if00", true);
    const std::string modemB = machine.Plug("usb-Maker_Modem_B-if00", true);
    EXPECT_EQ(DeviceOf("COM1"), modemA);
    EXPECT_EQ(DeviceOf("COM2"), modemB);

    // The operator puts B on COM1 and A, by its kernel name, on COM7.
    const std::string aliasOfA = machine.Link("ttyACM0", false, SerialMachine::Target(modemA));
    ASSERT_TRUE(SetPortDevice("COM1", modemB));
    ASSERT_TRUE(SetPortDevice("com7", aliasOfA));
    EXPECT_EQ(DeviceOf("COM1"), modemB);
    EXPECT_EQ(DeviceOf("COM7"), aliasOfA);
    EXPECT_EQ(DeviceOf("COM2"), ""); // B is not reached twice
    for (int n = 2; n <= 20; ++n) {
        const std::string port = "COM" + std::to_string(n);
        EXPECT_NE(DeviceOf(port.c_str()), modemA) << port;
    }
    EXPECT_FALSE(SetPortDevice("LPT1", "sim"));
}

TEST(SerialDevicesTest, AnUnpluggedDeviceKeepsItsNumber)
{
    FaxlineFixture env("", "");
    SerialMachine machine(env.folder);
    const std::string modemA = machine.Plug("usb-Maker_Modem_A-if00", true);
    const std::string modemB = machine.Plug("usb-Maker_Modem_B-if00", true);
    ASSERT_EQ(DeviceOf("COM1"), modemA);
    ASSERT_EQ(DeviceOf("COM2"), modemB);
    const std::string ptyOfA = SerialMachine::Target(modemA);

    machine.Unplug(modemA);
    EXPECT_EQ(ProbePort("COM1"), PortProbe::Absent);
    EXPECT_EQ(DeviceOf("COM2"), modemB); // the other device does not move up
    const std::string modemC = machine.Plug("usb-Maker_Modem_C-if00", true);
    EXPECT_EQ(DeviceOf("COM3"), modemC); // a new one takes no number of an absent one

    // A comes back, behind another kernel device (as after a reboot).
    machine.Link("usb-Maker_Modem_A-if00", true, SerialMachine::Target(modemC));
    machine.Link("usb-Maker_Modem_C-if00", true, ptyOfA);
    EXPECT_EQ(DeviceOf("COM1"), modemA);
    EXPECT_EQ(ProbePort("COM1"), PortProbe::Available);
    EXPECT_EQ(DeviceOf("COM3"), modemC);
    EXPECT_EQ(ini::ReadString(env.iniFile, "Found Port Devices", "COM1", ""), modemA);
}

TEST(SerialDevicesTest, ADeviceWithoutPermissionSaysWhichGroupToJoin)
{
    FaxlineFixture env("", "");
    SerialMachine machine(env.folder);
    const std::string modem = machine.Plug("usb-Maker_Modem_A-if00", true);
    const std::string pty = SerialMachine::Target(modem);
    ASSERT_EQ(DeviceOf("COM1"), modem); // assigned now: the child only reads the ini
    if (::geteuid() == 0) {
        const struct group* dialout = ::getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        ASSERT_EQ(::chown(pty.c_str(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(pty.c_str(), 0600), 0);
        // The other user reaches the test's folders (made for this user only) but not the device.
        ASSERT_EQ(::chmod(TestTempRoot().c_str(), 0755), 0);
        // The child probes as "nobody", who may not open the device.
        const auto seen = RunAsUser(65534, 65534, [] {
            return std::to_string(static_cast<int>(ProbePort("COM1"))) + " " + NoPermissionText(DeviceOf("COM1"));
        });
        ASSERT_TRUE(seen);
        EXPECT_EQ(static_cast<PortProbe>(std::stoi(*seen)), PortProbe::NoPermission) << *seen;
        EXPECT_EQ(seen->substr(seen->find(' ') + 1),
            "No permission to open " + modem
                + ": add the user nobody to the group \"dialout\" (sudo adduser nobody dialout), then log in again.");
    } else {
        ASSERT_EQ(::chmod(pty.c_str(), 0), 0);
        EXPECT_EQ(ProbePort("COM1"), PortProbe::NoPermission);
        struct stat info { };
        ASSERT_EQ(::stat(pty.c_str(), &info), 0);
        EXPECT_NE(NoPermissionText(modem).find(std::string("the group \"") + ::getgrgid(info.st_gid)->gr_name + "\""),
            std::string::npos);
    }
    EXPECT_EQ(ProbeDevice(env.iniFile + ".missing"), PortProbe::Absent);
}

} // namespace
