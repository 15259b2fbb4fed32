#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>

#include "outside/faxline/Calyx.h"

// The kinds of line a port name can lead to. The layer's port core owns the thread, the
// events and the session record; a back end only talks to its line.

// Where a port name leads, from the settings (see LineSettings.h).
struct PortTarget {
    std::string name; // "COM1"
    std::string device; // "/dev/ttyACM0"; empty for the simulated line
};

// One page of a fax, taken at SetFaxImagePage.
struct SendPage {
    QImage bilevel; // bilevel faxes: Format_Mono, 0 = white, resolution in dots per metre
    QByteArray jpeg; // colour faxes: the page file's bytes
};

// What is sent, taken at the calls that built the fax. The faxes of a broadcast share their
// pages and, where it is the same, their header.
struct SendDocument {
    TSFaxParam param;
    bool colour = false;
    std::shared_ptr<const TSHeaderContext> header; // null: no header band
    std::vector<SendPage> pages; // by page number; param.totalPages of them when complete

    // The number a recipient or a log may see.
    std::string displayNumber() const;
};

// What the program set on the port since it opened.
struct LineOptions {
    std::string modelSection;
    std::string modelFile;
    std::string resetString;
    int speakerMode = 0;
    int speakerVolume = 0;
    bool pulseDial = false;
    std::string stationId;
    int maxSpeedCode = 14; // 1-14: 2400 ... 33600 bit/s
    bool ecm = true;
    int dialTimeoutMs = 90000;
    bool portLog = false;
};

// Handed to a line for one call. Calls come from the port's own thread.
class CallControl {
public:
    virtual ~CallControl() = default;
    virtual void Dialing() = 0; // the number is being dialled (DIAL)
    virtual void FaxSessionStarted() = 0; // a fax machine answered (START OF FAX SEND)
    virtual void PageSent(int page) = 0;
    virtual bool AbortRequested() const = 0;
    // Waits, returning early with false when an abort was asked for.
    virtual bool WaitUnlessAborted(std::chrono::milliseconds time) = 0;
};

struct CallResult {
    int terminationStatus = TS_UNSPECIFIED_ERROR;
    int lineStatus = TS_UNSPECIFIED_ERROR; // what the line reported, before any abort
    int pagesSent = 0;
};

// An open line.
class FaxLine {
public:
    virtual ~FaxLine() = default;
    // Once, on the port's thread, right after the open: TS_SENT when the line is usable, else
    // TS_NO_MODEM or TS_INCOMPATIBLE_MODEM (the port then reports TERMINATE).
    virtual int SetUp(const LineOptions& options) = 0;
    // One call: dial, send every page, hang up. A document of no pages only dials: the line
    // reports FaxSessionStarted when a fax answered and returns; the port core does the rest.
    virtual CallResult Send(const SendDocument& document, const LineOptions& options, CallControl& control) = 0;
    // "simulated", "ttyACM0": the second text of the port's session record.
    virtual std::string DeviceText() const = 0;
};

// One kind of COM line (simulated, serial device).
class PortBackend {
public:
    virtual ~PortBackend() = default;
    // On a port that is not open: 1 dial tone, 0 none, -1 no modem.
    virtual int DetectDialTone(const PortTarget& target) = 0;
    virtual int FaxModemTest(const PortTarget& target, PortTestInfo* info) = 0;
    // Null with *error set (a FaxError) when the line cannot be opened.
    virtual std::unique_ptr<FaxLine> Open(const PortTarget& target, int* error) = 0;
};

// The board channels. This system has no board drivers: the default back end reports none;
// tests of the board dialogs install a fake.
class BoardBackend {
public:
    virtual ~BoardBackend() = default;
    virtual const unsigned char* ChannelInfo() = 0;
    virtual int BrooktroutChannelFree(int channel) = 0;
    virtual int TestBrooktrout(const char* name, PortTestInfo* info) = 0;
    virtual int GammaLinkChannelCount() = 0;
    virtual int GammaLinkChannelFree(int channel) = 0;
    virtual int GammaLinkNeedsConfig() = 0;
    virtual int TestGammaLink(const char* name, PortTestInfo* info, const char* configPath) = 0;
    virtual int DialogicBoards() = 0;
    virtual int DialogicChannels(int board) = 0;
    virtual int DialogicChannelFree(int board, int channel) = 0;
    virtual int TestDialogic(const char* name, PortTestInfo* info) = 0;
    virtual int NmsBoards() = 0;
    virtual int NmsChannels(int board) = 0;
    virtual int NmsChannelFree(int board, int channel) = 0;
    virtual int TestNms(const char* name, PortTestInfo* info) = 0;
    virtual void SetNmsProtocol(const std::string& code) = 0;
    virtual void SetNmsDidDigits(int digits) = 0;
    virtual int BicomBoards() = 0;
    virtual int CommetrexChannels() = 0;
    // A Brooktrout channel opened by name ("Channel3") or another channel by type.
    virtual std::unique_ptr<FaxLine> OpenBrooktrout(const char* name, const char* config) = 0;
    virtual std::unique_ptr<FaxLine> OpenChannel(const char* name, const char* config, int type) = 0;
};

// The back end for COM ports mapped to a serial device. Until one is installed, a mapped
// device is probed for presence but opens nothing.
void InstallDeviceBackend(std::unique_ptr<PortBackend> backend);
// Replaces the board back end (null restores the no-board one).
void InstallBoardBackend(std::unique_ptr<BoardBackend> backend);
