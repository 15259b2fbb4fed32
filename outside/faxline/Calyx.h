#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// The fax communication layer: drivers for fax modems on COM ports and for board channels.
// Free functions over the layer's port and fax objects. Every call is safe from any thread.
// Negative results are error codes (FaxError), a null object means the call failed.
//
// Lifetime: a port object stays valid until CalyxReleaseDriver (a closed port turns inert:
// IsPortOpen gives 0, the other calls give FAXERR_BAD_PORT); a fax object is freed once
// ClearFaxObj was called and no event naming it is still waiting to be handled.

// ---- codes -----------------------------------------------------------------------------

enum TEBoardType : int {
    BOARD_COM = 0,
    BOARD_BROOKTROUT = 1,
    BOARD_GAMMALINK = 2,
    BOARD_DIALOGIC = 3,
    BOARD_BICOM = 4,
    BOARD_COMMETREX = 5,
    BOARD_NMS = 6,
};

// Event codes carried to the notify target; the object is named per code.
enum CalyxFaxEvent : int {
    CALYX_END_OF_FAX_SEND = 1, // fax object; exactly one per started fax
    CALYX_ANSWER = 3, // port
    CALYX_DIAL = 4, // port
    CALYX_HANGUP = 5, // port
    CALYX_TERMINATE = 8, // port
    CALYX_START_OF_FAX_SEND = 12, // port
    CALYX_NO_DIALTONE = 15, // port, after the END with status 10
    CALYX_FAX_MANAGER_WINDOW = 204, // 0 or 1; never sent on this system
};

// Termination statuses the layer itself reports (the full list of texts belongs to the
// program's status table).
enum TETerminationStatus : int {
    TS_SENT = 0,
    TS_SESSION_NOT_TERMINATED = 1,
    TS_UNSPECIFIED_ERROR = 2,
    TS_USER_ABORT = 4,
    TS_NO_CARRIER = 5,
    TS_BUSY = 6,
    TS_NO_ANSWER = 9,
    TS_NO_DIALTONE = 10,
    TS_DIS_NOT_RECEIVED = 18,
    TS_PAGE_TRANSMISSION_ERROR = 21,
    TS_NO_MODEM = 53,
    TS_INCOMPATIBLE_MODEM = 54,
    TS_HUMAN_ANSWER = 109,
};

enum FaxError : int {
    FAXERR_NONE = 0,
    FAXERR_NO_MEMORY = -20,
    FAXERR_PORT_IN_USE = -22, // also a second open of the same device
    FAXERR_FILE_CREATE = -23,
    FAXERR_BAD_ARGUMENT = -24,
    FAXERR_BAD_FAX_OBJECT = -27,
    FAXERR_PORT_DISABLED = -32,
    FAXERR_IMAGE_LOAD = -42,
    FAXERR_CONNECTION = -47,
    FAXERR_BAD_PAGE_NUMBER = -60,
    FAXERR_BAD_IMAGE_TYPE = -66,
    FAXERR_BAD_FILE_NAME = -67,
    FAXERR_BAD_PORT = -69, // unknown, closed or released port
    FAXERR_MODEM_TEST_FAILED = -70,
    FAXERR_FILE_NOT_FOUND = -84,
};

// Image types of SetFaxImagePage.
enum FaxImageType : int {
    FAXIMG_TIFF_G3_1D = 16,
    FAXIMG_TIFF_G3_2D = 19,
    FAXIMG_TIFF_G4 = 20,
    FAXIMG_JPEG_COLOUR = 22,
};

// Port capabilities of SetPortCapabilities.
enum PortCapability : int {
    CAP_ECM = 2, // 1 off, 2 on
    CAP_FINE_RESOLUTION = 3,
    CAP_MAX_SPEED = 6, // speed code 1-14
    CAP_BINARY_FILE_TRANSFER = 12,
};

// SetCommandTimeout's command: the dial time-out.
constexpr int kCommandTimeoutDial = 5;

// ---- records ---------------------------------------------------------------------------

// Send parameters, copied by CreateSendFax. The values named fixedN are the ones the program
// always passes (0 or 1); the layer accepts and ignores them.
struct TSFaxParam {
    int32_t totalPages = 0; // cover page included; 0: the call only dials
    int32_t fixed4 = 0;
    int32_t fixed8 = 0;
    int32_t fixed12 = 0;
    int32_t compression = 0; // 1 G3 1-D (also colour), 2 G3 2-D, 4 G4
    int32_t fixed20 = 0;
    int32_t fixed24 = 0;
    int32_t fixed28 = 0;
    char dialNumber[64] = {}; // the full dial string, at most 63 characters
    int32_t fixed172 = 0;
    int32_t fixed176 = 0;
    // The number as the recipient and the logs may see it (no calling-card digits); used by
    // the header code %f and the port log. Empty: the dial string is shown.
    char displayNumber[64] = {};
};

struct TSHeaderFont {
    char face[32] = {};
    int32_t size = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    int32_t rect[4] = {};
};

// Header band of a bilevel fax, copied by SetFaxHeader. The lines may hold the layer's codes
// %f number, %c page, %p pages, %d short date, %D long date, %t 12-hour time, %T 24-hour time.
struct TSHeaderContext {
    char lines[3][256] = {}; // left, centre, right
    TSHeaderFont fonts[3];
    int32_t height = 0; // pixels, 11-254
};

struct TSSessionParameters {
    char portName[25] = {}; // "COM1"
    char lineText[41] = {}; // the device: "simulated", "ttyACM0"
    char stateText[64] = {}; // "Idle", "Sending", "Disabled", "Closed"
    int32_t terminationStatus = 0;
    uint32_t durationMs = 0;
    // What the line itself reported for the call (busy, no dial tone, a fax answered = 0),
    // kept also when the fax ended by an abort (status 4).
    int32_t lineStatus = 0;
    int32_t pagesSent = 0;
};

struct TSPortStatus {
    char portName[26] = {};
    int16_t state = 0; // 0 idle, else PortState
    int32_t faxAssigned = 0; // 0: no fax on the port
};

enum PortState : int16_t {
    PORT_IDLE = 0,
    PORT_DIALING = 1,
    PORT_SENDING = 2,
    PORT_CLOSED = 3,
};

struct PortTestInfo {
    char classList[25] = {}; // comma list: "0,1,1.0,2,2.0"
    char manufacturer[256] = {};
    char model[256] = {}; // model, or the channel type of a board
};

// ---- objects ---------------------------------------------------------------------------

class PortCore;
class FaxJob;

// An open port or channel.
class TCCommPure {
public:
    virtual ~TCCommPure();
    TCCommPure(const TCCommPure&) = delete;
    TCCommPure& operator=(const TCCommPure&) = delete;

    // Closes the line whatever it is doing (a fax in progress ends with status 4).
    virtual int DisconnectPort();
    virtual int GetPortStatus(TSPortStatus* status);

    PortCore& core() const { return *m_core; }

protected:
    explicit TCCommPure(std::shared_ptr<PortCore> core);

private:
    friend class PortRegistry;
    std::shared_ptr<PortCore> m_core;
};

// One fax to send.
class TCFaxNormal {
public:
    ~TCFaxNormal();
    TCFaxNormal(const TCFaxNormal&) = delete;
    TCFaxNormal& operator=(const TCFaxNormal&) = delete;

    // The fax's own outcome once its END OF FAX SEND was reported.
    int GetSessionParam(TSSessionParameters* session) const;

    // A value of the program's own, never read by the layer (the phone-book test's mark).
    std::atomic<int32_t> userTag { 0 };

    FaxJob& job() const { return *m_job; }

private:
    friend class FaxRegistry;
    explicit TCFaxNormal(std::shared_ptr<FaxJob> job);
    std::shared_ptr<FaxJob> m_job;
};

// ---- events ----------------------------------------------------------------------------

// One event. `keepAlive` holds the object the event names; drop the event only after it was
// handled.
struct CalyxEvent {
    int code = 0;
    void* object = nullptr;
    std::shared_ptr<const void> keepAlive;
};

// Where events go. OnCalyxEvent is called on the layer's own threads; the target re-posts the
// event to the thread that handles it (the main frame: to the user-interface thread).
class CalyxNotifyTarget {
public:
    virtual ~CalyxNotifyTarget() = default;
    virtual void OnCalyxEvent(CalyxEvent event) = 0;
};

// ---- driver ----------------------------------------------------------------------------

int CalyxInitDriver(int flags); // 0: success
int CalyxSetNotifyWindow(CalyxNotifyTarget* target); // 0: success
int KillFaxMessage(CalyxNotifyTarget* target); // no more events to that target
int EnableCalyxDriverDebug(const char* logFile, int flag);
const char* CalyxGetVersion(); // at most 20 characters
void* GetFaxSystemDialogBox(); // no fax system window here: null
int EnableDebug(int level);
// Closes every port, waits for their threads; port objects die with their last waiting event.
int CalyxReleaseDriver(int flag);

// ---- boards ----------------------------------------------------------------------------

// One byte per Brooktrout channel (at most 100): 0 ends, 2 skipped, 1 or >= 3 listed.
// Null or a first byte of 0: no board.
const unsigned char* GetChannelInfo();
int B_IsChannelFree(int channel);
int TestBrooktrout(const char* name, PortTestInfo* info);
int CalyxGammaLinkChannelCount();
int CalyxIsGammaLinkChannelFree(int channel);
int G_NeedConfig();
int TestGammaLink(const char* name, PortTestInfo* info, const char* configPath);
int G_SetHeader(TCCommPure* port, int flag);
int G_GetLastStatus(TCCommPure* port);
int D_GetBoardNum();
int D_GetChannelNum(int board); // board from 1
int D_IsChannelFree(int board, int channel);
int TestDialogic(const char* name, PortTestInfo* info);
int D_HeaderMode(TCCommPure* port, int mode);
int NMS_GetBoardNum();
int NMS_GetChannelNum(int board); // board from 0
int NMS_IsChannelFree(int board, int channel);
int TestNms(const char* name, PortTestInfo* info);
int NMS_SetProtocol(const char* code);
int NMS_SetDIDDigitNumber(int digits);
int BCM_GetBoardNum();
int C_GetChannelNum();

// ---- ports -----------------------------------------------------------------------------

int GetPortID(const char* name); // nonzero: the layer has this port open
int DetectDialTone(const char* name); // on a port not open: 1 tone, 0 none, -1 no modem
int FaxModemTest(const char* name, PortTestInfo* info); // 0: passed
TCCommPure* ConnectPortExt(const char* name, const char* modelSection, const char* modelFile);
// Board channel types: 2 GammaLink, 3 Dialogic, 4 Bicom, 5 Commetrex, 6 NMS.
TCCommPure* ConnectChannel(const char* name, const char* config, int type);
int CalyxClosePort(TCCommPure* port); // 0: closed
TEBoardType ComBoard(TCCommPure* port);
int IsPortOpen(TCCommPure* port);
int GetPortStatus(TCCommPure* port, TSPortStatus* status);
int IsFaxPortEnabled(TCCommPure* port); // > 0: enabled
int EnableFaxPort(TCCommPure* port, int enable);
int CalyxEnablePortLog(TCCommPure* port, int enable);
int SetModemCommands(
    TCCommPure* port, const char* reset, const char* unused1, const char* unused2, const char* unused3);
int SetSpeaker(TCCommPure* port, int mode, int volume); // mode 0 off, 1 until connected, 2 on
int SetDialMode(TCCommPure* port, int pulse); // 1 pulse, 0 tone
int CalyxSetPortOption(TCCommPure* port, int option);
int SetStationID(TCCommPure* port, const char* id);
int SetPortCapabilities(TCCommPure* port, int capability, int value);
int SetHeader(TCCommPure* port, const char* text);
int SetHeaderType(TCCommPure* port, int type); // 1 header, 0 footer
int SetCommandTimeout(TCCommPure* port, int command, int milliseconds);

// ---- faxes -----------------------------------------------------------------------------

TCFaxNormal* CreateSendFax(char kind, const TSFaxParam* param); // 'N' bilevel, 'C' colour
int SetFaxHeader(TCFaxNormal* fax, const TSHeaderContext* header);
// Reads the page at the call. JPEG files hold one page each: pageInFile is not used for them.
int SetFaxImagePage(TCFaxNormal* fax, int page, int imageType, const char* path, int pageInFile);
int CalyxSendFax(TCCommPure* port, TCFaxNormal* fax, int flags); // returns at once
int CalyxAbortFax(TCCommPure* port); // an idle port: nothing, no error
int ClearFaxObj(TCFaxNormal* fax);
// The session of the port's last fax (until its next send starts), or of its set-up.
int CalyxGetSessionParameters(TCCommPure* port, TSSessionParameters* session);
