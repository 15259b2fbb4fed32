#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "broadcast/BroadcastRecipient.h"
#include "outside/faxline/Calyx.h"
#include "outside/platform/ManualResetEvent.h"
#include "shell/CBroadcastApp.h"

class BroadcastLogWriter;
class RecordFile;
class CBroadcast;
class PortStatisticsSink;

// Per-recipient work of the cover page filler, the phone-book test and the dialing rules,
// replaceable by tests. A missing one is left out (no cover page rendered: its loading then
// fails; no wrong-number log; the stored number is dialled as it stands).
struct BroadcastPersonalisation {
    int (*fillCoverPage)(CBroadcast& b, int recipient, int faxFormat) = nullptr;
    void (*writeWrongNumbers)(CBroadcast& b, int recipient) = nullptr;
    // The string dialled for a recipient's stored number (the calling card joins it only here).
    std::string (*dialString)(const char* storedNumber) = nullptr;
};
extern BroadcastPersonalisation g_personalisation;

// The recursive lock of one broadcast. Shared, so that a thread waiting for it never
// touches a lock that the end of the broadcast has destroyed.
using BroadcastMutex = std::recursive_timed_mutex;

// One fax document sent to many recipients: its settings, recipients, ports, files and
// the state the dispatcher moves. Created with new, deleted by whoever ends it.
class CBroadcast {
public:
    CBroadcast();
    ~CBroadcast();
    CBroadcast(const CBroadcast&) = delete;
    CBroadcast& operator=(const CBroadcast&) = delete;

    int m_nMaxSendTime = 0; // seconds one fax is expected to take: total pages x 600
    int m_nAttempts = 0;
    int m_nTimeDelay = 0; // seconds a port rests after a fax
    int m_nInProgress = 0;
    TSFaxParam m_FaxParam {};
    TSHeaderContext m_Header {};
    int m_bHeader = 0;
    std::string m_strStationId;
    std::string m_strHeaderTemplate[3];
    char* m_pHeaderLine[3] = {};
    int m_bColour = 0;
    BroadcastRecipient* m_pRecipients = nullptr;
    int m_nDocPages = 0;
    int m_nRecipients = 0;
    // When each PortTable slot last finished a fax of this broadcast (0 = never).
    std::time_t m_tPortLastDone[kPortTableSize] = {};
    TCCommPure* m_pPortList[kPortTableSize] = {};
    int m_nCoverPages = 0;
    int m_bCoverTemplate = 0;
    int m_bNoRetryOnVoice = 0;
    int m_nSendInterval = 0; // seconds
    std::string m_szDocPagesTif;
    std::string m_szCoverTif;
    std::string m_szCoverJpg;
    std::string m_szCoverTemplate;
    int m_nPorts = 0;
    int m_nImageType = 16;
    int m_bEnd = 0;
    std::shared_ptr<ManualResetEvent> m_hDoneEvent;
    std::shared_ptr<BroadcastMutex> m_hMutex; // null: the broadcast cannot be used
    int m_nPortScan = 0;
    std::time_t m_tStart = -1;
    std::time_t m_tEnd = -1;
    std::string m_strListNames;
    std::string m_strFolder;
    std::string m_strTestFolder;
    std::string m_strLogFile;
    std::string m_strTestLogFile;
    std::string m_strOriginalLog;
    std::string m_strSuccessLog;
    PortStatisticsSink* m_pStatDoc = nullptr;
    int m_nFaxFormat = 1;
    int m_bEmailTimerStopped = 0;
    unsigned char m_bTestMode = 0;
    std::vector<std::string> m_SourceLists;
    unsigned char m_bRemoveBadNumbers = 0;
    int m_nDialTimeout = 0; // seconds a phone-book test call may dial

    // Never reused while the program runs: tells a broadcast from a later one at the same address.
    const std::uint64_t m_nSerial;

    // Recipients: one zero-filled array.
    bool AllocateRecipients(int count);
    void FreeRecipients();
    void ResetRecipient(int n);
    void SetColourMode(int colour) { m_bColour = colour; }
    void SetFaxFormat(int format) { m_nFaxFormat = format; }

    // Dispatcher, results and watchdog.
    void Dispatch(TCCommPure* port);
    int IsNumberInProgress(int i);
    TCCommPure* NextFreePort();
    TCFaxNormal* CreateFax(int i);
    int LoadPages(int i);
    void OnFaxFinished(int i);
    void AbortOverdueFaxes();
    // How long an attempt may run before the watchdog aborts it: three times the longest send,
    // or for a phone-book test (which sends nothing) the dial time-out and a minute more.
    std::time_t OverdueAfter() const
    {
        return m_bTestMode ? std::time_t(m_nDialTimeout) + 60 : 3 * std::time_t(m_nMaxSendTime);
    }
    void Finish();
    bool IsBusy() const { return m_nBusy > 0; }
    void ReopenPort(int i);
    void RefreshPorts();
    void AbortAllPorts();
    // The recipient whose attempt owns the fax object, or -1.
    int FindRecipientByFax(const TCFaxNormal* fax);
    // The end time has passed: every attempt left is spent; broadcast.log shows it with the next result.
    void SpendAllAttempts();

    // The recipient's header lines; the cover page (left out when no filler is supplied).
    void ExpandHeaderMacros(int i);
    int FillCoverPage(int i, int faxFormat);

    // Folder and logs.
    void MakeFolders();
    // A phone-book test's log starts empty; false when it cannot be made.
    bool ClearTestLog();
    void SetFileNames();
    void WriteBroadcastLog();
    // After a result or a failed start of recipient i: the result goes into the record beside
    // broadcast.log at once; broadcast.log itself is rewritten on a thread of its own, within a
    // second while it is small, and once the results recorded since amount to its size when it
    // is large.
    void ScheduleBroadcastLog(int i);
    // Writes a pending broadcast.log now (stop, finish, shut-down).
    void FlushBroadcastLog();
    void FlushBroadcastLogIfDue();
    // Hands every line to the log writer, so the first result of a reloaded broadcast costs
    // one line like every other; the record of results goes on when the reload replayed it.
    void PrepareBroadcastLog(bool recordReplayed);
    void SaveOriginalLog();
    void WriteSuccessLog(int i, int seconds);
    // True when every result so far is written and there is room for those of the faxes that
    // may start now. Otherwise nothing is sent: the operator is told once, and sending goes on
    // by itself when a later check finds the logs writable.
    bool LogsReady();
    bool LogsPaused() const { return !m_strLogFault.empty(); }

private:
    enum class Placement : std::uint8_t { None, Due, Waiting };

    int PortSlot(const TCCommPure* port) const;
    int m_nPortSlot[kPortTableSize] = {}; // PortTable slot of each port-list position
    void MarkIndexStale() { m_bIndexStale = true; }
    void RebuildIndex();
    void PlaceRecipient(int i);
    void PromoteDue(std::time_t now);
    std::time_t DueTime(int i) const { return m_pRecipients[i].tLastStart + m_nSendInterval; }
    bool IsNumberInProgress(int i, bool unique) const;
    void StartAttempt(int i, std::time_t now);
    void EndAttempt(int i);
    void FailStart(int i);
    void DoFinish();

    // The recipients that may be tried (not done, attempts left, not busy): the due ones in
    // index order, the others by the time they become due. Keeps a tick from walking every
    // recipient.
    std::vector<Placement> m_placement;
    std::set<int> m_due;
    std::priority_queue<std::pair<std::time_t, int>, std::vector<std::pair<std::time_t, int>>, std::greater<>>
        m_waiting;
    int m_nCandidates = 0;
    bool m_bIndexStale = true;

    int m_nBusy = 0;
    std::unordered_map<std::string, int> m_busyNumbers; // digit strings being dialled now
    struct Attempt {
        int recipient;
        int slot; // PortTable slot the fax went out on, -1 when unknown
    };
    std::unordered_map<const TCFaxNormal*, Attempt> m_faxOwner; // the attempts in progress
    bool m_bPortInUse[kPortTableSize] = {};

    BroadcastLogWriter& LogWriter();
    std::string LogLine(int i) const; // empty for a recipient done
    std::vector<std::string> AllLogLines() const;
    std::unique_ptr<BroadcastLogWriter> m_pLogWriter;
    bool BroadcastLogBehind();
    RecordFile& SuccessLog();
    std::unique_ptr<RecordFile> m_pSuccessLog;
    std::string m_strLogFault; // why the logs cannot be written; empty while they can
    bool m_bLogLinesStale = false; // lines not rewritten since attempts changed behind them
    std::time_t m_tLogWritten = 0;
};

// The digits of a fax number, all other characters left out.
std::string FaxNumberDigits(const char* number);

// docpages<n>.jpg of a colour broadcast, n from 1 written with five digits.
std::string ColourPagePath(const std::string& folder, int pageNumber);

// Deletes the broadcast's page files (the folder and its logs stay).
void DeletePageFiles(CBroadcast* b);
