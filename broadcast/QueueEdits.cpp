/*
 * Lists the broadcast queue and deletes or reschedules waiting broadcasts by serial number. Both
 * edits take the same path: WaitingSlot finds the slot under the queue lock, kFinishedMarker
 * replaces the pointer there, and the rest of the work is done on the removed broadcast after the
 * lock is released. The queue ends at its first null slot, which is why a freed slot gets a
 * marker.
 */
#include "broadcast/QueueEdits.h"

#include <mutex>

#include "broadcast/BroadcastConfig.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "outside/faxline/Calyx.h"
#include "outside/faxline/LogLines.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"

namespace {

std::string QueueTimeText(std::time_t t)
{
    return LocalTimeText(t, "%m %d %Y %H:%M");
}

// The slot of the waiting broadcast of that serial; the queue lock is held.
int WaitingSlot(std::uint64_t serial, QueueEdit& refusal)
{
    for (int i = 0; i < kQueueSlots && g_pBroadcastQueue[i]; ++i) {
        CBroadcast* b = g_pBroadcastQueue[i];
        // The marker test comes first so that m_nSerial is not read through the marker.
        if (b == kFinishedMarker || b->m_nSerial != serial)
            continue;
        if (b == g_pCurrentBroadcast.load()) {
            refusal = QueueEdit::Active;
            return -1;
        }
        return i;
    }
    refusal = QueueEdit::Gone;
    return -1;
}

} // namespace

std::vector<QueuedBroadcastRow> QueuedBroadcastRows()
{
    // The rows hold copies, so the caller can use them after the lock is released.
    std::lock_guard guard(QueueLock());
    std::vector<QueuedBroadcastRow> rows;
    for (int i = 0; i < kQueueSlots && g_pBroadcastQueue[i]; ++i) {
        const CBroadcast* b = g_pBroadcastQueue[i];
        if (b == kFinishedMarker)
            continue;
        rows.push_back({ b->m_nSerial, QueueTimeText(b->m_tStart), b->m_strListNames, b == g_pCurrentBroadcast.load(),
            b->m_tStart, b->m_tEnd });
    }
    return rows;
}

QueueEdit DeleteWaitingBroadcast(std::uint64_t serial)
{
    CBroadcast* b = nullptr;
    {
        std::lock_guard guard(QueueLock());
        QueueEdit refusal = QueueEdit::Done;
        const int slot = WaitingSlot(serial, refusal);
        if (slot < 0)
            return refusal;
        b = g_pBroadcastQueue[slot];
        // With A, B and C queued, a null in the slot of B would end the loops above at A and hide
        // C.
        g_pBroadcastQueue[slot] = kFinishedMarker;
    }
    // Out of the queue now: no thread reaches it any more.
    for (int i = 0; i < b->m_nRecipients; ++i)
        if (b->m_pRecipients[i].pFax) {
            ClearFaxObj(b->m_pRecipients[i].pFax);
            b->m_pRecipients[i].pFax = nullptr;
        }
    b->FreeRecipients();
    // The entry is looked up by m_strFolder, so this must run before the delete.
    theApp.RemoveBroadcastEntry(b);
    DeletePageFiles(b);
    delete b;
    return QueueEdit::Done;
}

QueueEdit RescheduleWaitingBroadcast(std::uint64_t serial, std::time_t start, std::time_t end)
{
    CBroadcast* b = nullptr;
    {
        std::lock_guard guard(QueueLock());
        QueueEdit refusal = QueueEdit::Done;
        const int slot = WaitingSlot(serial, refusal);
        if (slot < 0)
            return refusal;
        b = g_pBroadcastQueue[slot];
        const std::string config = ConfigFilePath(b->m_strFolder);
        if (!ini::WriteString(config, "Config", "SendTime", std::to_string(static_cast<long long>(start)))
            || !ini::WriteString(config, "Config", "StopTime", std::to_string(static_cast<long long>(end))))
            return QueueEdit::NotWritten;
        // Times and slot in memory change after both writes have succeeded; a failed write returns
        // with them as they were.
        b->m_tStart = start;
        b->m_tEnd = end;
        // The old slot is given up before EnqueueBroadcast places the same pointer again, so the
        // broadcast does not stand in the queue twice.
        g_pBroadcastQueue[slot] = kFinishedMarker;
    }
    // The slot just freed leaves room: the queue compacts its finished markers when full.
    EnqueueBroadcast(b);
    return QueueEdit::Done;
}
