// A broadcast whose folder runs out of disk space while it sends over the simulated line.
#include <set>
#include <sys/stat.h>

#include "broadcast/ParseLogLine.h"
#include "broadcast/SchedulerThreads.h"
#include "tests/broadcast/SimLineTest.h"
#include "tests/support/SmallDisk.h"

namespace {

class FullDiskTest : public SimLineTest {
protected:
    // Field 3 of every line of a log with that many fields.
    std::multiset<std::string> Numbers(const std::string& path, int fields) const
    {
        std::multiset<std::string> numbers;
        const std::string bytes = ReadFile(path);
        for (size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
            LogFields f;
            if (ParseLogLine(bytes.substr(start, end - start), f) == fields)
                numbers.insert(f.field[2]);
        }
        return numbers;
    }
    std::multiset<std::string> Received() const { return Numbers(folder + "/SimulatedFaxes/received.log", 5); }
};

TEST_F(FullDiskTest, EveryFaxThatWentOutIsRecordedOnceAndNoneIsSentAgain)
{
    SmallDisk disk(folder + "/small", 256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    SetIni("Broadcast", "Number of retries", "1");
    SetIni("Broadcast", "Send interval", "0");
    SetOutcome("Busy", "$7");
    OpenPorts(8);
    CBroadcast* b = MakeBroadcast(200, clock.now);
    b->m_strFolder = disk.Path() + "/broadcast";
    ASSERT_EQ(::mkdir(b->m_strFolder.c_str(), 0755), 0);
    b->SetFileNames();
    Start(b);
    const std::string successLog = b->m_strSuccessLog;

    // Eight faxes start, and the disk fills before their results arrive. Their results, and
    // those of the faxes sent while room kept on disk lasts, are written there.
    SchedulerTick();
    ASSERT_EQ(b->m_nInProgress, 8);
    disk.Fill();
    ASSERT_TRUE(TickUntil([&] { return b->LogsPaused(); }, 100));
    const size_t sentBeforePause = Received().size();
    EXPECT_GE(sentBeforePause, 8u);
    EXPECT_LT(sentBeforePause, 200u);
    EXPECT_EQ(Numbers(successLog, 5), Received());

    // Nothing more goes out while the logs cannot be written, and the operator is told why.
    for (int t = 0; t < 20; ++t) {
        SchedulerTick();
        SettleResults();
        clock.now += 1;
    }
    EXPECT_TRUE(b->LogsPaused());
    EXPECT_EQ(Received().size(), sentBeforePause);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("No space left on device"), std::string::npos) << host.errors[0];
    EXPECT_TRUE(LogHas("Unable to write the broadcast logs"));
    EXPECT_TRUE(LogHas("No space left on device"));

    // Space comes back: the broadcast goes on by itself to its end.
    disk.Free();
    ASSERT_TRUE(TickUntil([] { return g_pCurrentBroadcast.load() == nullptr; }, 200));
    EXPECT_TRUE(LogHas("The broadcast logs can be written again"));
    const std::multiset<std::string> received = Received();
    EXPECT_EQ(received.size(), 180u); // all but the twenty numbers that stay busy
    EXPECT_EQ(std::set<std::string>(received.begin(), received.end()).size(), received.size());
    EXPECT_EQ(Numbers(successLog, 5), received);
}

} // namespace
