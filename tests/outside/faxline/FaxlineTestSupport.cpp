/*
 * Gives each faxline test a folder, ini file and event queue of its own, and turns the layer's
 * notifications into waits that a test can write in one line. Events pumped during a test go
 * through Handle, which adds them to `seen` before onEvent runs; the waiting and counting calls
 * read that record. The free helpers make page files, count pages in a tiffinfo report and run
 * work under another user id in a forked child.
 */
#include "tests/outside/faxline/FaxlineTestSupport.h"

#include <QImage>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "outside/faxline/LineSettings.h"
#include "tests/support/BilevelTiff.h"
#include "tests/support/TestEnv.h"

FaxlineFixture::FaxlineFixture(const std::string& simulatorLines, const std::string& otherSections)
{
    static int counter = 0;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The counter runs through the whole process, so two fixtures in one test, or tests of the
    // same name in different suites, get different folders: faxline-X-1, then faxline-X-2.
    folder = TestTempRoot() + "/faxline-" + (info ? std::string(info->name()) : "x") + "-" + std::to_string(++counter);
    std::filesystem::create_directories(folder);
    iniFile = folder + "/Sendwell.ini";
    outbox = folder + "/outbox";
    std::ofstream(iniFile) << "[Simulator]\nOutbox=" << outbox << "\n"
                           << simulatorLines << "\n"
                           << otherSections << "\n";
    SetFaxLineSettings({ iniFile, folder + "/data" });
    CalyxInitDriver(0);
    CalyxSetNotifyWindow(&events);
}

FaxlineFixture::~FaxlineFixture()
{
    CalyxReleaseDriver(1);
    KillFaxMessage(&events);
    // Drained with an empty handler: onEvent may refer to locals declared after the fixture, and
    // those are destroyed before it.
    events.Pump([](const CalyxEvent&) {});
}

void FaxlineFixture::Handle(const CalyxEvent& event)
{
    seen.push_back({ event.code, event.object });
    if (onEvent)
        onEvent(event);
}

bool FaxlineFixture::PumpUntilEnd(TCFaxNormal* fax, std::chrono::milliseconds timeout)
{
    // Searches the whole record, so an END handled by an earlier pump counts too.
    auto ended = [&] {
        for (const Seen& s : seen)
            if (s.code == CALYX_END_OF_FAX_SEND && s.object == fax)
                return true;
        return false;
    };
    return events.PumpUntil([this](const CalyxEvent& e) { Handle(e); }, ended, timeout);
}

bool FaxlineFixture::PumpUntilCount(int code, size_t count, std::chrono::milliseconds timeout)
{
    // The count runs from the fixture's start, not from this call: to wait for two more after
    // three, pass 5.
    return events.PumpUntil(
        [this](const CalyxEvent& e) { Handle(e); }, [&] { return CountOf(code) >= count; }, timeout);
}

void FaxlineFixture::PumpFor(std::chrono::milliseconds time)
{
    events.PumpUntil([this](const CalyxEvent& e) { Handle(e); }, [] { return false; }, time);
}

std::vector<int> FaxlineFixture::CodesFor(const void* object) const
{
    std::vector<int> codes;
    for (const Seen& s : seen)
        if (s.object == object)
            codes.push_back(s.code);
    return codes;
}

size_t FaxlineFixture::CountOf(int code) const
{
    size_t n = 0;
    for (const Seen& s : seen)
        n += s.code == code;
    return n;
}

void WriteTestPages(const std::string& path, int pages, int width, int height)
{
    BilevelTiffLayout layout;
    layout.pages = pages;
    layout.width = width;
    layout.height = height;
    layout.yDpi = 196;
    layout.compression = COMPRESSION_CCITTFAX4;
    ASSERT_TRUE(WriteBilevelTiff(path, layout, [](int page, int y, std::vector<unsigned char>& row) {
        // A bar 40 rows high, lower on each page, well below any header band.
        const int top = 150 + 20 * page;
        // Page 0 has its bar on rows 150 to 189, page 1 on rows 170 to 209; a page of 150 rows or
        // fewer gets none.
        if (y >= top && y < top + 40)
            std::fill(row.begin() + 10, row.begin() + 60, 0xFF);
    }));
}

void WriteTestJpeg(const std::string& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    ASSERT_TRUE(image.save(QString::fromStdString(path), "JPEG"));
}

int CountTiffPages(const std::string& report)
{
    int n = 0;
    for (size_t at = report.find("TIFF Directory"); at != std::string::npos; at = report.find("TIFF Directory", at + 1))
        ++n;
    return n;
}

std::optional<std::string> RunAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The groups go first, because after setuid to an ordinary user the process may no longer
        // change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        // A gtest expectation that fails in here does not fail the parent's test, so work has to
        // report through its text.
        const std::string text = work();
        const ssize_t written = ::write(pipeFds[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 4);
    }
    ::close(pipeFds[1]);
    // Read to the end before waitpid: a child whose text overfills the pipe blocks until someone
    // reads. The end shows only because the parent closed its own write end.
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit code 3 means the ids were not taken, 4 a short write. An empty text from a child that
    // exits with 0 is still a result.
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}
