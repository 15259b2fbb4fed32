#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

// The board channel set-up shared by the Brooktrout, Dialogic, GammaLink and NMS dialogs:
// one table says what each member does differently; the functions below run the shared
// steps over the fax layer's board calls.
enum class BoardKind { Brooktrout, Dialogic, GammaLink, Nms };

struct BoardMember {
    BoardKind kind;
    const char* className; // the dialog's name in the program: "CDlgBrooktroutChannels" ...
    const char* caption; // set at opening
    std::array<int, 4> columnWidths; // Name, Type, Status, Open Mode
    int codeBase; // PortIdCode of the first row
    const char* helpTopic;
    const char* headerBoxText; // null: no header box
    bool configFile; // "Configuration &File:"
    bool headerString; // Brooktrout's header string and its Header/Footer radios
    bool testButton; // GammaLink's "&Test"
    bool nmsControls; // protocol and DNIS/DID digits
    bool failureBox; // "Unable to connect channel!" besides the log line
};
const BoardMember& MemberOf(BoardKind kind);

struct BoardChannelRow {
    std::string name; // "Channel3", "dxxxB1C2", "NMS_B0CH1"
    std::string type; // the channel type of its test, or "TEST FAILED"
    bool free = false;
    int itemValue = 0; // position among the rows, from 0
};

// The rows in the member's order; GammaLink's test takes the configuration path.
std::vector<BoardChannelRow> ListBoardChannels(BoardKind kind, const std::string& configPath);
// Runs the member's test again for a row (GammaLink's "&Test").
std::string ChannelTypeText(BoardKind kind, const std::string& name, const std::string& configPath);
// The name the automatic-port list keeps: "B" + the name for Brooktrout, else the name.
std::string BoardAutoPortName(BoardKind kind, const std::string& name);

// What the member's extra controls hold.
struct BoardSettings {
    bool header = true;
    std::string configPath;
    std::string headerString; // Brooktrout: at most 200 characters typed
    bool headerOnTop = true; // Brooktrout: "H&eader" (1) or "Foote&r" (0)
    int nmsProtocol = 0; // index into kNmsProtocols, -1 for none chosen
    int nmsDigits = 3;
};
BoardSettings LoadBoardSettings(BoardKind kind);
// Written at OK once the channels were opened (Brooktrout's file name also before, see below).
void SaveBoardSettings(BoardKind kind, const BoardSettings& settings);

// Brooktrout's checks of the configuration file; the message of the first that fails, or
// empty. A path that passes is written to [Brooktrout] "Config file" at once.
std::string CheckBrooktroutConfig(const std::string& path);

struct NmsProtocol {
    const char* text;
    const char* code;
};
extern const std::array<NmsProtocol, 10> kNmsProtocols;
// The code passed on for a combo index ("LPS0" for none) and the digits (outside 1-25: 3).
const char* NmsProtocolCode(int index);
int NmsDidDigits(int digits);

// Opens the selected rows in order into the first free slots, while fewer than 618 ports
// are open: each success gets base + item value as its code, "Channel opened.", the header
// call and the capabilities (with refresh); each failure "<name>: Unable to open channel."
// and, for the members that show one, failureBox(). Returns the number opened.
int OpenBoardChannels(BoardKind kind, const std::vector<BoardChannelRow>& rows, const std::vector<bool>& selected,
    const BoardSettings& settings, const std::function<void()>& failureBox);
