/*
 * Sets up one broadcast from the settings, owns its array of recipients and keeps an index of
 * those that may be tried. The index sorts candidates into a set that is due and a heap that waits
 * for its time, beside tables of the numbers and fax objects in use. The recipient array is the
 * truth and the index is derived from it: code that changes the array in bulk marks the index
 * stale, and a later lookup rebuilds it. AllocateRecipients has to come before ResetRecipient,
 * which gives each recipient its attempts.
 */
#include "broadcast/CBroadcast.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastLogWriter.h"
#include "broadcast/CoverPageFill.h"
#include "broadcast/FaxHeader.h"
#include "broadcast/RecordFile.h"
#include "shell/SettingsStore.h"

// The cover page filler is the library's own; the phone-book test sets its log when it runs.
BroadcastPersonalisation g_personalisation { FillRecipientCoverPage, nullptr };

namespace {

// Starts at 1, so the default serial 0 of a CurrentBroadcastRef matches no broadcast.
std::atomic<std::uint64_t> g_nextSerial { 1 };

// Cuts the text to size - 1 characters and terminates it. A size of 0 is not allowed, as size - 1
// would wrap round.
void CopyText(char* dest, size_t size, const std::string& text)
{
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

} // namespace

// Reduces a number to its digits so that different spellings compare equal: "1 (555) 010-0199" and
// "1-555-010-0199" both give "15550100199". The number must not be null.
std::string FaxNumberDigits(const char* number)
{
    std::string digits;
    for (const char* p = number; *p; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    return digits;
}

CBroadcast::CBroadcast()
    : m_nSerial(g_nextSerial++)
{
    // Fixed send parameters the library expects of every fax.
    m_FaxParam = TSFaxParam {};
    m_FaxParam.fixed4 = 0;
    m_FaxParam.fixed8 = 1;
    m_FaxParam.fixed12 = 0;
    m_FaxParam.compression = 1;
    m_FaxParam.fixed20 = 1;
    m_FaxParam.fixed24 = 0;
    m_FaxParam.fixed28 = 0;
    m_FaxParam.fixed172 = 1;
    m_FaxParam.fixed176 = 1;
    m_Header = TSHeaderContext {};

    m_bHeader = ReadIniInt("Fax", "Header", 1);
    if (m_bHeader) {
        m_strStationId = ReadIniString("Fax", "Identification String", "");
        const std::string face = ReadIniString("Fax Header", "Font Face Name", "Arial");
        m_Header.height = ReadIniInt("Fax Header", "Height", 25);
        static const char* const kPositionKeys[3] = { "Left Position", "Center Position", "Right Position" };
        static const char* const kPositionDefaults[3] = { "From: %s To: %f", "Page %c of %p", "On: %t, %D" };
        for (int i = 0; i < 3; ++i) {
            m_strHeaderTemplate[i] = ReadIniString("Fax Header", kPositionKeys[i], kPositionDefaults[i]);
            TSHeaderFont& font = m_Header.fonts[i];
            CopyText(font.face, sizeof font.face, face);
            font.size = ReadIniInt("Fax Header", "Font Size", 10);
            font.weight = ReadIniInt("Fax Header", "Weight", 0);
            font.italic = static_cast<uint8_t>(ReadIniInt("Fax Header", "Italic", 0));
            font.underline = static_cast<uint8_t>(ReadIniInt("Fax Header", "Underline", 0));
            font.strikeOut = static_cast<uint8_t>(ReadIniInt("Fax Header", "Strike Out", 0));
            m_pHeaderLine[i] = m_Header.lines[i];
        }
    }
    // The setting is inverted here: 0, the default, turns retries after a human voice off and sets
    // the flag to 1.
    m_bNoRetryOnVoice = ReadIniInt("Broadcast", "Retry on human voice", 0) == 0 ? 1 : 0;
    // The first try is not a retry, so the default of 3 retries makes 4 attempts.
    m_nAttempts = ReadIniInt("Broadcast", "Number of retries", 3) + 1;
    m_nSendInterval = ReadIniInt("Broadcast", "Send interval", 5) * 60;
    m_nTimeDelay = ReadIniInt("Broadcast", "Time delay", 1);

    // Remembers whether the timer was stopped here, because the destructor restarts it only in
    // that case.
    m_bEmailTimerStopped = Host().StopEmailTimer() ? 1 : 0;

    // Both are shared so that a thread holding a CurrentBroadcastRef can still use them after this
    // object is deleted.
    m_hDoneEvent = std::make_shared<ManualResetEvent>(false);
    m_hMutex = std::make_shared<BroadcastMutex>();

    m_pStatDoc = Host().OpenPortStatistics();
    if (m_pStatDoc)
        m_pStatDoc->ShowFrame(theApp.m_bPortStatsVisible);
}

CBroadcast::~CBroadcast()
{
    // The log writer has to finish before the recipients are freed and the members destroyed.
    if (m_pLogWriter)
        m_pLogWriter->Wait();
    if (m_bEmailTimerStopped && !Host().RestartEmailTimer())
        Host().ShowError("Unable to setup timer for e-mail broadcast!");
    FreeRecipients();
}

bool CBroadcast::AllocateRecipients(int count)
{
    FreeRecipients();
    if (count <= 0)
        return false;
    // The zeroed memory leaves nAttemptsLeft at 0, so a recipient is no candidate until
    // ResetRecipient has run for it. Memory from calloc must go back through free, as
    // FreeRecipients does.
    m_pRecipients
        = static_cast<BroadcastRecipient*>(std::calloc(static_cast<size_t>(count), sizeof(BroadcastRecipient)));
    if (!m_pRecipients)
        return false;
    m_nRecipients = count;
    m_pLogWriter.reset(); // its lines were those of the old array
    MarkIndexStale();
    return true;
}

void CBroadcast::FreeRecipients()
{
    // free accepts null, so this also works before the first allocation. The index is emptied as
    // well, since its positions and fax pointers refer to the old array.
    std::free(m_pRecipients);
    m_pRecipients = nullptr;
    m_placement.clear();
    m_due.clear();
    m_waiting = {};
    m_nCandidates = 0;
    m_busyNumbers.clear();
    m_faxOwner.clear();
    m_nBusy = 0;
    MarkIndexStale();
}

// Leaves the text fields alone. pFax is dropped without being cleared, so no attempt may be in
// progress for this recipient.
void CBroadcast::ResetRecipient(int n)
{
    BroadcastRecipient& r = m_pRecipients[n];
    r.bDone = 0;
    r.bBusy = 0;
    r.nStatus = 1;
    r.nAttemptsLeft = m_nAttempts;
    r.tLastStart = 0;
    r.pPort = nullptr;
    r.pFax = nullptr;
    r.nGammaLinkStatus = -1;
    r.nIndex = n;
    MarkIndexStale();
}

void CBroadcast::ExpandHeaderMacros(int i)
{
    ExpandRecipientHeader(*this, i);
}

int CBroadcast::FillCoverPage(int i, int faxFormat)
{
    return g_personalisation.fillCoverPage ? g_personalisation.fillCoverPage(*this, i, faxFormat) : 0;
}

// ---- the index of recipients that may be tried ----------------------------------------

void CBroadcast::RebuildIndex()
{
    // Each placement must be None before PlaceRecipient runs, as it would otherwise take
    // recipients off a candidate count that has just been set to 0.
    m_placement.assign(static_cast<size_t>(m_nRecipients), Placement::None);
    m_due.clear();
    m_waiting = {};
    m_nCandidates = 0;
    m_busyNumbers.clear();
    m_faxOwner.clear();
    m_nBusy = 0;
    m_bIndexStale = false;
    for (int i = 0; i < m_nRecipients; ++i) {
        const BroadcastRecipient& r = m_pRecipients[i];
        if (r.bBusy) {
            ++m_nBusy;
            // Counts attempts per number, so two recipients with the same digits in progress give
            // 2.
            ++m_busyNumbers[FaxNumberDigits(r.szFaxNumber)];
            if (r.pFax)
                m_faxOwner[r.pFax] = Attempt { i, PortSlot(r.pPort) };
        }
        PlaceRecipient(i);
    }
}

// Takes the recipient out of its old place, then files it again by its present state, so it can be
// called after any change to that recipient. Done, given-up and busy recipients end in no place
// and are not candidates. The index must already be built, because m_placement is read at position
// i.
void CBroadcast::PlaceRecipient(int i)
{
    const BroadcastRecipient& r = m_pRecipients[i];
    Placement& where = m_placement[static_cast<size_t>(i)];
    if (where == Placement::Due)
        m_due.erase(i);
    if (where != Placement::None)
        --m_nCandidates;
    where = Placement::None;
    if (r.bDone || r.nAttemptsLeft <= 0 || r.bBusy)
        return;
    ++m_nCandidates;
    if (DueTime(i) <= Clock().Now()) {
        where = Placement::Due;
        m_due.insert(i);
    } else {
        // A stale heap entry (the recipient moved on since) is recognised by its due time.
        where = Placement::Waiting;
        m_waiting.emplace(DueTime(i), i);
    }
}

void CBroadcast::PromoteDue(std::time_t now)
{
    // The earliest due time is on top, so the loop can stop at the first one still to come.
    while (!m_waiting.empty() && m_waiting.top().first <= now) {
        const auto [due, i] = m_waiting.top();
        m_waiting.pop();
        // If a recipient queued for 100 has since moved to 400, the entry for 100 is dropped here
        // and the one for 400 counts later. A second entry with the same time is dropped too, as
        // the recipient is then already Due.
        if (m_placement[static_cast<size_t>(i)] == Placement::Waiting && DueTime(i) == due) {
            m_placement[static_cast<size_t>(i)] = Placement::Due;
            m_due.insert(i);
        }
    }
}

// Gives up on all recipients at once. m_faxOwner and the busy counts stay, so the result of a fax
// still in progress can find its recipient.
void CBroadcast::SpendAllAttempts()
{
    for (int i = 0; i < m_nRecipients; ++i)
        m_pRecipients[i].nAttemptsLeft = 0;
    m_due.clear();
    m_waiting = {};
    m_placement.assign(static_cast<size_t>(m_nRecipients), Placement::None);
    m_nCandidates = 0;
    // The next result rewrites every line, as the spent attempts are then part of the log. A
    // stopped broadcast has no result left by now, so its log keeps the attempts for a resume.
    m_bLogLinesStale = true;
}

int CBroadcast::FindRecipientByFax(const TCFaxNormal* fax)
{
    // Changes to the array only mark the index stale, so it must be rebuilt before m_faxOwner can
    // be relied on. -1 means that no attempt in progress has this fax object.
    if (m_bIndexStale)
        RebuildIndex();
    const auto it = m_faxOwner.find(fax);
    return it == m_faxOwner.end() ? -1 : it->second.recipient;
}
