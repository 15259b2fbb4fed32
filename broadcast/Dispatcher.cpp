// Dispatching the current broadcast's faxes to free ports.
#include <strings.h>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastHost.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/FaxStatusText.h"
#include "broadcast/FileIo.h"
#include "outside/platform/IniFile.h"
#include "ports/ModemModelFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"

namespace {

bool UniqueNumbersOn()
{
    // Anything but "No", in upper or lower case, leaves the check on, and so does a missing key.
    return strcasecmp(ReadIniString("Debug", "Unique", "Yes").substr(0, 31).c_str(), "No") != 0;
}

} // namespace

// Returns 1 when the recipient may be dialled and 0 when another recipient's attempt is using the
// same number.
int CBroadcast::IsNumberInProgress(int i)
{
    return IsNumberInProgress(i, UniqueNumbersOn()) ? 1 : 0;
}

// A count of the digit strings being dialled now answers without walking the recipients.
bool CBroadcast::IsNumberInProgress(int i, bool unique) const
{
    // With the check switched off every recipient passes, even when the same number is being
    // dialled.
    if (!unique)
        return true;
    const auto it = m_busyNumbers.find(FaxNumberDigits(m_pRecipients[i].szFaxNumber));
    // The recipient's own running attempt is taken off the count. If "555-1234" is being dialled,
    // a waiting recipient with "5551234" finds a count of 1 and is held back, because both reduce
    // to the same digits.
    const int busyOthers = it == m_busyNumbers.end() ? 0 : it->second - (m_pRecipients[i].bBusy ? 1 : 0);
    return busyOthers <= 0;
}

// Turns a port into its PortTable slot. List positions change when RefreshPorts rebuilds the list,
// so lasting state such as m_tPortLastDone and m_bPortInUse is kept by slot. Gives -1 for a port
// not in the list.
int CBroadcast::PortSlot(const TCCommPure* port) const
{
    for (int p = 0; p < m_nPorts; ++p)
        if (m_pPortList[p] == port)
            return m_nPortSlot[p];
    return -1;
}

TCCommPure* CBroadcast::NextFreePort()
{
    const std::time_t now = Clock().Now();
    for (int p = m_nPortScan; p < m_nPorts; ++p) {
        TCCommPure* port = m_pPortList[p];
        // ReopenPort leaves a null entry when a port could not be opened again.
        if (!port)
            continue;
        const int slot = m_nPortSlot[p];
        // A port that finished at 1000 with a delay of 30 is taken again from 1030 on.
        if (now < m_tPortLastDone[slot] + m_nTimeDelay || m_bPortInUse[slot] || !IsPortOpen(port))
            continue;
        TSPortStatus status {};
        if (GetPortStatus(port, &status) < 0 || status.state != PORT_IDLE || status.faxAssigned != 0)
            continue;
        if (IsFaxPortEnabled(port) <= 0)
            continue;
        // The scan stays on this port instead of moving past it. Once StartAttempt has marked the
        // slot in use the next call skips it, and if no fax was started the port is offered again.
        m_nPortScan = p;
        return port;
    }
    // Ports before the starting position were not looked at in this call; the next one begins at
    // the front and covers them.
    m_nPortScan = 0;
    return nullptr;
}

TCFaxNormal* CBroadcast::CreateFax(int i)
{
    const BroadcastRecipient& r = m_pRecipients[i];
    // The calling-card sequence exists only in the dial string; the display number never holds it.
    // A phone-book test dials with the access digits only, never the calling card.
    const std::string dial
        = g_personalisation.dialString && !m_bTestMode ? g_personalisation.dialString(r.szFaxNumber) : r.szFaxNumber;
    // m_FaxParam is shared by the whole broadcast, so both numbers must be set again before each
    // CreateSendFax.
    SetRecipientField(m_FaxParam.dialNumber, dial.c_str());
    SetRecipientField(m_FaxParam.displayNumber, r.szFaxNumber);
    TCFaxNormal* fax = CreateSendFax(m_bColour ? 'C' : 'N', &m_FaxParam);
    // The header lines depend on the recipient, so they are expanded before being attached. Colour
    // faxes get no header.
    if (fax && !m_bColour && m_bHeader) {
        ExpandHeaderMacros(i);
        SetFaxHeader(fax, &m_Header);
    }
    return fax;
}

// Returns 1 when all pages are attached. On the first failure it reports the error, leaves the
// code in nStatus and returns 0; the caller then has to dispose of the fax.
int CBroadcast::LoadPages(int i)
{
    BroadcastRecipient& r = m_pRecipients[i];
    const auto failed = [&](int result, const std::string& line) {
        theApp.ReportPortStatus(-1, line + FaxErrorText(result));
        r.nStatus = result;
        return 0;
    };
    if (m_nCoverPages == 1) {
        // The result is not checked here: a cover page that was not rendered shows up as a load
        // error below. Without a template the existing cover file serves every recipient.
        if (m_bCoverTemplate)
            FillCoverPage(i, m_nFaxFormat);
        const std::string& cover = m_bColour ? m_szCoverJpg : m_szCoverTif;
        const int result = SetFaxImagePage(r.pFax, 0, m_nImageType, cover.c_str(), 0);
        if (result < 0)
            return failed(result, "Unable to load cover page. Error: ");
    }
    const auto pageFailed = [&](int result, int j) {
        return failed(result, "Unable to load document page " + std::to_string(j + 1) + ". Error: ");
    };
    if (!m_bColour) {
        for (int j = 0; j < m_nDocPages; ++j) {
            // Document pages follow the cover page: with one cover page, pages 0, 1 and 2 of the
            // TIFF become fax pages 1, 2 and 3.
            const int result = SetFaxImagePage(r.pFax, m_nCoverPages + j, m_nImageType, m_szDocPagesTif.c_str(), j);
            if (result < 0)
                return pageFailed(result, j);
        }
        return 1;
    }
    // The page count is not used for colour. The files are taken in order until the first number
    // missing, so a gap ends the document there and the fax still counts as loaded.
    for (int j = 0;; ++j) {
        const std::string page = ColourPagePath(m_strFolder, j + 1);
        if (!FileExists(page))
            return 1;
        const int result = SetFaxImagePage(r.pFax, m_nCoverPages + j, m_nImageType, page.c_str(), j);
        if (result < 0)
            return pageFailed(result, j);
    }
}

void CBroadcast::StartAttempt(int i, std::time_t now)
{
    // Called after the send was accepted, with pPort and pFax set. The state set here has to be
    // undone when the attempt ends, or the number and the port stay blocked.
    BroadcastRecipient& r = m_pRecipients[i];
    r.tLastStart = now;
    r.bBusy = 1;
    ++m_nInProgress;
    ++m_nBusy;
    ++m_busyNumbers[FaxNumberDigits(r.szFaxNumber)];
    const int slot = PortSlot(r.pPort);
    m_faxOwner[r.pFax] = Attempt { i, slot };
    if (slot >= 0)
        m_bPortInUse[slot] = true;
    // Comes after bBusy is set, because a busy recipient must no longer be a candidate.
    PlaceRecipient(i);
}

// A fax that could not start spends one attempt; the port is free again at once.
void CBroadcast::FailStart(int i)
{
    // StartAttempt has not run for this fax, so no busy counts or port marks need undoing. The
    // callers clear pPort themselves, since ReopenPort still needs it after a refused send.
    BroadcastRecipient& r = m_pRecipients[i];
    --r.nAttemptsLeft;
    ClearFaxObj(r.pFax);
    r.pFax = nullptr;
}

// With a port given, at most one fax is started, on that port. With null, due recipients are sent
// in index order until no free port is found or a start fails.
void CBroadcast::Dispatch(TCCommPure* port)
{
    // A result that cannot be recorded is never sent: nothing starts, and nothing ends, until
    // the logs hold every result so far and have room for the next ones.
    if (!LogsReady())
        return;
    // Once m_bEnd is set, full ports no longer stop the pass here, so it can still reach Finish
    // below.
    if (!m_bEnd && m_nInProgress >= m_nPorts)
        return;
    if (m_bIndexStale)
        RebuildIndex();
    const std::time_t now = Clock().Now();
    PromoteDue(now);
    // Busy recipients are not candidates, so Finish can be called while the last faxes are still
    // being sent.
    if (m_nCandidates == 0) {
        Finish();
        return;
    }
    // Tested after the candidates, so a program that is closing can still finish a broadcast but
    // starts no new fax.
    if (theApp.m_bClosing)
        return;
    // Read once for the whole pass, not once per recipient.
    const bool unique = UniqueNumbersOn();
    for (auto it = m_due.begin(); it != m_due.end();) {
        const int i = *it;
        BroadcastRecipient& r = m_pRecipients[i];
        // The recipient stays in the due set and gets another chance in a later pass, without
        // losing an attempt.
        if (!IsNumberInProgress(i, unique)) {
            ++it;
            continue;
        }
        r.pPort = port ? port : NextFreePort();
        if (!r.pPort)
            return;
        r.pFax = CreateFax(i);
        if (m_bTestMode && r.pFax)
            r.pFax->userTag = 100;
        // No attempt is spent when the fax object cannot be created; the recipient stays due.
        if (!r.pFax) {
            r.pPort = nullptr;
            return;
        }
        if (!LoadPages(i)) {
            FailStart(i);
            r.pPort = nullptr;
            PlaceRecipient(i);
            ScheduleBroadcastLog(i);
            return;
        }
        const int result = CalyxSendFax(r.pPort, r.pFax, 0);
        if (result < 0) {
            r.nStatus = result;
            FailStart(i);
            // Must run before pPort is cleared, as it finds the port to reopen through the
            // recipient.
            ReopenPort(i);
            r.pPort = nullptr;
            PlaceRecipient(i);
            ScheduleBroadcastLog(i);
            return;
        }
        ++it; // the recipient leaves the due set: step past it first
        StartAttempt(i, now);
        if (port)
            return;
    }
}

void CBroadcast::RefreshPorts()
{
    // Open ports are packed to the front: open slots 0, 2 and 5 become positions 0, 1 and 2, with
    // m_nPortSlot holding 0, 2 and 5. The lock keeps the port table steady meanwhile.
    std::lock_guard table(theApp.m_PortTableLock);
    m_nPorts = 0;
    for (int s = 0; s < kPortTableSize; ++s) {
        TCCommPure* p = theApp.m_pPorts[s];
        if (!p || !IsPortOpen(p))
            continue;
        if (m_pStatDoc)
            m_pStatDoc->SetPortSlot(m_nPorts, s);
        m_nPortSlot[m_nPorts] = s;
        m_pPortList[m_nPorts++] = p;
    }
    // Clears what a longer list left behind, so no pointer to a port since closed remains.
    for (int p = m_nPorts; p < kPortTableSize; ++p)
        m_pPortList[p] = nullptr;
    if (m_nPortScan >= m_nPorts)
        m_nPortScan = 0;
    if (m_pStatDoc)
        m_pStatDoc->SetPortCount(m_nPorts);
}

void CBroadcast::AbortAllPorts()
{
    for (int p = 0; p < m_nPorts; ++p)
        if (m_pPortList[p] && IsPortOpen(m_pPortList[p]))
            CalyxAbortFax(m_pPortList[p]);
}

void CBroadcast::ReopenPort(int i)
{
    std::lock_guard table(theApp.m_PortTableLock);
    TCCommPure* port = m_pRecipients[i].pPort;
    int p = 0;
    while (p < m_nPorts && m_pPortList[p] != port)
        ++p;
    int s = 0;
    while (s < kPortTableSize && theApp.m_pPorts[s] != port)
        ++s;
    // The port must be in both this broadcast's list and the program's table, as both entries are
    // replaced below.
    if (p == m_nPorts || s == kPortTableSize)
        return;
    TSSessionParameters session {};
    // Read while the port is open, because its name is needed to connect again after closing.
    CalyxGetSessionParameters(port, &session);
    if (ComBoard(port) != BOARD_COM)
        return;
    if (CalyxClosePort(port) != 0)
        return;
    // The closed port's pointer is removed from both tables before the wait, so neither offers it
    // if the reconnection fails. The table lock is held throughout, and other threads that need it
    // wait at least this half second.
    m_pPortList[p] = nullptr;
    theApp.m_pPorts[s] = nullptr;
    m_bPortInUse[s] = false;
    Clock().Sleep(std::chrono::milliseconds(500));

    // Read again from the settings, so the reopened port gets the current ones.
    const int pulse = ReadIniInt("Fax", "Pulse", 0);
    const int enableLog = ReadIniInt("Fax", "Enable Log File", 0);
    const int speakerMode = ReadIniInt("Fax", "Speaker Mode", 0);
    const int speakerVolume = ReadIniInt("Fax", "Speaker Volume", 0);
    const std::string modelFile = ReadIniString("Fax", "IniFile", "");
    const std::string modelSection = ReadIniString("Fax", "FaxName", "");
    const std::string reset
        = ini::ReadString(ResolveModelFile(modelFile), modelSection, "Reset String", "").substr(0, 63);
    TCCommPure* reopened = ConnectPortExt(session.portName, modelSection.c_str(), modelFile.c_str());
    theApp.m_pPorts[s] = reopened;
    if (reopened) {
        theApp.ReportPortStatus(s, "Port reopened.");
        CalyxEnablePortLog(reopened, enableLog);
        SetModemCommands(reopened, reset.c_str(), nullptr, nullptr, nullptr);
        SetSpeaker(reopened, speakerMode, speakerVolume);
        SetDialMode(reopened, pulse ? 1 : 0);
        theApp.ApplyPortCapabilities(s, 0);
    } else {
        // A port that stays closed is taken off the program's count of open ports.
        --theApp.m_nOpenPorts;
        theApp.m_bAutoOpened[s] = false;
        theApp.ReportPortStatus(-1, std::string(session.portName) + ": Unable to reopen port.");
    }
    // Null after a failure. The list is not packed and m_nPorts stays the same, so loops over the
    // list must skip empty entries until RefreshPorts rebuilds it.
    m_pPortList[p] = reopened;
}
