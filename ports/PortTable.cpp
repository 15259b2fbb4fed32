// The PortTable members of CBroadcastApp: automatic ports, opening and closing, capabilities,
// the port time window and the enable rules of Fax > Open.
#include <chrono>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/LineSettings.h"
#include "outside/faxline/PortProbe.h"
#include "outside/platform/IniFile.h"
#include "ports/ModemModelFile.h"
#include "ports/PortIdCode.h"
#include "ports/PortTableHooks.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"

namespace {

// Does nothing without an observer. OpenAutoPorts sends steps 0 and 2 before its loop, 2 with the
// total; step 3 carries the COM ports tried so far and step 4 the index of the entry just done.
void Progress(int step, int value)
{
    if (PortTableObserver* observer = GetPortTableObserver())
        observer->PortOpeningProgress(step, value);
}

bool StartsWith(const std::string& name, const char* prefix)
{
    return ::strncasecmp(name.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

std::string AutoPortKey(int index)
{
    return "PORTNAME" + std::to_string(index);
}

int AutoPortCount()
{
    return std::max(0, ReadIniInt("Fax", "Number Of Auto Ports", 0));
}

// OpenAutoPorts fills this once before its loop, so the ports of one run are opened with the same
// values.
struct OpenSettings {
    int pulse = 0;
    int header = 1;
    int portLog = 0;
    std::string modelFile;
    std::string modelSection;
    std::string resetString;
};

// Connects an automatic channel by the board its name gives; null when that board is missing
// (which is reported) or the channel does not connect.
TCCommPure* ConnectAutoChannel(CBroadcastApp& app, const std::string& name, const OpenSettings& settings)
{
    if (StartsWith(name, "Cmtrx")) {
        if (app.m_nCommetrexChannels)
            return ConnectChannel(name.c_str(), nullptr, BOARD_COMMETREX);
        app.ReportPortStatus(-1, "No Commetrex card found.");
        return nullptr;
    }
    if (StartsWith(name, "BCM_MB")) {
        if (app.m_nBicomBoards)
            return ConnectChannel(name.c_str(), nullptr, BOARD_BICOM);
        app.ReportPortStatus(-1, "No Bicom card found.");
        return nullptr;
    }
    if (StartsWith(name, "NMS_B")) {
        if (!app.m_nNmsBoards) {
            app.ReportPortStatus(-1, "No NMS card found.");
            return nullptr;
        }
        // Set before the connect, since the call names no channel. The section is the channel's
        // own name, as OpenBoardChannels writes it; a channel without one gets LPS0.
        NMS_SetProtocol(ReadIniString(name.c_str(), "Protocol", "LPS0").c_str());
        return ConnectChannel(name.c_str(), nullptr, BOARD_NMS);
    }
    if (StartsWith(name, "dxxx")) {
        if (!app.m_nDialogicBoards) {
            app.ReportPortStatus(-1, "No Dialogic card found.");
            return nullptr;
        }
        TCCommPure* port = ConnectChannel(name.c_str(), nullptr, BOARD_DIALOGIC);
        if (port && settings.header)
            D_HeaderMode(port, 0);
        return port;
    }
    if (StartsWith(name, "Channel")) {
        if (!app.m_nGammaLinkChannels) {
            app.ReportPortStatus(-1, "No GammaLink card found.");
            return nullptr;
        }
        const std::string config = G_NeedConfig() ? ReadIniString("GammaLink", "Config file", "") : "";
        TCCommPure* port = ConnectChannel(name.c_str(), config.c_str(), BOARD_GAMMALINK);
        if (port)
            G_SetHeader(port, settings.header);
        return port;
    }
    if (StartsWith(name, "BChannel")) {
        // A first entry of 0 ends the table at once, so it means no channels, like a null table.
        if (!app.m_pBrooktroutInfo || !app.m_pBrooktroutInfo[0]) {
            app.ReportPortStatus(-1, "No Brooktrout card found.");
            return nullptr;
        }
        // Only the automatic-port list has the leading "B"; the board call takes the name without
        // it, "BChannel3" as "Channel3".
        TCCommPure* port
            = ConnectPortExt(name.substr(1).c_str(), nullptr, ReadIniString("Brooktrout", "Config file", "").c_str());
        if (port && settings.header) {
            SetHeader(port, ReadIniString("Brooktrout", "Header", "").substr(0, 250).c_str());
            SetHeaderType(port, ReadIniInt("Brooktrout", "Header Type", 1));
        }
        return port;
    }
    return nullptr;
}

// Opens an automatic channel into a free slot; true when it took one.
bool OpenAutoChannel(CBroadcastApp& app, const std::string& name, const OpenSettings& settings, int& cursor)
{
    TCCommPure* port = ConnectAutoChannel(app, name, settings);
    // A channel is named in the log by its kind and number.
    if (!port || !app.PlaceAutoPort(port, PortIdCodeOfName(name), cursor)) {
        // Also reached when the table was full; PlaceAutoPort has closed the port by then. After a
        // missing board this is a second line in the log.
        app.ReportPortStatus(-1, name + ": Unable to open channel.");
        return false;
    }
    app.ReportPortStatus(-1, name + ": Channel opened.");
    // PlaceAutoPort left the cursor on the slot it used, so the cursor names the new port here.
    app.ApplyPortCapabilities(cursor, 0);
    return true;
}

// Opens an automatic COM port that is free and, when the check is on, hears a dial tone;
// true when it took a slot.
bool OpenAutoComPort(CBroadcastApp& app, const std::string& name, const OpenSettings& settings, int& cursor)
{
    const PortProbe probe = ProbePort(name);
    if (probe == PortProbe::NoPermission) {
        app.ReportPortStatus(-1, name + ": " + NoPermissionText(MapPortName(name).device));
        return false;
    }
    if (probe != PortProbe::Available) {
        app.ReportPortStatus(-1, name + ": The specified port is used by another application or doesn't exist.");
        return false;
    }
    if (ReadIniInt("Methods_Settings", "Check_Dialtone", 1) != 0) {
        // Only 1 goes on to the connect; -1 and 0 each have their own log line, and another value
        // ends the attempt without one.
        const int r = DetectDialTone(name.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (r == -1)
            app.ReportPortStatus(-1, name + ": No Dialtone Detected.");
        else if (r == 0)
            app.ReportPortStatus(-1, name + ": Unable to open port.");
        if (r != 1)
            return false;
    }
    TCCommPure* port = ConnectPortExt(name.c_str(), settings.modelSection.c_str(), settings.modelFile.c_str());
    if (!port || !app.PlaceAutoPort(port, PortIdCodeOfName(name), cursor)) {
        app.ReportPortStatus(-1, name + ": Unable to open port.");
        return false;
    }
    // From here the slot is known, so the log takes the port's name from the code stored in it;
    // the failures above pass -1 and spell the name out.
    app.ReportPortStatus(cursor, "Port opened.");
    CalyxEnablePortLog(port, settings.portLog);
    SetModemCommands(port, settings.resetString.c_str(), nullptr, nullptr, nullptr);
    SetSpeaker(port, app.m_nSpeakerMode, app.m_nSpeakerVolume);
    SetDialMode(port, settings.pulse ? 1 : 0);
    app.ApplyPortCapabilities(cursor, 0);
    return true;
}

} // namespace

int CBroadcastApp::FindPortSlot(const TCCommPure* port)
{
    // Free slots hold null, so a null port would otherwise match the first of them.
    if (!port)
        return -1;
    std::lock_guard lock(m_PortTableLock);
    for (int s = 0; s < kPortTableSize; ++s)
        if (m_pPorts[s] == port)
            return s;
    return -1;
}

// Puts an automatically opened port into the first free slot from the cursor on (wrapping
// round, so a slot freed below the cursor meanwhile is found, and no port is overwritten).
// When the table filled up meanwhile the port is closed again.
bool CBroadcastApp::PlaceAutoPort(TCCommPure* port, int code, int& cursor)
{
    std::lock_guard lock(m_PortTableLock);
    for (int i = 0; i < kPortTableSize; ++i) {
        // With 618 slots and the cursor at 616 the order is 616, 617, 0, 1 and so on.
        const int s = (cursor + i) % kPortTableSize;
        if (m_pPorts[s])
            continue;
        // The caller reads its slot from the cursor. The next search starts on this slot, finds it
        // taken and moves on.
        cursor = s;
        m_pPorts[s] = port;
        m_nPortCodes[s] = code;
        m_bAutoOpened[s] = true;
        // A new port starts with no phone-book marks of the slot's former port.
        m_bTestSessionStarted[s] = false;
        m_bTestAbortSent[s] = false;
        ++m_nOpenPorts;
        return true;
    }
    // The port is gone after this, so a caller that gets false must not use it.
    CalyxClosePort(port);
    return false;
}

int CBroadcastApp::CountAutoComPorts()
{
    int count = 0;
    for (int n = 1; n <= m_nMaxComPorts; ++n) {
        const std::string name = "COM" + std::to_string(n);
        // A port outside the list is never probed, and neither is one for which GetPortID gives a
        // non-zero value.
        if (IsAutoPort(name.c_str()) && (GetPortID(name.c_str()) != 0 || ProbePort(name) == PortProbe::Available))
            ++count;
    }
    return count;
}

// The result is exactly 0 or 1 because SetAutoPort compares it with the state asked for. The
// settings are read at each call, so a change counts at once.
int CBroadcastApp::IsAutoPort(const char* name)
{
    if (!name)
        return 0;
    const int n = AutoPortCount();
    for (int k = 0; k < n; ++k)
        if (::strcasecmp(ReadIniString("Auto Ports", AutoPortKey(k).c_str(), "").c_str(), name) == 0)
            return 1;
    return 0;
}

void CBroadcastApp::SetAutoPort(const char* name, int isAuto)
{
    // Leaving when the state already fits keeps a name from being listed twice, and makes sure
    // that a removal finds its entry.
    if (!name || !*name || IsAutoPort(name) == (isAuto ? 1 : 0))
        return;
    int n = AutoPortCount();
    if (isAuto) {
        WriteIniString("Auto Ports", AutoPortKey(n).c_str(), name);
        ++n;
    } else {
        int k = 0;
        while (k < n && ::strcasecmp(ReadIniString("Auto Ports", AutoPortKey(k).c_str(), "").c_str(), name) != 0)
            ++k;
        // The later entries move down one place to close the gap. Removing B from A, B, C writes C
        // to PORTNAME1, then finds nothing at PORTNAME3 and deletes PORTNAME2; the count becomes
        // 2.
        for (; k < n; ++k) {
            const std::string next = ReadIniString("Auto Ports", AutoPortKey(k + 1).c_str(), "");
            if (next.empty())
                ini::DeleteKey(m_szIniFile, "Auto Ports", AutoPortKey(k));
            else
                WriteIniString("Auto Ports", AutoPortKey(k).c_str(), next);
        }
        --n;
    }
    WriteIniInt("Fax", "Number Of Auto Ports", n);
}

void CBroadcastApp::ApplyPortCapabilities(int slot, int refresh)
{
    if (slot < 0 || slot >= kPortTableSize)
        return;
    TCCommPure* port;
    {
        std::lock_guard lock(m_PortTableLock);
        port = m_pPorts[slot];
    }
    if (!port)
        return;
    CalyxSetPortOption(port, 0);
    SetStationID(port, ReadIniString("Fax", "Identification String", "").c_str());
    // The stored value is the speed code itself, as the configuration sheet writes it.
    int speed = ReadIniInt("Fax", "MaxBaud", 14);
    if (speed < 1 || speed > 14)
        speed = 14;
    SetPortCapabilities(port, CAP_MAX_SPEED, speed);
    int ecm = ReadIniInt("Fax", "Enable ECM Send", 2);
    // A missing value gives 2, but one out of range gives 1: both 0 and 3 end as 1.
    if (ecm < 1 || ecm > 2)
        ecm = 1;
    SetPortCapabilities(port, CAP_ECM, ecm);
    SetPortCapabilities(port, CAP_FINE_RESOLUTION, 1);
    SetPortCapabilities(port, CAP_BINARY_FILE_TRANSFER, 0);
    if (refresh == 1)
        if (PortTableObserver* observer = GetPortTableObserver())
            observer->RefreshCurrentBroadcastPorts();
}

// Opens the listed ports one after another and returns 1 only when as many opened as were counted
// beforehand. An empty list gives 0 == 0, hence 1.
int CBroadcastApp::OpenAutoPorts()
{
    m_nAutoPorts = AutoPortCount();
    OpenSettings settings;
    settings.pulse = ReadIniInt("Fax", "Pulse", 0);
    settings.header = ReadIniInt("Fax", "Header", 1);
    settings.portLog = ReadIniInt("Fax", "Enable Log File", 0);
    m_nSpeakerMode = ReadIniInt("Fax", "Speaker Mode", 0);
    m_nSpeakerVolume = ReadIniInt("Fax", "Speaker Volume", 0);
    settings.modelFile = ReadIniString("Fax", "IniFile", "");
    settings.modelSection = ReadIniString("Fax", "FaxName", "");
    // Both names are needed to find the reset string; without them it stays empty. It is cut to 63
    // characters.
    if (!settings.modelFile.empty() && !settings.modelSection.empty())
        settings.resetString
            = ini::ReadString(ResolveModelFile(settings.modelFile), settings.modelSection, "Reset String", "")
                  .substr(0, 63);

    // Channel names count in the total as they count when opened, so the result compares
    // like with like.
    int total = CountAutoComPorts();
    for (int k = 0; k < m_nAutoPorts; ++k)
        if (!StartsWith(ReadIniString("Auto Ports", AutoPortKey(k).c_str(), ""), "COM"))
            ++total;
    if (m_nAutoPorts != 0) {
        Progress(0, 0);
        Progress(2, total);
    }

    // All opens share this cursor, so each search starts at the slot last filled.
    int s = 0;
    int attempted = 0;
    int opened = 0;
    for (int k = 0; !m_bClosing && k < m_nAutoPorts && m_nOpenPorts < kPortTableSize; ++k) {
        Progress(3, attempted);
        const std::string name = ReadIniString("Auto Ports", AutoPortKey(k).c_str(), "");
        if (!StartsWith(name, "COM")) {
            if (OpenAutoChannel(*this, name, settings, s))
                ++opened;
        } else {
            if (OpenAutoComPort(*this, name, settings, s))
                ++opened;
            ++attempted;
        }
        Progress(4, k);
    }
    return opened == total ? 1 : 0;
}

void CBroadcastApp::CloseAutoOpenedPorts()
{
    for (int s = 0; s < kPortTableSize; ++s) {
        // The lock is taken anew for each slot, so other threads get a turn between closings.
        // ClosePortSlot takes it again on the same thread, so m_PortTableLock has to be a
        // recursive mutex.
        std::lock_guard lock(m_PortTableLock);
        if (m_pPorts[s] && m_bAutoOpened[s])
            ClosePortSlot(s);
    }
}

bool CBroadcastApp::ClosePortSlot(int slot)
{
    std::lock_guard lock(m_PortTableLock);
    if (slot < 0 || slot >= kPortTableSize || !m_pPorts[slot])
        return true;
    // A port the layer has closed already (it is still listed for closing) only leaves its slot.
    if (IsPortOpen(m_pPorts[slot]) != 0 && CalyxClosePort(m_pPorts[slot]) != 0) {
        // The slot, its flag and the count stay as they were, so the port can be closed later.
        ReportPortStatus(slot, "Port failed to close.");
        return false;
    }
    // Count and slot change under one lock, so m_nOpenPorts keeps matching the number of occupied
    // slots.
    --m_nOpenPorts;
    m_bAutoOpened[slot] = false;
    m_pPorts[slot] = nullptr;
    // The port code is not cleared, so the log still finds the name for the emptied slot.
    ReportPortStatus(slot, "Port closed.");
    return true;
}

void CBroadcastApp::LoadPortSchedule()
{
    // WholeWeekdays, WholeWeekends, then the weekday and weekend hours.
    struct Days {
        int whole; // the index of the whole-day flag
        int hours; // the index of the from-hour; from-minute, to-hour and to-minute follow
        const char* keys[5];
    };
    static constexpr Days kDays[] = {
        { 0, 2, { "WholeWeekdays", "WeekdaysFromHour", "WeekdaysFromMinute", "WeekdaysToHour", "WeekdaysToMinute" } },
        { 1, 6, { "WholeWeekends", "WeekendsFromHour", "WeekendsFromMinute", "WeekendsToHour", "WeekendsToMinute" } },
    };
    for (const Days& days : kDays) {
        m_PortSchedule[days.whole] = ReadIniInt("Port Scheduling", days.keys[0], 1);
        // For a whole day the hours are not read and keep their earlier values; IsInPortTimeWindow
        // returns before it looks at them.
        if (m_PortSchedule[days.whole] != 0)
            continue;
        for (int i = 0; i < 4; ++i)
            m_PortSchedule[days.hours + i] = ReadIniInt("Port Scheduling", days.keys[i + 1], 0);
    }
}

int CBroadcastApp::IsInPortTimeWindow()
{
    const std::time_t now = PortClockNow();
    std::tm local {};
    localtime_r(&now, &local);
    // tm_wday counts from Sunday as 0. The current day picks the window, so an hour after midnight
    // on Saturday falls under the weekend's, not Friday's.
    const bool weekend = local.tm_wday == 0 || local.tm_wday == 6;
    if (m_PortSchedule[weekend ? 1 : 0] != 0)
        return 1;
    const int* hours = m_PortSchedule + (weekend ? 6 : 2);
    // The seconds stay those of now, so the comparison goes by whole minutes: 8:00 to 17:00 begins
    // at 8:00:00 and is over at 17:00:00.
    auto today = [&](int hour, int minute) {
        std::tm at = local;
        at.tm_hour = hour;
        at.tm_min = minute;
        at.tm_isdst = -1; // the flag of that hour, not of now
        return std::mktime(&at);
    };
    const std::time_t from = today(hours[0], hours[1]);
    const std::time_t to = today(hours[2], hours[3]);
    // An end before the start runs over midnight: 22:00 to 6:00 takes in 23:00 and 5:00 but not
    // 12:00.
    if (to < from)
        return now >= from || now < to ? 1 : 0;
    // Equal times give an empty window.
    return from <= now && now < to ? 1 : 0;
}

bool CBroadcastApp::IsOpenComPortEnabled()
{
    std::lock_guard lock(m_PortTableLock);
    if (m_nOpenPorts >= kPortTableSize)
        return false;
    // A slot whose port the layer no longer has open counts as room here as well.
    for (int s = 0; s < kPortTableSize; ++s)
        if (!m_pPorts[s] || IsPortOpen(m_pPorts[s]) == 0)
            return true;
    return false;
}

bool CBroadcastApp::IsOpenBrooktroutEnabled()
{
    return m_pBrooktroutInfo && m_pBrooktroutInfo[0] && m_nOpenPorts < kPortTableSize;
}

bool CBroadcastApp::IsOpenGammaLinkEnabled()
{
    return m_nGammaLinkChannels != 0 && m_nOpenPorts < kPortTableSize;
}
bool CBroadcastApp::IsOpenDialogicEnabled()
{
    // A board is enough; whether one of its channels is free is not asked here.
    return m_nDialogicBoards != 0 && m_nOpenPorts < kPortTableSize;
}
bool CBroadcastApp::IsOpenNmsEnabled()
{
    return m_nNmsBoards != 0 && m_nOpenPorts < kPortTableSize;
}
