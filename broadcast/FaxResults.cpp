// The end of every fax, the watchdog pass and the end of a broadcast.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/SchedulerThreads.h"
#include "shell/CBroadcastApp.h"

namespace {

constexpr int kStatusUserAbort = 4;

} // namespace

// Gives back what a running attempt holds: its port slot, its owner entry, its count on the number
// and its share of m_nBusy. The owner entry is found by r.pFax, so this must run before that
// pointer is cleared, and once per attempt, since m_nBusy drops even when no entry is found.
void CBroadcast::EndAttempt(int i)
{
    BroadcastRecipient& r = m_pRecipients[i];
    const auto it = m_faxOwner.find(r.pFax);
    if (it != m_faxOwner.end()) {
        if (it->second.slot >= 0)
            m_bPortInUse[it->second.slot] = false;
        m_faxOwner.erase(it);
    }
    // Faxes to the same number share one count: with two under way, the first end leaves 1 and the
    // second removes the entry.
    const auto number = m_busyNumbers.find(FaxNumberDigits(r.szFaxNumber));
    if (number != m_busyNumbers.end() && --number->second <= 0)
        m_busyNumbers.erase(number);
    --m_nBusy;
}

// Books the outcome of one fax and returns the recipient to scheduling. The session, board status
// and port slot are read while r.pPort is still set.
void CBroadcast::OnFaxFinished(int i)
{
    if (m_bIndexStale)
        RebuildIndex();
    BroadcastRecipient& r = m_pRecipients[i];
    const std::time_t now = Clock().Now();
    TSSessionParameters session {};
    // A port closed under the fax (no modem, no dial tone) no longer has the session: the fax
    // object keeps its own outcome.
    if (CalyxGetSessionParameters(r.pPort, &session) < 0)
        r.pFax->GetSessionParam(&session);
    const int status = session.terminationStatus;
    // Part seconds are dropped: 61900 ms is logged as 61.
    const int seconds = static_cast<int>(session.durationMs / 1000);

    switch (status) {
    case 0:
    case 1:
        r.bDone = 1;
        WriteSuccessLog(i, seconds);
        break;
    case 2:
        if (ComBoard(r.pPort) == BOARD_GAMMALINK)
            r.nGammaLinkStatus = G_GetLastStatus(r.pPort);
        --r.nAttemptsLeft;
        break;
    case kStatusUserAbort:
        // A stopped or ended broadcast keeps the attempts of the faxes it aborted, for a resume.
        if (!m_bEnd)
            r.nAttemptsLeft = 0;
        break;
    case 71:
    case 109:
        // Both statuses mean that a person answered; with the option set, the number is not tried
        // again.
        if (m_bNoRetryOnVoice)
            r.nAttemptsLeft = 0;
        else
            --r.nAttemptsLeft;
        break;
    default:
        --r.nAttemptsLeft;
        break;
    }

    const auto attempt = m_faxOwner.find(r.pFax);
    const int slot = attempt == m_faxOwner.end() ? -1 : attempt->second.slot;
    // The port must still map to the slot noted for this attempt, otherwise the slot's time and
    // counts stay as they are.
    if (slot >= 0 && PortSlot(r.pPort) == slot) {
        m_tPortLastDone[slot] = now;
        if (m_pStatDoc) {
            if (r.bDone)
                m_pStatDoc->CountSucceeded(slot);
            else
                m_pStatDoc->CountFailed(slot);
        }
    }
    r.pPort = nullptr;
    if (m_bTestMode && g_personalisation.writeWrongNumbers)
        g_personalisation.writeWrongNumbers(*this, i);
    EndAttempt(i);
    ClearFaxObj(r.pFax);
    r.pFax = nullptr;
    r.nStatus = status;
    --m_nInProgress;
    r.bBusy = 0;
    if (!m_bTestMode)
        ScheduleBroadcastLog(i);
    // Comes last, when attempts, status and bBusy have their final values.
    PlaceRecipient(i);
}

void CBroadcast::AbortOverdueFaxes()
{
    std::lock_guard hold(*m_hMutex);
    if (!IsCurrentBroadcast(m_nSerial))
        return;
    if (m_bIndexStale)
        RebuildIndex();
    const std::time_t now = Clock().Now();
    std::vector<int> overdue;
    for (const auto& [fax, attempt] : m_faxOwner) {
        const BroadcastRecipient& r = m_pRecipients[attempt.recipient];
        // With a start at 1000 and a limit of 600 seconds, the fax is overdue from 1601, not at
        // 1600.
        if (r.bBusy && r.tLastStart + OverdueAfter() < now)
            overdue.push_back(attempt.recipient);
    }
    // The map is ordered by fax, so sorting makes the aborts and log lines follow recipient order.
    std::sort(overdue.begin(), overdue.end());
    for (const int i : overdue) {
        BroadcastRecipient& r = m_pRecipients[i];
        char line[200];
        std::snprintf(line, sizeof line,
            "AbortPort was called. Item: %d, Last send time: %d, Current time: %d, Max send time: %d", i,
            static_cast<int>(r.tLastStart), static_cast<int>(now), m_nMaxSendTime);
        theApp.ReportPortStatus(-1, line);
        // Restarts the clock, so the next pass does not abort the same fax again at once. The log
        // line above still needed the old time.
        r.tLastStart = now;
        CalyxAbortFax(r.pPort);
    }
}

void CBroadcast::Finish()
{
    if (IsBusy())
        return;
    theApp.ReportPortStatus(-1, "Stopping broadcasting.");
    for (int i = 0; i < m_nRecipients; ++i)
        if (m_pRecipients[i].pFax) {
            ClearFaxObj(m_pRecipients[i].pFax);
            m_pRecipients[i].pFax = nullptr;
        }
    FlushBroadcastLog();
    FreeRecipients();
    if (!theApp.m_bClosing)
        theApp.RemoveBroadcastEntry(this);
    // These copies keep the event and the mutex alive past "delete this", and no member may be
    // used after it.
    const std::shared_ptr<ManualResetEvent> done = m_hDoneEvent;
    const std::shared_ptr<BroadcastMutex> mine = m_hMutex;
    CBroadcast* next = AdvanceQueueAfterFinish();
    done->set();
    HandOverTickMutex(mine, next ? next->m_hMutex : nullptr);
    delete this;
    if (next)
        next->RefreshPorts();
}
