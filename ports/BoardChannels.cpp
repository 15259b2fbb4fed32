/*
 * Lists, tests and opens the channels of four fax board kinds; what differs between them sits in
 * one table and in switches over the kind. ListBoardChannels makes the rows, and OpenBoardChannels
 * takes them back with a selection of matching indexes, connects each chosen channel and enters it
 * in the application's port table under m_PortTableLock. The settings that LoadBoardSettings reads
 * feed the connect and header calls, and SaveBoardSettings keeps them for the next time.
 */
#include "ports/BoardChannels.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <strings.h>

#include "outside/faxline/Calyx.h"
#include "ports/PortIdCode.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"

namespace {

// The values are positional and must follow the field order of BoardMember; the five flags at the
// end are configFile, headerString, testButton, nmsControls and failureBox.
const BoardMember kMembers[] = {
    { BoardKind::Brooktrout, "CDlgBrooktroutChannels", "Open Brooktrout Channels", { 70, 145, 58, 74 },
        kPortCodeBrooktrout, "Setup_and_Open_a_Brooktrout_Channel.htm ", "&Create Header / Footer", true, true, false,
        false, false },
    { BoardKind::Dialogic, "CDlgDialogicChannels", "Open Dialogic Channels", { 70, 110, 58, 74 }, kPortCodeDialogic,
        "Setup_and_Open_a_Dialogic_Channel.htm", "&Create Header", false, false, false, false, true },
    { BoardKind::GammaLink, "CDlgGammaLinkChannels", "Open GammaLink Channels", { 100, 145, 145, 74 },
        kPortCodeGammaLink, "Setup_and_Open_a_GammaLink_Channel.htm", "&Create Header", true, false, true, false,
        true },
    { BoardKind::Nms, "CDlgNmsChannels", "Open NMS Channels", { 100, 145, 145, 74 }, kPortCodeNms,
        "Setup_and_Open_a_Natural_Micro_Systems_Channel.htm", nullptr, false, false, false, true, true },
};

// A format with one %d ignores b. Text beyond 63 characters would be cut, which the short channel
// names here never reach.
std::string Printed(const char* format, int a, int b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string TypeText(int testResult, const PortTestInfo& info)
{
    return testResult == 0 ? std::string(info.model) : std::string("TEST FAILED");
}

// The GammaLink configuration file is passed only when the board asks for one.
std::string GammaLinkConfig(const BoardSettings& settings)
{
    return G_NeedConfig() ? settings.configPath : std::string();
}

TCCommPure* OpenChannel(BoardKind kind, const std::string& name, const BoardSettings& settings)
{
    switch (kind) {
    case BoardKind::Brooktrout:
        return ConnectPortExt(name.c_str(), nullptr, settings.configPath.c_str());
    case BoardKind::Dialogic:
        return ConnectChannel(name.c_str(), nullptr, BOARD_DIALOGIC);
    case BoardKind::GammaLink:
        return ConnectChannel(name.c_str(), GammaLinkConfig(settings).c_str(), BOARD_GAMMALINK);
    case BoardKind::Nms:
        // These two calls name no channel, so they are made before the connect and repeated for
        // each channel opened.
        NMS_SetProtocol(NmsProtocolCode(settings.nmsProtocol));
        NMS_SetDIDDigitNumber(NmsDidDigits(settings.nmsDigits));
        return ConnectChannel(name.c_str(), nullptr, BOARD_NMS);
    }
    return nullptr;
}

void ApplyHeader(BoardKind kind, TCCommPure* port, const BoardSettings& settings)
{
    switch (kind) {
    case BoardKind::Brooktrout:
        // With the header off nothing is sent here, unlike GammaLink, which is told 0 or 1 either
        // way.
        if (settings.header) {
            SetHeader(port, settings.headerString.substr(0, 250).c_str());
            SetHeaderType(port, settings.headerOnTop ? 1 : 0);
        }
        break;
    case BoardKind::Dialogic:
        if (settings.header)
            D_HeaderMode(port, 0);
        break;
    case BoardKind::GammaLink:
        G_SetHeader(port, settings.header ? 1 : 0);
        break;
    case BoardKind::Nms:
        break;
    }
}

} // namespace

// The position is what BoardSettings::nmsProtocol holds, so a new order changes what an index
// means; the settings file gets the code, which does not depend on it.
const std::array<NmsProtocol, 10> kNmsProtocols = { {
    { "Analog Loop Start (LPS0)", "LPS0" },
    { "Digital/Analog Wink Start (inbound only) (DID0)", "DID0" },
    { "Digital/Analog Wink Start (outbound only) (OGT0)", "OGT0" },
    { "Digital/Analog Wink Start (WNK0)", "WNK0" },
    { "Analog Wink Start (WNK1)", "WNK1" },
    { "Digital Loop Start OPS-FX (LPS8)", "LPS8" },
    { "Feature Group D (inbound only) (FDI0)", "FDI0" },
    { "Digital Loop Start OPS-SA (LPS9)", "LPS9" },
    { "Digital Ground Start OPS-FX (GST8)", "GST8" },
    { "Digital Ground Start OPS-SA (GST9)", "GST9" },
} };

const BoardMember& MemberOf(BoardKind kind)
{
    for (const BoardMember& member : kMembers)
        if (member.kind == kind)
            return member;
    return kMembers[0];
}

const char* NmsProtocolCode(int index)
{
    return index >= 0 && index < static_cast<int>(kNmsProtocols.size()) ? kNmsProtocols[index].code : "LPS0";
}

int NmsDidDigits(int digits)
{
    return digits >= 1 && digits <= 25 ? digits : 3;
}

std::string ChannelTypeText(BoardKind kind, const std::string& name, const std::string& configPath)
{
    PortTestInfo info {};
    switch (kind) {
    case BoardKind::Brooktrout:
        return TypeText(TestBrooktrout(name.c_str(), &info), info);
    case BoardKind::Dialogic:
        return TypeText(TestDialogic(name.c_str(), &info), info);
    case BoardKind::GammaLink:
        return TypeText(TestGammaLink(name.c_str(), &info, configPath.c_str()), info);
    case BoardKind::Nms:
        return TypeText(TestNms(name.c_str(), &info), info);
    }
    return {};
}

// Each row is tested while the list is built, so a call costs one board test per channel listed.
std::vector<BoardChannelRow> ListBoardChannels(BoardKind kind, const std::string& configPath)
{
    std::vector<BoardChannelRow> rows;
    auto add = [&](const std::string& name, int free) {
        // Taken before push_back, so the first row gets 0 and the value equals the row's index.
        const int item = static_cast<int>(rows.size());
        rows.push_back({ name, ChannelTypeText(kind, name, configPath), free != 0, item });
    };
    switch (kind) {
    case BoardKind::Brooktrout:
        // The table ends at the first 0 or after 100 entries, and entries of 2 are left out: 1, 2,
        // 1, 0 lists Channel0 and Channel2. A null table gives no rows.
        for (int i = 0; theApp.m_pBrooktroutInfo && i < 100 && theApp.m_pBrooktroutInfo[i] != 0; ++i)
            if (theApp.m_pBrooktroutInfo[i] != 2)
                add(Printed("Channel%d", i), B_IsChannelFree(i));
        break;
    case BoardKind::Dialogic:
        // Dialogic boards and channels are numbered from 1, those of the other kinds from 0.
        for (int b = 1; b <= theApp.m_nDialogicBoards; ++b)
            for (int c = 1; c <= D_GetChannelNum(b); ++c)
                add(Printed("dxxxB%dC%d", b, c), D_IsChannelFree(b, c));
        break;
    case BoardKind::GammaLink:
        for (int i = 0; i < theApp.m_nGammaLinkChannels; ++i)
            add(Printed("Channel%d", i), CalyxIsGammaLinkChannelFree(i));
        break;
    case BoardKind::Nms:
        for (int b = 0; b < theApp.m_nNmsBoards; ++b)
            for (int c = 0; c < NMS_GetChannelNum(b); ++c)
                add(Printed("NMS_B%dCH%d", b, c), NMS_IsChannelFree(b, c));
        break;
    }
    return rows;
}

std::string BoardAutoPortName(BoardKind kind, const std::string& name)
{
    // Brooktrout and GammaLink rows are both called "Channel" and a number; the "B" keeps them
    // apart in the list.
    return kind == BoardKind::Brooktrout ? "B" + name : name;
}

BoardSettings LoadBoardSettings(BoardKind kind)
{
    BoardSettings settings;
    // The header switch is one [Fax] key shared by the board kinds. For NMS the other members keep
    // their defaults, protocol 0 and 3 digits.
    settings.header = ReadIniInt("Fax", "Header", 1) != 0;
    if (kind == BoardKind::Brooktrout) {
        settings.configPath = ReadIniString("Brooktrout", "Config file", "btcall.cfg");
        settings.headerString = ReadIniString("Brooktrout", "Header", "");
        settings.headerOnTop = ReadIniInt("Brooktrout", "Header Type", 1) != 0;
    } else if (kind == BoardKind::GammaLink) {
        settings.configPath = G_NeedConfig() ? ReadIniString("GammaLink", "Config file", "") : "";
    }
    return settings;
}

void SaveBoardSettings(BoardKind kind, const BoardSettings& settings)
{
    if (kind == BoardKind::Nms)
        return; // its protocol goes with each channel opened
    WriteIniInt("Fax", "Header", settings.header ? 1 : 0);
    if (kind == BoardKind::Brooktrout) {
        WriteIniString("Brooktrout", "Config file", settings.configPath);
        // The text and its place are left alone while the header is off, so they are there when it
        // is switched on again.
        if (settings.header) {
            WriteIniString("Brooktrout", "Header", settings.headerString);
            WriteIniInt("Brooktrout", "Header Type", settings.headerOnTop ? 1 : 0);
        }
    } else if (kind == BoardKind::GammaLink && G_NeedConfig()) {
        WriteIniString("GammaLink", "Config file", settings.configPath);
    }
}

std::string CheckBrooktroutConfig(const std::string& path)
{
    if (path.empty())
        return "You have to specify the configuration file.";
    // The length is tested first, so the pointer to the last three characters cannot fall before
    // the text. Case is ignored: "BTCALL.CFG" passes.
    if (path.size() < 3 || ::strcasecmp(path.c_str() + path.size() - 3, "cfg") != 0)
        return "You have to specify a valid configuration file.";
    std::error_code error;
    // With the error code given, a lookup that fails counts as a missing file instead of throwing.
    if (!std::filesystem::exists(path, error))
        return "The configutation file does not exist.";
    WriteIniString("Brooktrout", "Config file", path);
    return {};
}

int OpenBoardChannels(BoardKind kind, const std::vector<BoardChannelRow>& rows, const std::vector<bool>& selected,
    const BoardSettings& settings, const std::function<void()>& failureBox)
{
    const BoardMember& member = MemberOf(kind);
    int opened = 0;
    for (size_t i = 0; i < rows.size() && theApp.m_nOpenPorts < kPortTableSize; ++i) {
        if (i >= selected.size() || !selected[i])
            continue; // a selected row is tried whatever its status
        const BoardChannelRow& row = rows[i];
        int slot = -1;
        TCCommPure* port = nullptr;
        {
            // The lock is held from the slot search through the connect to the entry, so no other
            // thread that takes it can fill the slot in between.
            std::lock_guard lock(theApp.m_PortTableLock);
            for (int s = 0; s < kPortTableSize && slot < 0; ++s)
                if (!theApp.m_pPorts[s])
                    slot = s;
            if (slot < 0)
                continue;
            port = OpenChannel(kind, row.name, settings);
            if (port) {
                theApp.m_pPorts[slot] = port;
                // Dialogic's row 4 gets 298 + 4 = 302, which PortIdName prints as "dxxx4".
                theApp.m_nPortCodes[slot] = member.codeBase + row.itemValue;
                theApp.m_bAutoOpened[slot] = false;
                ++theApp.m_nOpenPorts;
            }
        }
        if (!port) {
            // There is no slot to name the port, so the row's name goes into the text.
            theApp.ReportPortStatus(-1, row.name + ": Unable to open channel.");
            if (member.failureBox && failureBox)
                failureBox();
            continue;
        }
        theApp.ReportPortStatus(slot, "Channel opened.");
        ApplyHeader(kind, port, settings);
        theApp.ApplyPortCapabilities(slot, 1);
        // Kept under a section named after the channel, where the automatic opening reads it
        // before it connects.
        if (kind == BoardKind::Nms)
            WriteIniString(row.name.c_str(), "Protocol", NmsProtocolCode(settings.nmsProtocol));
        ++opened;
    }
    return opened;
}
