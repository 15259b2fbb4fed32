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
constexpr QEvent::Type kTestAbortNotice = static_cast<QEvent::Type>(QEvent::User + 111);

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
    int slot = code == CALYX_END_OF_FAX_SEND ? -1 : FindPortSlot(static_cast<TCCommPure*>(object));
    int testSlot = slot;
    TSSessionParameters faxSession;
    if (code == CALYX_END_OF_FAX_SEND && object) {
        static_cast<TCFaxNormal*>(object)->GetSessionParam(&faxSession);
        std::lock_guard lock(m_PortTableLock);
        for (int s = 0; s < kPortTableSize && testSlot < 0; ++s) {
            TSPortStatus status;
            if (m_pPorts[s] && GetPortStatus(m_pPorts[s], &status) == 0
                && std::string(status.portName) == faxSession.portName)
                testSlot = s;
        }
    }

    if (code == CALYX_START_OF_FAX_SEND && testSlot >= 0)
        m_bTestSessionStarted[testSlot] = true;
    if (code == CALYX_END_OF_FAX_SEND && m_bTestRunning && object) {
        auto* fax = static_cast<TCFaxNormal*>(object);
        const bool started = testSlot >= 0 && m_bTestSessionStarted[testSlot];
        // A call that never left our own line (no dial tone, no modem) says nothing about the
        // number: its mark stays 100, so the number is not written as wrong.
        const int line = faxSession.lineStatus;
        const bool localFailure = line == TS_NO_DIALTONE || line == TS_NO_MODEM || line == TS_INCOMPATIBLE_MODEM;
        if (fax->userTag == 100 && (started || !localFailure))
            fax->userTag = started ? 101 : 102;
        if (testSlot >= 0)
            m_bTestSessionStarted[testSlot] = false;
    }
    if (code == CALYX_TERMINATE && m_bTestRunning && testSlot >= 0) {
        if (m_bTestAbortSent[testSlot]) {
            m_bTestAbortSent[testSlot] = false;
        } else {
            CalyxAbortFax(static_cast<TCCommPure*>(object));
            m_bTestAbortSent[testSlot] = true;
            if (m_hTestProgressWnd)
                QCoreApplication::postEvent(m_hTestProgressWnd, new QEvent(kTestAbortNotice));
        }
    }

    if (code == CALYX_TERMINATE && object) {
        auto* port = static_cast<TCCommPure*>(object);
        TSSessionParameters session;
        if (CalyxGetSessionParameters(port, &session) == 0
            && (session.terminationStatus == TS_NO_MODEM || session.terminationStatus == TS_INCOMPATIBLE_MODEM)) {
            ReportPortStatus(slot,
                std::string("Cannot open ") + session.portName
                    + ". There is no modem connected to the port or an invalid fax class was specified.");
            if (slot >= 0) {
                bool closed = false;
                {
                    std::lock_guard lock(m_PortTableLock);
                    // The slot is checked again: another thread may have closed it meanwhile.
                    if (m_pPorts[slot] == port) {
                        port->DisconnectPort();
                        --m_nOpenPorts;
                        m_bAutoOpened[slot] = false;
                        m_pPorts[slot] = nullptr;
                        closed = true;
                    }
                }
                if (closed)
                    if (PortTableObserver* observer = GetPortTableObserver())
                        observer->RefreshCurrentBroadcastPorts();
            }
        }
    }

    if (m_nTroubleshootType == 2)
        ReportPortStatus(slot, std::string("Operation in progress: ") + name);
}
