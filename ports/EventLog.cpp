// The engine side of the troubleshooting log: its one entry point for lines, and the lines
// and actions of the fax layer's events.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "outside/faxline/Calyx.h"
#include "ports/PortIdCode.h"
#include "ports/PortTableHooks.h"
#include "ports/TroubleshootingLog.h"
#include "shell/CBroadcastApp.h"

namespace {

const char* FaxEventName(int code)
{
    switch (code) {
    case CALYX_END_OF_FAX_SEND:
        return "END OF FAX SEND";
    case CALYX_ANSWER:
        return "ANSWER";
    case CALYX_DIAL:
        return "DIAL";
    case CALYX_HANGUP:
        return "HANGUP";
    case CALYX_TERMINATE:
        return "TERMINATE";
    case CALYX_START_OF_FAX_SEND:
        return "START OF FAX SEND";
    default:
        return nullptr;
    }
}

// The phone-book test's progress window learns of an abort by this event (WM_USER + 111).
constexpr QEvent::Type kTestAbortNotice = static_cast<QEvent::Type>(kTestCallEndedEvent);

// The slot of the port a fax's session ran on, or -1.
int SlotOfSession(CBroadcastApp& app, const TSSessionParameters& session)
{
    std::lock_guard lock(app.m_PortTableLock);
    for (int s = 0; s < kPortTableSize; ++s) {
        TSPortStatus status;
        if (app.m_pPorts[s] && GetPortStatus(app.m_pPorts[s], &status) == 0
            && std::string(status.portName) == session.portName)
            return s;
    }
    return -1;
}

// The phone-book test marks each fax by what its call reached.
void MarkTestCall(CBroadcastApp& app, TCFaxNormal* fax, const TSSessionParameters& session, int slot)
{
    const bool started = slot >= 0 && app.m_bTestSessionStarted[slot];
    // A call that never left our own line (no dial tone, no modem) says nothing about the
    // number: its mark stays 100, so the number is not written as wrong.
    const int line = session.lineStatus;
    const bool localFailure = line == TS_NO_DIALTONE || line == TS_NO_MODEM || line == TS_INCOMPATIBLE_MODEM;
    if (fax->userTag == 100 && (started || !localFailure))
        fax->userTag = started ? 101 : 102;
    if (slot >= 0)
        app.m_bTestSessionStarted[slot] = false;
}

// A terminate during the test aborts the port's fax; the terminate that abort brings is let pass.
void AbortTestCallOnce(CBroadcastApp& app, TCCommPure* port, int slot)
{
    if (app.m_bTestAbortSent[slot]) {
        app.m_bTestAbortSent[slot] = false;
        return;
    }
    CalyxAbortFax(port);
    app.m_bTestAbortSent[slot] = true;
    if (app.m_hTestProgressWnd)
        QCoreApplication::postEvent(app.m_hTestProgressWnd, new QEvent(kTestAbortNotice));
}

// A port that found no modem is reported and taken out of its slot.
void CloseWhenNoModem(CBroadcastApp& app, TCCommPure* port, int slot)
{
    TSSessionParameters session;
    if (CalyxGetSessionParameters(port, &session) != 0
        || (session.terminationStatus != TS_NO_MODEM && session.terminationStatus != TS_INCOMPATIBLE_MODEM))
        return;
    app.ReportPortStatus(slot,
        std::string("Cannot open ") + session.portName
            + ". There is no modem connected to the port or an invalid fax class was specified.");
    if (slot < 0)
        return;
    {
        std::lock_guard lock(app.m_PortTableLock);
        // The slot is checked again: another thread may have closed it meanwhile.
        if (app.m_pPorts[slot] != port)
            return;
        port->DisconnectPort();
        --app.m_nOpenPorts;
        app.m_bAutoOpened[slot] = false;
        app.m_pPorts[slot] = nullptr;
    }
    if (PortTableObserver* observer = GetPortTableObserver())
        observer->RefreshCurrentBroadcastPorts();
}

} // namespace

void CBroadcastApp::ReportPortStatus(int slot, const std::string& text)
{
    std::shared_ptr<TroubleshootingLog> log = m_pTroubleshootLog;
    if (!log || m_nTroubleshootType == 0)
        return;
    std::string portName;
    if (slot >= 0 && slot < kPortTableSize) {
        std::lock_guard lock(m_PortTableLock);
        portName = PortIdName(m_nPortCodes[slot]);
    }
    log->AddLine(TroubleshootingLog::FormatLine(PortClockNow(), portName, text));
}

void CBroadcastApp::LogFaxEvent(int code, void* object)
{
    const char* name = FaxEventName(code);
    if (!name)
        return;
    // Port events name the port; the END names the fax, whose session names its port.
    int slot = -1;
    if (code == CALYX_END_OF_FAX_SEND) {
        if (object) {
            auto* fax = static_cast<TCFaxNormal*>(object);
            TSSessionParameters session;
            fax->GetSessionParam(&session);
            int sessionSlot = SlotOfSession(*this, session);
            if (m_bTestRunning)
                MarkTestCall(*this, fax, session, sessionSlot);
        }
    } else {
        auto* port = static_cast<TCCommPure*>(object);
        slot = FindPortSlot(port);
        if (code == CALYX_START_OF_FAX_SEND && slot >= 0)
            m_bTestSessionStarted[slot] = true;
        if (code == CALYX_TERMINATE && m_bTestRunning && slot >= 0)
            AbortTestCallOnce(*this, port, slot);
        if (code == CALYX_TERMINATE && port)
            CloseWhenNoModem(*this, port, slot);
    }

    if (m_nTroubleshootType == 2)
        ReportPortStatus(slot, std::string("Operation in progress: ") + name);
}
