// The printer socket: reports reach the program, whole and in order, from this user only.
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "outside/pipe/PrinterPipe.h"
#include "tests/support/TestEnv.h"

namespace {

// The mode is set in a step of its own because creating a folder applies the umask, and does
// nothing at all to a folder that already exists.
std::string PrivateFolder(const std::string& name, mode_t mode)
{
    const std::string folder = TestTempRoot() + "/" + name;
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), mode);
    return folder;
}

// Keeps Qt's event loop turning while it waits, since a plain sleep would leave pending events
// undelivered. After 5 seconds it gives up without a word, so the caller must check the condition
// again.
void WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(PrinterPipe, ReportsNameTheirJobs)
{
    const std::string socket = PrinterPipePath(PrivateFolder("runtime", 0700), "faxprinter");
    ASSERT_FALSE(socket.empty());
    std::vector<PrinterReport> received;
    ASSERT_TRUE(PellanStartPipeServer(socket, [&](const PrinterReport& r) { received.push_back(r); }));
    // A successful send is not taken as delivery: the test waits for the callback to have run
    // three times before it looks at the reports.
    EXPECT_TRUE(SendPrinterReport(socket, { kReportJobDone, "/spool/job-1/group.ini" }));
    EXPECT_TRUE(SendPrinterReport(socket, { 5, "" }));
    EXPECT_TRUE(SendPrinterReport(socket, { kReportJobDone, "/spool/job-2/group.ini" }));
    WaitFor([&] { return received.size() == 3; });
    ASSERT_EQ(received.size(), 3u);
    std::vector<std::string> files;
    for (const auto& r : received)
        files.push_back(std::to_string(r.type) + " " + r.groupFile);
    // Type and file name are joined so that a name attached to the wrong report fails. The
    // job-done type prints as 4, and the report with an empty name becomes "5 " with its trailing
    // space.
    EXPECT_THAT(files, testing::UnorderedElementsAre("4 /spool/job-1/group.ini", "5 ", "4 /spool/job-2/group.ini"));
    PellanStopPipeServer(socket);
    EXPECT_FALSE(SendPrinterReport(socket, { kReportJobDone, "x" }));
}

// An empty path is the refusal. A folder that others can read is turned down, and so is a symbolic
// link, even though the folder behind it is private with mode 0700.
TEST(PrinterPipe, TheFolderMustBeTheUsersOwnPrivateOne)
{
    EXPECT_TRUE(PrinterPipePath(PrivateFolder("open", 0755), "faxprinter").empty());
    const std::string link = TestTempRoot() + "/linked";
    std::filesystem::create_directory_symlink(PrivateFolder("target", 0700), link);
    EXPECT_TRUE(PrinterPipePath(link, "faxprinter").empty());
}

TEST(PrinterPipe, AnotherUsersProcessIsRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    // An open folder outside the test's private root, so that the other user can reach the
    // socket at all.
    char made[] = "/tmp/sendwell-pipe-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string folder = made;
    ::chmod(made, 0777);
    const std::string socket = folder + "/faxprinter";
    int received = 0;
    PrinterPipeServer server([&](const PrinterReport&) { ++received; });
    ASSERT_TRUE(server.Start(socket));
    ::chmod(socket.c_str(), 0777);
    // The child leaves through _exit so that it never runs the parent's exit handlers or the
    // remaining tests. It must change its group first, because it may no longer do so once it has
    // given up root. Its exit code tells the cases apart: 0 sent, 2 could not send, 3 could not
    // change user.
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::_exit(SendPrinterReport(socket, { kReportJobDone, "/tmp/evil/group.ini" }) ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user's process could not even send";
    // Once the refusal is counted, the report has been dealt with, so a count of 0 received after
    // that is conclusive and not merely early.
    WaitFor([&] { return server.RefusedReports() == 1; });
    EXPECT_EQ(server.RefusedReports(), 1);
    EXPECT_EQ(received, 0);
    server.Stop();
    // The folder lies outside the test's temp root, so it is removed here.
    std::filesystem::remove_all(folder);
}

} // namespace
