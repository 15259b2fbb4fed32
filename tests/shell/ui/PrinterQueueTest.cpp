// The printer queue other programs print into Sendwell through, end to end: a private cupsd
// (its own configuration, a free port), the queue added by our own script, and `lp` of a PDF
// opening its pages in the running program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "broadcast/ui/CDlgBroadcastSetup.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/ImageDocuments.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/FreePort.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"

namespace fs = std::filesystem;

namespace {

// A cupsd of the test's own: its configuration, spool and logs in the test's folder, our
// backend in its own backend folder, the job's environment the test's; stopped by its pid.
class PrivateCupsd {
public:
    // Lays out the folders, writes both configuration files and then starts the daemon. It returns
    // without waiting for the daemon to answer, so callers must poll Ready() before using the
    // server.
    PrivateCupsd()
        : m_root(TestTempRoot() + "/cups")
        , m_port(FreeLoopbackPort())
    {
        // The folders come first because neither the streams nor the symlink below create missing
        // parents.
        for (const char* sub : { "conf", "bin/backend", "bin/daemon", "spool", "cache", "state", "log", "tmp" })
            fs::create_directories(m_root / sub);
        // ServerBin points into the private tree, so cupsd looks for its helper there and needs
        // this link to the installed one. create_symlink throws if the link already exists, so a
        // second object under the same root would fail.
        fs::create_symlink("/usr/lib/cups/daemon/cups-exec", m_root / "bin/daemon/cups-exec");
        std::ofstream(m_root / "conf/cupsd.conf")
            << "Listen 127.0.0.1:" << m_port
            << "\nLogLevel debug\nDefaultAuthType None\nWebInterface No\nBrowsing No\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::ofstream files(m_root / "conf/cups-files.conf");
        files << "ServerRoot " << (m_root / "conf").string() << "\nServerBin " << (m_root / "bin").string()
              << "\nRequestRoot " << (m_root / "spool").string() << "\nCacheDir " << (m_root / "cache").string()
              << "\nStateDir " << (m_root / "state").string() << "\nTempDir " << (m_root / "tmp").string()
              << "\nErrorLog " << (m_root / "log/error_log").string() << "\nAccessLog "
              << (m_root / "log/access_log").string() << "\nPageLog " << (m_root / "log/page_log").string()
              << "\nSystemGroup root\nSandboxing Relaxed\n";
        // cupsd gives its jobs an environment of its own, so these two are passed on by name. Both
        // must be set before the object is built.
        for (const char* name : { "XDG_RUNTIME_DIR", "XDG_DATA_HOME" })
            files << "SetEnv " << name << " " << std::getenv(name) << "\n";
        // Closed before the fork, so the child finds the complete file and inherits no unwritten
        // buffer.
        files.close();
        m_pid = ::fork();
        if (m_pid == 0) {
            // The strings stay alive until execl replaces the process. With -f cupsd stays in the
            // foreground, so the forked pid is the daemon's own. If execl fails, _exit ends the
            // child without running the test program's exit handlers.
            const std::string conf = (m_root / "conf/cupsd.conf").string();
            const std::string filesConf = (m_root / "conf/cups-files.conf").string();
            ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", filesConf.c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~PrivateCupsd()
    {
        // The guard matters: after a failed fork the pid is -1, and kill would then signal every
        // process it may. waitpid reaps the child and holds until it has ended.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string BackendFolder() const { return (m_root / "bin/backend").string(); }
    std::string Log() const { return FileText((m_root / "log/error_log").string()); }
    // Judged by the exit status of lpstat alone, its output being discarded.
    bool Ready() const { return std::system(("lpstat -h " + Server() + " -r >/dev/null 2>&1").c_str()) == 0; }

private:
    fs::path m_root;
    int m_port;
    pid_t m_pid = -1;
};

TEST(PrinterQueue, APdfPrintedWithLpOpensItsPagesInTheRunningProgram)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "cupsd runs its backend as the job's owner only when started as root";
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    // A local object, so the daemon is stopped even when a fatal assertion below leaves the test
    // early.
    PrivateCupsd cups;
    ASSERT_TRUE(WaitUntil([&] { return cups.Ready(); }, 20)) << cups.Log();
    // The two variables direct the script to the private server and backend folder instead of the
    // system's. The queue it adds is the one lp names below.
    ASSERT_EQ(std::system(("CUPS_SERVER=" + cups.Server() + " SENDWELL_CUPS_BACKEND_DIR=" + cups.BackendFolder() + " "
                  + SENDWELL_SOURCE_DIR + "/scripts/add-printer-queue.sh " + SENDWELL_BACKEND + " 2>/dev/null")
                              .c_str()),
        0);

    const std::string folder = TestTempRoot() + "/printed";
    fs::create_directories(folder);
    // Two showpage operators give two pages, the count checked at the end.
    std::ofstream(folder + "/offer.ps") << "%!PS\n/Helvetica findfont 40 scalefont setfont\n"
                                           "72 700 moveto (Printed, page 1) show showpage\n"
                                           "72 700 moveto (Printed, page 2) show showpage\n";
    ASSERT_EQ(std::system(("ps2pdf " + folder + "/offer.ps " + folder + "/offer.pdf").c_str()), 0);
    // Counted beforehand because the check is relative: with 0 windows before, one is expected
    // after, holding both pages.
    const int before = int(frame->MdiArea()->subWindowList().size());
    MessageBox::TakeShownTexts();
    // Ports are open: the pages come with the broadcast setup, as every printout's do.
    QObject context;
    bool setupShown = false;
    // Registered before lp runs, as the setup opens while the test is waiting and would otherwise
    // stay open.
    WhenModal<CDlgBroadcastSetup>(&context, [&](CDlgBroadcastSetup* setup) {
        setupShown = true;
        setup->reject();
    });
    ASSERT_EQ(
        std::system(("lp -h " + cups.Server() + " -d Quillon_Sendwell " + folder + "/offer.pdf >/dev/null").c_str()),
        0);
    // lp returns once the job is queued, so the window is waited for. On a timeout the cupsd log
    // is printed.
    ASSERT_TRUE(WaitUntil([&] { return int(frame->MdiArea()->subWindowList().size()) == before + 1; }, 60))
        << cups.Log();
    EXPECT_TRUE(WaitUntil([&] { return setupShown; }, 10));
    CImgDoc* doc = ActiveImageDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nPages, 2);
    EXPECT_EQ(doc->m_hDIB.Width(), 1728);
    // The main window must be usable again once the modal setup has been rejected.
    EXPECT_TRUE(frame->isEnabled());
}

} // namespace
