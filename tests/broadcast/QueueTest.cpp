/*
 * Exercises the global broadcast table: EnqueueBroadcast sorts by start time behind the current
 * broadcast, MakeFirstQueuedCurrent starts the first one, and AdvanceQueueAfterFinish puts
 * kFinishedMarker in the finished slot and moves on. A null slot ends the table. The tests delete
 * only broadcasts that have left the queue or were refused by it.
 */
#include "tests/broadcast/BroadcastTestEnv.h"

namespace {

class QueueTest : public BroadcastTest { };

// Live broadcasts in table order. The walk stops at the first null slot and skips finished
// markers, which are not real objects and must not be dereferenced.
std::vector<CBroadcast*> QueuedInOrder()
{
    std::vector<CBroadcast*> out;
    for (int i = 0; i < kQueueSlots && g_pBroadcastQueue[i]; ++i)
        if (g_pBroadcastQueue[i] != kFinishedMarker)
            out.push_back(g_pBroadcastQueue[i]);
    return out;
}

TEST_F(QueueTest, EqualStartTimesKeepTheirQueueingOrder)
{
    CBroadcast* ten1 = MakeBroadcast(0, 36000);
    CBroadcast* nine = MakeBroadcast(0, 32400);
    CBroadcast* ten2 = MakeBroadcast(0, 36000);
    ASSERT_TRUE(EnqueueBroadcast(ten1));
    ASSERT_TRUE(EnqueueBroadcast(nine));
    ASSERT_TRUE(EnqueueBroadcast(ten2));
    EXPECT_EQ(QueuedInOrder(), (std::vector<CBroadcast*> { nine, ten1, ten2 }));
    MakeFirstQueuedCurrent();
    EXPECT_EQ(g_pCurrentBroadcast.load(), nine);
}

TEST_F(QueueTest, AnEarlierBroadcastGoesRightBehindTheCurrentOne)
{
    CBroadcast* current = MakeBroadcast(0, 36000);
    CBroadcast* later = MakeBroadcast(0, 40000);
    ASSERT_TRUE(EnqueueBroadcast(current));
    ASSERT_TRUE(EnqueueBroadcast(later));
    MakeFirstQueuedCurrent();
    ASSERT_EQ(g_pCurrentBroadcast.load(), current);
    CBroadcast* early = MakeBroadcast(0, 100);
    ASSERT_TRUE(EnqueueBroadcast(early));
    // Start time 100 comes before 36000, but the current broadcast is already running and keeps
    // its place.
    EXPECT_EQ(QueuedInOrder(), (std::vector<CBroadcast*> { current, early, later }));
}

TEST_F(QueueTest, NothingBecomesCurrentWhileClosing)
{
    ASSERT_TRUE(EnqueueBroadcast(MakeBroadcast(0, 100)));
    theApp.m_bClosing = true;
    MakeFirstQueuedCurrent();
    EXPECT_EQ(g_pCurrentBroadcast.load(), nullptr);
}

// Finished markers used to fill the 128 slots for good; they are compacted away instead.
TEST_F(QueueTest, FinishedEntriesNeverFillTheTable)
{
    // 300 rounds are more than the 128 slots, so the table would overflow if markers stayed.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        CBroadcast* b = MakeBroadcast(0, 100 + round);
        ASSERT_TRUE(EnqueueBroadcast(b));
        MakeFirstQueuedCurrent();
        ASSERT_EQ(g_pCurrentBroadcast.load(), b);
        // The end of a broadcast as the scheduler does it.
        CBroadcast* next = AdvanceQueueAfterFinish();
        ASSERT_EQ(next, nullptr);
        // Once the queue has advanced, the finished broadcast belongs to the caller.
        delete b;
    }
    int used = 0;
    while (g_pBroadcastQueue[used])
        ++used;
    EXPECT_LT(used, kQueueSlots);
    EXPECT_LE(g_nCurrentPos, used);
}

TEST_F(QueueTest, ATableOfLiveBroadcastsRefusesTheNextOne)
{
    std::vector<CBroadcast*> queued;
    // One slot short of the table, because the last must stay null as the end mark that the table
    // walks rely on.
    for (int i = 0; i < kQueueSlots - 1; ++i) {
        queued.push_back(MakeBroadcast(0, 1000 + i));
        ASSERT_TRUE(EnqueueBroadcast(queued.back()));
    }
    CBroadcast* extra = MakeBroadcast(0, 5000);
    EXPECT_FALSE(EnqueueBroadcast(extra));
    // A refused broadcast still belongs to the caller.
    delete extra;
    EXPECT_EQ(g_pBroadcastQueue[kQueueSlots - 1], nullptr);
    EXPECT_EQ(QueuedInOrder().size(), static_cast<size_t>(kQueueSlots - 1));
}

TEST_F(QueueTest, TheEndOfABroadcastHandsOverToTheNextWithItsLockTaken)
{
    CBroadcast* first = MakeBroadcast(0, 100);
    CBroadcast* second = MakeBroadcast(0, 200);
    ASSERT_TRUE(EnqueueBroadcast(first));
    ASSERT_TRUE(EnqueueBroadcast(second));
    MakeFirstQueuedCurrent();
    CBroadcast* next = AdvanceQueueAfterFinish();
    EXPECT_EQ(next, second);
    EXPECT_EQ(g_pCurrentBroadcast.load(), second);
    EXPECT_EQ(g_pBroadcastQueue[0], kFinishedMarker);
    EXPECT_EQ(g_nCurrentPos, 1);
    // The lock is held by this thread: a second thread cannot take it.
    bool taken = true;
    // The attempt needs another thread: a recursive mutex would let its owner in again, and with a
    // plain one the try is undefined.
    std::thread other([&] { taken = second->m_hMutex->try_lock(); });
    other.join();
    EXPECT_FALSE(taken);
    // Released by the thread that took it, before the broadcast can be freed.
    second->m_hMutex->unlock();
    delete first;
}

} // namespace
