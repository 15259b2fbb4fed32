// A broadcast killed (SIGKILL) at random moments and restarted until it ends: no recipient is
// lost and none is faxed again once success.log shows it done.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "broadcast/CBroadcast.h"
#include "broadcast/FileIo.h"
#include "broadcast/ParseLogLine.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace std::chrono_literals;

pid_t Spawn(const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits up to the time; -1 when still running.
int WaitFor(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(1ms);
    }
    return -1;
}

std::vector<LogFields> ReadLog(const std::string& path, int fields)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    std::vector<LogFields> out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        LogFields f;
        if (ParseLogLine(bytes.substr(start, end - start), f) == fields)
            out.push_back(f);
        start = end + 1;
    }
    return out;
}

// Every recipient of Original.log went through exactly once, or stays in broadcast.log with
// its attempts spent (the numbers that are busy for ever or never answer).
void ExpectEverySentOnceOrGivenUp(const std::string& folder, int recipients)
{
    std::map<std::string, int> sent;
    for (const LogFields& f : ReadLog(folder + "/success.log", 5))
        ++sent[f.field[0]];
    std::map<std::string, int> pendingAttempts;
    for (const LogFields& f : ReadLog(folder + "/broadcast.log", 14))
        pendingAttempts[f.field[0]] = ini::ParseLeadingInt(f.field[12]);
    const std::vector<LogFields> original = ReadLog(folder + "/Original.log", 14);
    ASSERT_EQ(original.size(), static_cast<size_t>(recipients));
    for (const LogFields& f : original) {
        const std::string& name = f.field[0];
        SCOPED_TRACE(name);
        const bool busyForEver = f.field[2][0] == '7' || f.field[2][0] == '8';
        if (busyForEver) {
            EXPECT_EQ(sent.count(name), 0u);
            ASSERT_EQ(pendingAttempts.count(name), 1u);
            EXPECT_LE(pendingAttempts[name], 0);
        } else {
            EXPECT_EQ(sent[name], 1);
            EXPECT_EQ(pendingAttempts.count(name), 0u);
        }
    }
}

TEST(CrashTest, KilledAtRandomMomentsEveryRecipientIsSentOnceOrGivenUp)
{
    const std::string child = CRASH_CHILD_PATH;
    std::mt19937 random(20261221);
    constexpr int kRuns = 22;
    constexpr int kRecipients = 120;
    int kills = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const std::string root = TestTempRoot() + "/crash" + std::to_string(run);
        ::mkdir(root.c_str(), 0755);
        ASSERT_EQ(WaitFor(Spawn({ child, "prepare", root, std::to_string(kRecipients) }), 20s), 0);
        const std::string folder = ini::ReadString(root + "/Sendwell.ini", "Saved Broadcasts", "Log000", "");
        ASSERT_FALSE(folder.empty());

        // Up to three kills at random moments of the sending, then one run to the end.
        for (int attempt = 0;; ++attempt) {
            const pid_t pid = Spawn({ child, "run", root });
            if (attempt < 3) {
                const int rc
                    = WaitFor(pid, std::chrono::milliseconds(std::uniform_int_distribution<int>(3, 200)(random)));
                if (rc == -1) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                    ++kills;
                    continue;
                }
                ASSERT_EQ(rc, 0);
                break;
            }
            ASSERT_EQ(WaitFor(pid, 60s), 0);
            break;
        }

        ExpectEverySentOnceOrGivenUp(folder, kRecipients);
    }
    // Most runs must really be killed mid-send (how many depends on the machine's load).
    EXPECT_GE(kills, kRuns / 2);
}

// Killed after 60 results of a broadcast.log too large to be rewritten after each of them:
// broadcast.log still shows every recipient as at the start, and the reload takes the
// results from success.log and the record beside it. Four ports send in the recipients'
// order and retries are five minutes apart, so recipients 0 to 59 had one attempt each.
TEST(CrashTest, KilledBetweenAResultAndTheNextRewriteTheReloadHasEveryResult)
{
    const std::string child = CRASH_CHILD_PATH;
    constexpr int kRecipients = 1000;
    constexpr int kResults = 60;
    const std::string root = TestTempRoot() + "/killedbetween";
    ::mkdir(root.c_str(), 0755);
    ASSERT_EQ(WaitFor(Spawn({ child, "prepare", root, std::to_string(kRecipients) }), 20s), 0);
    const std::string folder = ini::ReadString(root + "/Sendwell.ini", "Saved Broadcasts", "Log000", "");
    ASSERT_EQ(WaitFor(Spawn({ child, "run", root, std::to_string(kResults) }), 60s), 128 + SIGKILL);

    std::string log;
    std::string original;
    ASSERT_TRUE(ReadWholeFile(folder + "/broadcast.log", log));
    ASSERT_TRUE(ReadWholeFile(folder + "/Original.log", original));
    EXPECT_EQ(log, original); // not rewritten since the start

    g_szDataFolder = root;
    theApp.m_szIniFile = root + "/Sendwell.ini";
    auto b = std::make_unique<CBroadcast>();
    ASSERT_EQ(theApp.ReloadBroadcast(b.get(), folder.c_str()), 1);
    ASSERT_EQ(b->m_nRecipients, kRecipients);
    for (int i = 0; i < kRecipients; ++i) {
        SCOPED_TRACE(i);
        const BroadcastRecipient& r = b->m_pRecipients[i];
        const bool tried = i < kResults;
        const bool failed = i % 10 == 0 || i % 10 == 1; // busy for ever, never answers
        EXPECT_EQ(r.bDone, tried && !failed ? 1 : 0);
        if (!r.bDone) {
            EXPECT_EQ(r.nAttemptsLeft, tried ? 3 : 4);
        }
    }
    b.reset();

    // Sent on to its end from there: still nobody twice, nobody lost.
    ASSERT_EQ(WaitFor(Spawn({ child, "run", root }), 120s), 0);
    ExpectEverySentOnceOrGivenUp(folder, kRecipients);
}

} // namespace
