/*
 * Keeps the table of broadcasts in the order they are to run and decides which one is current. A
 * new broadcast is slotted in by start time; a finished one leaves a marker, and the position
 * moves on to the next live entry. The table, the position and the current pointer are shared
 * between threads under one queue lock. A thread may take that lock while holding a broadcast's
 * mutex, but must not wait for such a mutex while holding it.
 */
#include "broadcast/BroadcastQueue.h"

#include <vector>

#include "shell/CBroadcastApp.h"

CBroadcast* g_pBroadcastQueue[kQueueSlots] = {};
int g_nCurrentPos = 0;
std::atomic<CBroadcast*> g_pCurrentBroadcast { nullptr };
CBroadcast* g_pSetupBroadcast = nullptr;

namespace {

bool IsLive(const CBroadcast* entry)
{
    return entry && entry != kFinishedMarker;
}

// Counts live entries and markers alike, so it relies on there being no null slot between them.
int EntryCount()
{
    int n = 0;
    while (n < kQueueSlots && g_pBroadcastQueue[n])
        ++n;
    return n;
}

// Drops the finished markers, keeping the live entries in order and g_nCurrentPos on the
// entry it named.
void CompactFinishedMarkers()
{
    int to = 0;
    int newCurrentPos = -1;
    for (int from = 0; from < kQueueSlots && g_pBroadcastQueue[from]; ++from) {
        // A position on a marker passes to the next entry kept. With marker, marker, B and
        // position 2, B and the position both move to slot 0.
        if (from == g_nCurrentPos)
            newCurrentPos = to;
        if (g_pBroadcastQueue[from] != kFinishedMarker)
            g_pBroadcastQueue[to++] = g_pBroadcastQueue[from];
    }
    if (newCurrentPos < 0 || newCurrentPos > to)
        newCurrentPos = to;
    for (int i = to; i < kQueueSlots; ++i)
        g_pBroadcastQueue[i] = nullptr;
    g_nCurrentPos = newCurrentPos;
}

// The first live entry from g_nCurrentPos on (finished markers passed over), or null.
CBroadcast* FirstLiveFromCurrentPos()
{
    // Moves g_nCurrentPos itself, so the caller must hold the queue lock.
    while (g_nCurrentPos < kQueueSlots && g_pBroadcastQueue[g_nCurrentPos] == kFinishedMarker)
        ++g_nCurrentPos;
    return g_nCurrentPos < kQueueSlots && IsLive(g_pBroadcastQueue[g_nCurrentPos]) ? g_pBroadcastQueue[g_nCurrentPos]
                                                                                   : nullptr;
}
} // namespace

std::mutex& QueueLock()
{
    static std::mutex lock;
    return lock;
}

bool EnqueueBroadcast(CBroadcast* b)
{
    std::lock_guard guard(QueueLock());
    if (EntryCount() >= kQueueSlots - 1)
        CompactFinishedMarkers();
    const int count = EntryCount();
    // One slot stays null to end the list. With 126 entries the new one lands in slot 126 at the
    // latest and the null in slot 127.
    if (count >= kQueueSlots - 1)
        return false;
    const CBroadcast* current = g_pCurrentBroadcast.load();
    int at = 0;
    for (; at < count; ++at) {
        CBroadcast* entry = g_pBroadcastQueue[at];
        // The strict comparison puts a broadcast behind those with the same start: 20 joins 10,
        // 20, 30 in slot 2. IsLive comes first because a marker must not be dereferenced.
        if (IsLive(entry) && entry != current && entry->m_tStart > b->m_tStart)
            break;
    }
    for (int i = count; i > at; --i)
        g_pBroadcastQueue[i] = g_pBroadcastQueue[i - 1];
    g_pBroadcastQueue[at] = b;
    g_pBroadcastQueue[count + 1] = nullptr;
    return true;
}

void MakeFirstQueuedCurrent()
{
    std::lock_guard guard(QueueLock());
    if (g_pCurrentBroadcast.load() || theApp.m_bClosing)
        return;
    if (CBroadcast* first = FirstLiveFromCurrentPos())
        g_pCurrentBroadcast = first;
}

CBroadcast* AdvanceQueueAfterFinish()
{
    std::shared_ptr<BroadcastMutex> mutex;
    std::uint64_t serial = 0;
    {
        std::lock_guard guard(QueueLock());
        g_pCurrentBroadcast = nullptr;
        // g_nCurrentPos must still name the ended broadcast here. The marker is set even while
        // closing.
        g_pBroadcastQueue[g_nCurrentPos] = kFinishedMarker;
        ++g_nCurrentPos;
        if (theApp.m_bClosing)
            return nullptr;
        CBroadcast* next = FirstLiveFromCurrentPos();
        if (!next)
            return nullptr;
        // The broadcast may be deleted while this thread waits for its mutex. The shared copy
        // keeps the mutex alive, and the serial replaces the pointer.
        mutex = next->m_hMutex;
        serial = next->m_nSerial;
    }
    // The next broadcast's lock is taken outside the queue lock (a broadcast's lock always
    // comes first); the queue may change meanwhile, so the choice is checked again.
    while (true) {
        mutex->lock();
        std::lock_guard guard(QueueLock());
        CBroadcast* next = theApp.m_bClosing ? nullptr : FirstLiveFromCurrentPos();
        // Serials are compared because a new broadcast can get a deleted one's address. On a match
        // the mutex stays locked, and the caller must unlock it.
        if (next && next->m_nSerial == serial) {
            g_pCurrentBroadcast = next;
            return next;
        }
        mutex->unlock();
        if (!next)
            return nullptr;
        mutex = next->m_hMutex;
        serial = next->m_nSerial;
    }
}

CurrentBroadcastRef CurrentBroadcast()
{
    std::lock_guard guard(QueueLock());
    CurrentBroadcastRef ref;
    if (CBroadcast* b = g_pCurrentBroadcast.load()) {
        ref.broadcast = b;
        ref.serial = b->m_nSerial;
        ref.mutex = b->m_hMutex;
        ref.done = b->m_hDoneEvent;
    }
    return ref;
}

bool IsCurrentBroadcast(std::uint64_t serial)
{
    std::lock_guard guard(QueueLock());
    const CBroadcast* b = g_pCurrentBroadcast.load();
    return b && b->m_nSerial == serial;
}

void FreeQueuedBroadcasts()
{
    std::vector<CBroadcast*> live;
    {
        std::lock_guard guard(QueueLock());
        for (int i = 0; i < kQueueSlots && g_pBroadcastQueue[i]; ++i) {
            if (IsLive(g_pBroadcastQueue[i]))
                live.push_back(g_pBroadcastQueue[i]);
            g_pBroadcastQueue[i] = nullptr;
        }
        g_nCurrentPos = 0;
        g_pCurrentBroadcast = nullptr;
    }
    // The mutexes are taken only now, after the queue lock is released, as the reverse order could
    // deadlock.
    for (CBroadcast* b : live) {
        {
            // The inner block releases the mutex before delete, which may destroy it.
            std::lock_guard hold(*b->m_hMutex);
            b->FlushBroadcastLog();
            for (int i = 0; i < b->m_nRecipients; ++i)
                if (b->m_pRecipients[i].pFax) {
                    ClearFaxObj(b->m_pRecipients[i].pFax);
                    b->m_pRecipients[i].pFax = nullptr;
                }
        }
        delete b;
    }
}
