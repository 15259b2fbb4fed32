// Port names to lines, and the presence probe that leaves a device in use undisturbed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/LineSettings.h"
#include "outside/faxline/PortProbe.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"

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

} // namespace
