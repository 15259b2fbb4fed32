/*
 * Runs broadcasts over simulated fax lines under a virtual clock and checks which faxes start, how
 * their results change the attempts, and what remains in the logs and saved entries. Tests set ini
 * keys and simulated outcomes, open ports and start a broadcast; SchedulerTick then starts faxes,
 * and SettleResults or ProcessEvents handles what comes back. Both sides work on the same
 * recipient records and on g_pCurrentBroadcast, which becomes null when the last broadcast ends.
 * Results reach broadcast.log with a delay, so tests flush it before reading it while a broadcast
 * is running.
 */
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "broadcast/FaxStatusText.h"
#include "broadcast/FileIo.h"
#include "broadcast/LogRecords.h"
#include "broadcast/ParseLogLine.h"
#include "broadcast/SchedulerThreads.h"
#include "ports/PortTableHooks.h"
#include "shell/SettingsStore.h"
#include "tests/broadcast/SimLineTest.h"

using namespace std::chrono_literals;

namespace {

class DispatcherTest : public SimLineTest {
protected:
    // Field 13 and field 12 of the first broadcast.log line.
    std::pair<std::string, std::string> FirstLogLine(const CBroadcast* b)
    {
        LogFields f;
        const std::string log = ReadFile(b->m_strLogFile);
        // An empty or malformed line gives two empty strings, so the caller's comparison fails
        // instead of reading fields that were not filled.
        if (ParseLogLine(log.substr(0, log.find('\n')), f) != 14)
            return {};
        // Indexes count from 0: 12 holds the attempts left and 11 the status text, for example "3"
        // and "The remote station is BUSY".
        return { f.field[12], f.field[11] };
    }
    int SuccessLines(const CBroadcast* b)
    {
        const std::string log = ReadFile(b->m_strSuccessLog);
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }
};

TEST_F(DispatcherTest, BusyBusySuccessSpendsTwoAttemptsTheIntervalApart)
{
    OpenPorts(1);
    SetOutcome("Busy", "5550000");
    CBroadcast* b = MakeBroadcast(1, clock.now);
    Start(b);
    // Copied now because the checks made after the broadcast has ended use these strings instead
    // of reading through b.
    const std::string folderOfB = b->m_strFolder;
    const std::string successLog = b->m_strSuccessLog;
    const std::string originalLog = ReadFile(b->m_strOriginalLog);
    EXPECT_EQ(originalLog,
        "\"Name0\",\"Co\",\"5550000\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Waiting to "
        "send\",\"4\",\"555-0000\"\r\n");

    std::vector<std::time_t> starts;
    // A recipient begins with 4 attempts, so 3 left means that the first busy result has been
    // handled.
    ASSERT_TRUE(TickUntil([&] { return b->m_pRecipients[0].nAttemptsLeft == 3; }, 5));
    starts.push_back(b->m_pRecipients[0].tLastStart);
    b->FlushBroadcastLog();
    EXPECT_EQ(ReadFile(b->m_strLogFile),
        "\"Name0\",\"Co\",\"5550000\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"The remote station is BUSY\",\"3\","
        "\"555-0000\"\r\n");

    ASSERT_TRUE(TickUntil([&] { return b->m_pRecipients[0].nAttemptsLeft == 2; }, 400));
    starts.push_back(b->m_pRecipients[0].tLastStart);
    // 300 seconds is the shortest gap allowed between two attempts; the upper bound leaves two
    // seconds for the ticks to notice that the time has come.
    EXPECT_GE(starts[1] - starts[0], 300);
    EXPECT_LE(starts[1] - starts[0], 302);
    b->FlushBroadcastLog();
    EXPECT_EQ(FirstLogLine(b).first, "2");

    SetOutcome("Busy", "");
    ASSERT_TRUE(TickUntil([&] { return b->m_pRecipients[0].bDone == 1; }, 400));
    const std::time_t sentAt = b->m_pRecipients[0].tLastStart; // a zero-time fax: ends as it starts
    EXPECT_GE(sentAt - starts[1], 300);
    std::tm tm {};
    gmtime_r(&sentAt, &tm); // the tests run in UTC
    char when[64];
    // Month and hour are unpadded, day, minutes and seconds have two digits, and three spaces
    // separate date from time, as in "3/07/2030   9:05:02".
    std::snprintf(when, sizeof when, "%d/%02d/%d   %d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
        tm.tm_hour, tm.tm_min, tm.tm_sec);
    ASSERT_TRUE(TickUntil([&] { return g_pCurrentBroadcast.load() == nullptr; }, 5));
    EXPECT_EQ(ReadFile(successLog), "\"Name0\",\"Co\",\"5550000\",\"" + std::string(when) + "\",\"0\"\r\n");
    // The sent recipient has left broadcast.log, while Original.log still holds the line written
    // at the start.
    EXPECT_EQ(ReadFile(folderOfB + "/broadcast.log"), "");
    EXPECT_EQ(ReadFile(folderOfB + "/Original.log"), originalLog);
    EXPECT_TRUE(LogHas("Stopping broadcasting."));
    // The finished broadcast's saved entry is gone.
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log000", ""), "");
}

class HumanVoiceTest : public DispatcherTest, public testing::WithParamInterface<std::pair<const char*, int>> { };

// The parameter pairs the ini value with the attempts expected after one human answer. Without
// retry all 4 are dropped to 0; with retry a single one is spent, 4 to 3. The status and its log
// text are the same in both cases.
TEST_P(HumanVoiceTest, GivesUpUnlessRetryIsOn)
{
    SetIni("Broadcast", "Retry on human voice", GetParam().first);
    OpenPorts(1);
    SetOutcome("Voice", "5550000");
    CBroadcast* b = MakeBroadcast(2, clock.now);
    Start(b);
    ASSERT_TRUE(TickUntil([&] { return b->m_pRecipients[0].nStatus == 109; }, 5));
    EXPECT_EQ(b->m_pRecipients[0].nAttemptsLeft, GetParam().second);
    b->FlushBroadcastLog();
    EXPECT_EQ(FirstLogLine(b).second, "Human answer detected");
}

INSTANTIATE_TEST_SUITE_P(
    RetryOnHumanVoice, HumanVoiceTest, testing::Values(std::make_pair("0", 0), std::make_pair("1", 3)));

class UniqueNumbersTest : public DispatcherTest, public testing::WithParamInterface<std::pair<const char*, int>> { };

// The parameter pairs the ini value with the number of faxes expected in progress after one tick.
// Both spellings "no" and "NO" switch the rule off.
TEST_P(UniqueNumbersTest, NumbersDifferingOnlyInPunctuationAreNeverDialledAtOnce)
{
    SetIni("Debug", "Unique", GetParam().first);
    OpenPorts(2);
    CBroadcast* b = MakeBroadcast(2, clock.now);
    // Both numbers reduce to 5551234567, so a plain comparison of the two strings would miss the
    // match.
    SetRecipientField(b->m_pRecipients[0].szFaxNumber, "(555) 123-4567");
    SetRecipientField(b->m_pRecipients[1].szFaxNumber, "555 1234567");
    Start(b);
    SchedulerTick();
    EXPECT_EQ(b->m_nInProgress, GetParam().second);
    EXPECT_EQ(b->IsNumberInProgress(1), GetParam().second - 1);
}

INSTANTIATE_TEST_SUITE_P(DebugUnique, UniqueNumbersTest,
    testing::Values(std::make_pair("Yes", 1), std::make_pair("no", 2), std::make_pair("NO", 2)));

TEST_F(DispatcherTest, APortRestsForTheTimeDelayAndTakesOneFaxAtATime)
{
    OpenPorts(1);
    CBroadcast* b = MakeBroadcast(2, clock.now);
    Start(b);
    SchedulerTick();
    EXPECT_EQ(b->m_nInProgress, 1);
    // Handling the result frees the port but also begins its rest, which is why the next tick
    // needs the clock to move by a second.
    SettleResults();
    EXPECT_EQ(b->m_pRecipients[0].bDone, 1);
    // Same second: the port is resting.
    SchedulerTick();
    EXPECT_EQ(b->m_nInProgress, 0);
    clock.now += 1;
    SchedulerTick();
    EXPECT_EQ(b->m_nInProgress, 1);
    EXPECT_EQ(b->m_pRecipients[1].bBusy, 1);
}

TEST_F(DispatcherTest, WithEveryPortBusyTheNextRecipientWaits)
{
    OpenPorts(4);
    CBroadcast* b = MakeBroadcast(5, clock.now);
    Start(b);
    SchedulerTick();
    EXPECT_EQ(b->m_nInProgress, 4);
    EXPECT_EQ(b->m_pRecipients[4].bBusy, 0);
    // No result was handled between the two ticks, so the four ports are still taken and this tick
    // has nowhere to put recipient 4.
    SchedulerTick();
    EXPECT_EQ(b->m_pRecipients[4].bBusy, 0);
}

TEST_F(DispatcherTest, AMissingPageSpendsOneAttemptWithTheReason)
{
    OpenPorts(1);
    CBroadcast* b = MakeBroadcast(1, clock.now);
    // The page is written and then removed, so loading it fails when the tick prepares the fax.
    WriteDocumentPage(b);
    ::unlink(b->m_szDocPagesTif.c_str());
    Start(b);
    SchedulerTick();
    EXPECT_EQ(b->m_nInProgress, 0);
    // The failure happens inside the tick itself: the attempt is gone, 4 to 3, without any result
    // to settle.
    EXPECT_EQ(b->m_pRecipients[0].nAttemptsLeft, 3);
    // A negative status is an error code, which FaxErrorText turns into the text that the log
    // shows.
    EXPECT_LT(b->m_pRecipients[0].nStatus, 0);
    EXPECT_TRUE(LogHas("Unable to load document page 1. Error: "));
    b->FlushBroadcastLog();
    const auto [attempts, status] = FirstLogLine(b);
    EXPECT_EQ(attempts, "3");
    EXPECT_EQ(status, FaxErrorText(b->m_pRecipients[0].nStatus));
    // No rest time: the next tick tries again at once.
    SchedulerTick();
    EXPECT_EQ(b->m_pRecipients[0].nAttemptsLeft, 2);
}

TEST_F(DispatcherTest, AbortFromThePortGivesUpButTheStopCommandKeepsTheAttempts)
{
    // Three seconds of dialling keep both faxes in progress long enough to be aborted.
    SetIni("Simulator", "DialSeconds", "3");
    OpenPorts(2);
    CBroadcast* b = MakeBroadcast(3, clock.now);
    Start(b);
    SchedulerTick();
    ASSERT_EQ(b->m_nInProgress, 2);
    // The operator aborts the fax on the first port.
    CalyxAbortFax(b->m_pRecipients[0].pPort);
    ASSERT_TRUE(events.WaitForEvent(5s));
    // The result of the abort is handled in ProcessEvents on this thread. The limit runs on real
    // time because the virtual clock stands still here, so a lost event makes the checks below
    // fail instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (b->m_pRecipients[0].bBusy && std::chrono::steady_clock::now() < deadline) {
        host.ProcessEvents();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(b->m_pRecipients[0].nStatus, 4);
    // An abort at the port drops all remaining attempts, 4 to 0, unlike the stop command further
    // down.
    EXPECT_EQ(b->m_pRecipients[0].nAttemptsLeft, 0);

    // The stop command: the scheduler keeps ticking on its own thread meanwhile.
    const std::string folderOfB = b->m_strFolder;
    // Shared by both threads, hence atomic. It is set after OnStopBroadcast has returned, and the
    // join comes before the checks so that no tick runs while they read the state.
    std::atomic<bool> stop { false };
    std::thread scheduler([&] {
        while (!stop) {
            SchedulerTick();
            std::this_thread::sleep_for(10ms);
        }
    });
    theApp.OnStopBroadcast();
    stop = true;
    scheduler.join();
    EXPECT_EQ(g_pCurrentBroadcast.load(), nullptr);
    EXPECT_TRUE(LogHas("Stopping broadcasting."));
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log000", ""), "");
    // Recipient 1 was aborted by the stop and keeps its 4 attempts; 2 was never tried.
    const std::string log = ReadFile(folderOfB + "/broadcast.log");
    EXPECT_NE(log.find("\"Name0\",\"Co\",\"5550000\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"User Abort\",\"0\""),
        std::string::npos);
    EXPECT_NE(log.find("\"Name1\",\"Co\",\"5550001\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"User Abort\",\"4\""),
        std::string::npos);
    EXPECT_NE(
        log.find("\"Name2\",\"Co\",\"5550002\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Waiting to send\",\"4\""),
        std::string::npos);
}

TEST_F(DispatcherTest, AtTheEndTimeNoFaxStartsAndTheBroadcastEndsAfterItsResults)
{
    OpenPorts(2);
    CBroadcast* b = MakeBroadcast(4, clock.now);
    // The end lies 5 seconds ahead; moving the clock by 10 below passes it while the first two
    // faxes are still out.
    b->m_tEnd = clock.now + 5;
    Start(b);
    SchedulerTick();
    ASSERT_EQ(b->m_nInProgress, 2);
    clock.now += 10;
    SchedulerTick(); // results not handled yet: two faxes in progress
    // The broadcast must stay current until both results are in, because handling them still needs
    // its recipients.
    ASSERT_EQ(g_pCurrentBroadcast.load(), b);
    EXPECT_EQ(b->m_nInProgress, 2);
    EXPECT_EQ(b->m_pRecipients[2].nAttemptsLeft, 0);
    EXPECT_EQ(b->m_pRecipients[2].bBusy, 0);
    const std::string log = b->m_strLogFile;
    SettleResults();
    // With nothing in progress any more, this tick can end the broadcast.
    SchedulerTick();
    EXPECT_EQ(g_pCurrentBroadcast.load(), nullptr);
    // The two never tried show their attempts spent, or a resume would send them after all.
    const std::string bytes = ReadFile(log);
    int lines = 0;
    // Lines end in "\r\n": the text passed to the parser leaves out both bytes, and the next line
    // starts two bytes after the match. The two sent recipients are no longer in the log, so two
    // lines remain.
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        LogFields f;
        ASSERT_EQ(ParseLogLine(bytes.substr(start, end - start), f), 14);
        EXPECT_EQ(f.field[12], "0") << f.field[0];
        ++lines;
    }
    EXPECT_EQ(lines, 2);
}

TEST_F(DispatcherTest, WhileClosingNoFaxStartsAndTheEntryStays)
{
    OpenPorts(1);
    CBroadcast* b = MakeBroadcast(1, clock.now);
    Start(b);
    const std::string f = b->m_strFolder;
    theApp.m_bClosing = true;
    SchedulerTick();
    EXPECT_EQ(b->m_nInProgress, 0);
    // Reaching the end time makes the next tick take the broadcast out of service. Because the
    // program is closing, its saved entry is kept, where a normal end would remove it; the entry
    // is what lets a later start load the broadcast again.
    b->m_tEnd = clock.now;
    SchedulerTick();
    EXPECT_EQ(g_pCurrentBroadcast.load(), nullptr);
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log000", ""), f);
}

TEST_F(DispatcherTest, TheWatchdogAbortsAFaxAfterThreeTimesItsSendTime)
{
    SetIni("Simulator", "DialSeconds", "30");
    OpenPorts(1);
    CBroadcast* b = MakeBroadcast(1, clock.now);
    Start(b);
    // With 600 here the watchdog's limit is 3 * 600 = 1800 seconds after the start of the fax.
    b->m_nMaxSendTime = 600;
    SchedulerTick();
    ASSERT_EQ(b->m_nInProgress, 1);
    const std::time_t started = clock.now;
    clock.now += 1800;
    WatchdogPass();
    // Exactly 1800 seconds is still allowed; the abort comes at 1801.
    EXPECT_FALSE(LogHas("AbortPort was called."));
    clock.now += 1;
    WatchdogPass();
    EXPECT_TRUE(LogHas("AbortPort was called. Item: 0, Last send time: " + std::to_string(started)
        + ", Current time: " + std::to_string(clock.now) + ", Max send time: 600"));
    SettleResults();
    // The watchdog's abort ends like one made at the port: status 4 and no attempts left.
    EXPECT_EQ(b->m_pRecipients[0].nStatus, 4);
    EXPECT_EQ(b->m_pRecipients[0].nAttemptsLeft, 0);
}

TEST_F(DispatcherTest, TheNextQueuedBroadcastTakesOverWhenOneFinishes)
{
    OpenPorts(1);
    CBroadcast* first = MakeBroadcast(1, clock.now);
    Start(first);
    // This one does not go through Start, so its page, page count, log and port list are prepared
    // here before it is queued. Its start time is a second later than that of the first.
    CBroadcast* second = MakeBroadcast(1, clock.now + 1);
    WriteDocumentPage(second);
    second->m_FaxParam.totalPages = 1;
    second->WriteBroadcastLog();
    second->RefreshPorts();
    ASSERT_TRUE(EnqueueBroadcast(second));
    ASSERT_TRUE(TickUntil([&] { return g_pCurrentBroadcast.load() == second; }, 10));
    ASSERT_TRUE(TickUntil([&] { return g_pCurrentBroadcast.load() == nullptr; }, 10));
    // A finished broadcast leaves a marker in its queue slot and the later entries do not move up,
    // so the second is still at index 1.
    EXPECT_EQ(g_pBroadcastQueue[0], kFinishedMarker);
    EXPECT_EQ(g_pBroadcastQueue[1], kFinishedMarker);
}

} // namespace

namespace {

TEST_F(DispatcherTest, ResultsOfOneSecondRewriteBroadcastLogOnceAfterThatSecond)
{
    OpenPorts(4);
    CBroadcast* b = MakeBroadcast(8, clock.now);
    Start(b);
    const std::string before = ReadFile(b->m_strLogFile);
    struct stat st { };
    ::stat(b->m_strLogFile.c_str(), &st);
    // The inode is kept to notice a log that was replaced by a new file, even one with the same
    // contents.
    const ino_t firstFile = st.st_ino;
    SchedulerTick();
    SettleResults();
    ASSERT_EQ(b->m_pRecipients[3].bDone, 1);
    // Four results in the second the log was written: not rewritten yet.
    ::stat(b->m_strLogFile.c_str(), &st);
    EXPECT_EQ(st.st_ino, firstFile);
    EXPECT_EQ(ReadFile(b->m_strLogFile), before);
    clock.now += 1;
    // A second later the rewrite is due. This tick also starts the other four faxes, but their
    // results are not handled, so those recipients are still pending.
    SchedulerTick();
    b->FlushBroadcastLog();
    const std::string after = ReadFile(b->m_strLogFile);
    // Eight recipients minus the four sent leaves four lines.
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 4);
    EXPECT_EQ(after.find("Name0"), std::string::npos);
}

} // namespace

namespace {

TEST_F(DispatcherTest, AFailedSendSpendsOneAttemptAndReopensTheModemPort)
{
    SetOutcome("NoModemPorts", "COM1");
    OpenPorts(1);
    // Kept for comparing addresses only; the port it points to is closed when the line is
    // reopened.
    TCCommPure* before = theApp.m_pPorts[0];
    CBroadcast* b = MakeBroadcast(1, clock.now);
    Start(b);
    SchedulerTick();
    // The send fails within the tick, so the recipient is already free again and has lost one
    // attempt, without SettleResults.
    EXPECT_EQ(b->m_nInProgress, 0);
    EXPECT_EQ(b->m_pRecipients[0].nStatus, FAXERR_CONNECTION);
    EXPECT_EQ(b->m_pRecipients[0].nAttemptsLeft, 3);
    EXPECT_EQ(b->m_pRecipients[0].pPort, nullptr);
    EXPECT_TRUE(LogHas("Port reopened."));
    EXPECT_NE(theApp.m_pPorts[0], nullptr);
    EXPECT_NE(theApp.m_pPorts[0], before);
    // The broadcast keeps its own list of port pointers. It has to receive the new one too, or the
    // next fax would go to the port that was closed.
    EXPECT_EQ(b->m_pPortList[0], theApp.m_pPorts[0]);
    b->FlushBroadcastLog();
    EXPECT_EQ(FirstLogLine(b), std::make_pair(std::string("3"), std::string("Error during connection.")));
}

} // namespace

namespace {

// The port list is rebuilt when a port closes; the rest time and the counts stay with the port.
TEST_F(DispatcherTest, StatisticsAndRestTimesFollowThePortSlotNotTheListPosition)
{
    RecordingStatistics stats;
    // Has to be set before Start, as the slots are reported while the broadcast starts.
    host.statistics = &stats;
    OpenPorts(3);
    SetOutcome("Busy", "5550001");
    CBroadcast* b = MakeBroadcast(2, clock.now);
    Start(b);
    EXPECT_EQ(stats.slots, (std::vector<int> { 0, 1, 2 }));
    // Closing slot 0 moves slots 1 and 2 to list positions 0 and 1. An index taken from the list
    // would then credit the wrong port.
    ASSERT_EQ(CalyxClosePort(theApp.m_pPorts[0]), 0);
    theApp.m_pPorts[0] = nullptr;
    b->RefreshPorts();
    EXPECT_EQ(stats.slots, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(stats.portCount, 2);
    SchedulerTick();
    SettleResults();
    // Recipient 0 goes out on the first listed port, slot 1, and succeeds; recipient 1 has the
    // busy number and fails on slot 2.
    EXPECT_EQ(stats.succeeded, (std::vector<int> { 1 }));
    EXPECT_EQ(stats.failed, (std::vector<int> { 2 }));
    // The times are indexed by slot as well, so the closed slot 0 keeps its 0.
    EXPECT_EQ(b->m_tPortLastDone[1], clock.now);
    EXPECT_EQ(b->m_tPortLastDone[2], clock.now);
    EXPECT_EQ(b->m_tPortLastDone[0], 0);
    // stats is a local object, so the pointers to it are cleared before it goes out of scope.
    b->m_pStatDoc = nullptr;
    host.statistics = nullptr;
}

} // namespace

namespace {

// A stopped broadcast keeps its aborted attempts, and Resume loads it again in place.
TEST_F(DispatcherTest, AStoppedBroadcastResumesWithItsAttempts)
{
    // The dialling time lets the stop catch both faxes before they are sent.
    SetIni("Simulator", "DialSeconds", "3");
    OpenPorts(2);
    CBroadcast* b = MakeBroadcast(2, clock.now);
    Start(b);
    const std::string folderOfB = b->m_strFolder;
    SchedulerTick();
    ASSERT_EQ(b->m_nInProgress, 2);
    std::atomic<bool> stop { false };
    std::thread scheduler([&] {
        while (!stop) {
            SchedulerTick();
            std::this_thread::sleep_for(10ms);
        }
    });
    theApp.OnStopBroadcast();
    stop = true;
    scheduler.join();
    ASSERT_EQ(g_pCurrentBroadcast.load(), nullptr);
    // Set back so that the resumed faxes finish within the tick limit below.
    SetIni("Simulator", "DialSeconds", "0");

    EXPECT_TRUE(theApp.IsResumeLastBroadcastEnabled());
    theApp.OnResumeLastBroadcast();
    CBroadcast* resumed = g_pCurrentBroadcast.load();
    ASSERT_NE(resumed, nullptr);
    // The same folder is used again, so the resumed broadcast goes on writing to the existing
    // logs.
    EXPECT_EQ(resumed->m_strFolder, folderOfB);
    ASSERT_EQ(resumed->m_nRecipients, 2);
    // Both faxes were aborted by the stop, which costs no attempt, so the full 4 come back from
    // the log.
    EXPECT_EQ(resumed->m_pRecipients[0].nAttemptsLeft, 4);
    EXPECT_EQ(resumed->m_pRecipients[1].nAttemptsLeft, 4);
    // The start and end time as saved at setup: the stop's end time was never saved.
    EXPECT_EQ(resumed->m_tEnd, -1);
    ASSERT_TRUE(TickUntil([&] { return g_pCurrentBroadcast.load() == nullptr; }, 10));
    const std::string success = ReadFile(folderOfB + "/success.log");
    EXPECT_EQ(std::count(success.begin(), success.end(), '\n'), 2);
}

} // namespace

namespace {

// The scheduler ticks on its own thread while this thread handles the results, as in the
// program: every recipient ends sent once or given up.
TEST_F(DispatcherTest, SchedulerAndResultHandlerOnTwoThreads)
{
    OpenPorts(8);
    SetOutcome("Busy", "5550$7");
    constexpr int kCount = 400;
    CBroadcast* b = MakeBroadcast(kCount, clock.now);
    // 400 recipients share 97 numbers, so each number belongs to at least four of them. Recipient
    // 104, for instance, gets 104 % 97 = 7, the same 55507 as recipient 7.
    for (int i = 0; i < kCount; ++i)
        SetRecipientField(b->m_pRecipients[i].szFaxNumber, ("5550" + std::to_string(i % 97)).c_str());
    Start(b);
    const std::string successLog = b->m_strSuccessLog;
    const std::string logFile = b->m_strLogFile;
    std::atomic<bool> stop { false };
    std::thread scheduler([&] {
        while (!stop) {
            SchedulerTick();
            // Seven seconds a tick bring a 300-second retry interval to its end after 43 ticks,
            // about 43 ms of sleeping. This thread moves the clock while the other one handles
            // results.
            clock.now += 7;
            std::this_thread::sleep_for(1ms);
        }
    });
    // Real time bounds the loop, so a broadcast that never ends fails the check after the join
    // instead of blocking the test run.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (g_pCurrentBroadcast.load() && std::chrono::steady_clock::now() < deadline) {
        // The short wait returns even without an event, so the loop notices the end of the
        // broadcast when nothing else arrives.
        events.WaitForEvent(5ms);
        host.ProcessEvents();
    }
    stop = true;
    scheduler.join();
    ASSERT_EQ(g_pCurrentBroadcast.load(), nullptr);

    std::map<std::string, int> sent;
    std::string bytes = ReadFile(successLog);
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\n', start);
        LogFields f;
        ASSERT_EQ(ParseLogLine(bytes.substr(start, end - start), f), 5);
        // Counting instead of just noting the name lets a recipient that was sent twice show up as
        // 2.
        ++sent[f.field[0]];
        start = end + 1;
    }
    std::map<std::string, int> pending;
    bytes = ReadFile(logFile);
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\n', start);
        LogFields f;
        ASSERT_EQ(ParseLogLine(bytes.substr(start, end - start), f), 14);
        pending[f.field[0]] = std::stoi(f.field[12]);
        start = end + 1;
    }
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "Name" + std::to_string(i);
        SCOPED_TRACE(name);
        if (i % 97 % 10 == 7) { // 5550<n> with n ending in 7: busy for ever
            EXPECT_EQ(sent.count(name), 0u);
            ASSERT_EQ(pending.count(name), 1u);
            // Zero and negative counts both mean that nothing is left to try.
            EXPECT_LE(pending[name], 0);
        } else {
            // A name missing from the log reads as 0 here, so a lost recipient fails this check as
            // well as one sent twice.
            EXPECT_EQ(sent[name], 1);
            EXPECT_EQ(pending.count(name), 0u);
        }
    }
}

} // namespace

namespace {

TEST_F(DispatcherTest, AReloadedBroadcastWithNoAttemptsLeftEndsAtItsFirstTick)
{
    OpenPorts(1);
    CBroadcast* b = MakeBroadcast(2, clock.now);
    WriteDocumentPage(b);
    b->m_pRecipients[0].nAttemptsLeft = 0;
    // A count below zero must be treated like 0, or this recipient would keep the broadcast from
    // ending.
    b->m_pRecipients[1].nAttemptsLeft = -1;
    b->WriteBroadcastLog();
    theApp.SaveBroadcastEntry(b);
    const std::string f = b->m_strFolder;
    // Deleted after the log and the saved entry are written, so what is loaded next can come from
    // the files alone.
    delete b;

    theApp.ReloadSavedBroadcasts(nullptr);
    CBroadcast* reloaded = g_pCurrentBroadcast.load();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->m_nRecipients, 2);
    SchedulerTick();
    EXPECT_EQ(g_pCurrentBroadcast.load(), nullptr);
    EXPECT_TRUE(LogHas("Stopping broadcasting."));
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log000", ""), "");
    const std::string log = ReadFile(f + "/broadcast.log");
    // Neither recipient was sent, so both lines stay in the log although the saved entry is gone.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
}

} // namespace

namespace {

TEST_F(DispatcherTest, ADisabledPortIsSkippedAndTheFaxGoesToAnotherLine)
{
    OpenPorts(2);
    ASSERT_EQ(EnableFaxPort(theApp.m_pPorts[0], 0), 0);
    CBroadcast* b = MakeBroadcast(2, clock.now);
    Start(b);
    SchedulerTick();
    // Two recipients, two ports, one of them disabled: one fax, on the other line.
    ASSERT_EQ(b->m_nInProgress, 1);
    // The first recipient keeps its turn and is given the second port, instead of waiting for the
    // disabled one.
    EXPECT_EQ(b->m_pRecipients[0].pPort, theApp.m_pPorts[1]);
    EXPECT_EQ(b->m_pRecipients[1].bBusy, 0);

    // Enabled again, it takes the next fax.
    ASSERT_EQ(EnableFaxPort(theApp.m_pPorts[0], 1), 0);
    SchedulerTick();
    EXPECT_EQ(b->m_nInProgress, 2);
    EXPECT_EQ(b->m_pRecipients[1].pPort, theApp.m_pPorts[0]);
}

// The function passed to SetPortClock captures nothing, so it reaches the fixture's clock through
// this pointer.
VirtualClock* g_portClock = nullptr;

TEST_F(DispatcherTest, ANightWindowHoldsTheAutomaticPortsClosedOutsideIt)
{
    SetIni("Fax", "Number Of Auto Ports", "2");
    SetIni("Auto Ports", "PORTNAME0", "COM1");
    SetIni("Auto Ports", "PORTNAME1", "COM2");
    SetIni("Methods_Settings", "Check_Dialtone", "0");
    SetIni("Port Scheduling", "WholeWeekdays", "0");
    // The window runs past midnight, from 22 to 6: 12:00 and 07:00 lie outside it and 23:00
    // inside.
    SetIni("Port Scheduling", "WeekdaysFromHour", "22");
    SetIni("Port Scheduling", "WeekdaysToHour", "6");
    // Reads the keys written above, so it has to follow them.
    theApp.LoadPortSchedule();
    theApp.m_bPortsOpenedBySchedule = false;
    g_portClock = &clock;
    SetPortClock([] { return g_portClock->now.load(); });
    std::tm monday {};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December. timegm takes the fields as
    // UTC.
    monday.tm_year = 2026 - 1900;
    monday.tm_mon = 11;
    monday.tm_mday = 21;
    monday.tm_hour = 12;
    clock.now = ::timegm(&monday);

    CBroadcast* b = MakeBroadcast(1, clock.now);
    Start(b);
    SchedulerTick();
    EXPECT_EQ(theApp.m_nOpenPorts, 0); // noon: closed, and nothing is sent
    EXPECT_EQ(b->m_nInProgress, 0);

    clock.now += 11 * 3600; // 23:00
    SchedulerTick();
    EXPECT_EQ(theApp.m_nOpenPorts, 2);
    EXPECT_TRUE(theApp.m_bAutoOpened[0] && theApp.m_bAutoOpened[1]);
    // One tick both opens the ports and starts the fax on one of them.
    EXPECT_EQ(b->m_nInProgress, 1);

    clock.now += 8 * 3600; // 07:00 the next day, with the fax not finished yet
    SchedulerTick();
    // The fax in progress holds both ports open past the end of the window, the idle one included.
    // They close at the first tick after its result is handled.
    EXPECT_EQ(theApp.m_nOpenPorts, 2);
    SettleResults();
    clock.now += 1;
    SchedulerTick();
    EXPECT_EQ(theApp.m_nOpenPorts, 0);
    EXPECT_TRUE(LogHas("COM1: Port closed.")) << LogLines().size();
    // Removes the hook before the fixture and its clock are destroyed. The checks above are all
    // EXPECT, so a failed one does not skip this line.
    SetPortClock(nullptr);
}

} // namespace
