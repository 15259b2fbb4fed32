#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "outside/faxline/modem/AtChannel.h"

struct t30_state_s;
struct hdlc_tx_state_s;

// One outgoing fax call on a class 1 modem: the dial, then T.30 run on the host by SpanDSP's
// engine, with this class as its modem front end (AT+FTH/FRH for the V.21 frames, AT+FTM
// for training and page data, AT+FTS for silences).
class ClassOneCall {
public:
    struct Setup {
        std::string dialString; // digits and modem dial characters only
        bool pulseDial = false;
        std::chrono::milliseconds dialTimeout { 90000 };
        std::string tiffPath; // the pages, a bilevel TIFF
        int totalPages = 0;
        std::string stationId;
        int supportedModems = 0; // T30_SUPPORT_V27TER | ...
        bool ecm = false; // offer error correction
        std::function<bool()> aborted;
        std::function<void()> faxAnswered;
        std::function<void(int page)> pageSent;
    };

    struct Outcome {
        int status = 2; // termination status
        int dialStatus = 2; // what the dial gave (0: a fax answered)
        int pagesSent = 0;
        std::string remoteIdent;
    };

    ClassOneCall(AtChannel& at, Setup setup);
    ~ClassOneCall();
    ClassOneCall(const ClassOneCall&) = delete;
    ClassOneCall& operator=(const ClassOneCall&) = delete;

    Outcome run();

    // SpanDSP's callbacks.
    void onSetRxType(int type, int bitRate, int shortTrain, int useHdlc);
    void onSetTxType(int type, int bitRate, int shortTrain, int useHdlc);
    void onSendHdlc(const unsigned char* msg, int len);
    void onPhaseD();
    void onPhaseE(int completion);
    void onEcmUnderflow() { m_ecmUnderflow = true; }

private:
    struct Op {
        enum Kind { Frame, FramesEnd, Image, Pause, Done } kind;
        std::vector<unsigned char> bytes;
        int value = 0; // modulation code or pause in ms
        int bitRate = 0;
        bool useHdlc = false; // fast-modem frames (error correction mode)
    };

    enum class Stop { None, LineLost, Aborted, Overdue };

    void tick();
    bool waitSliced(std::chrono::milliseconds time);
    // Waits for the final result in slices, running the T.30 timers; stops early (TimedOut)
    // when leaveWhenQueued is set and the engine has queued something to send.
    AtChannel::Reply waitResult(std::chrono::milliseconds limit, bool leaveWhenQueued = false);
    void execute(const Op& op);
    void sendFrame(const std::vector<unsigned char>& frame);
    bool startFastCarrier(int modulation, int bitRate);
    bool writeFast(const unsigned char* data, size_t len, bool last);
    bool endFastCarrier();
    void sendImage(int modulation, int bitRate);
    void startEcmBlock(int modulation, int bitRate);
    void drainEcmBits(bool toEnd);
    void sendEcmFrame(const std::vector<unsigned char>& frame);
    void endEcmBlock();
    void sendPause(int ms);
    int nextImageChunk(unsigned char* buffer, int max);
    void receiveFrame();
    void lineLost();
    void hangUp();
    int dial();

    AtChannel& m_at;
    Setup m_setup;
    t30_state_s* m_t30 = nullptr;
    std::deque<Op> m_ops;
    bool m_rxHdlc = false;
    bool m_carrierUp = false; // our V.21 carrier is on between frames
    bool m_afterImage = false; // the last thing sent was fast-modem data
    bool m_lastFrameWasDcs = false;
    hdlc_tx_state_s* m_ecm = nullptr;
    bool m_ecmCarrier = false;
    bool m_inFastData = false; // between CONNECT to AT+FTM and the closing DLE ETX
    bool m_ecmUnderflow = false;
    unsigned char m_ecmBits = 0;
    int m_ecmBitCount = 0;
    std::chrono::steady_clock::time_point m_carrierStart;
    double m_carrierBytesPerSecond = 0;
    long m_carrierSent = 0;
    bool m_receiving = false; // the modem already delivers a frame (after the dial)
    bool m_finished = false;
    Stop m_stop = Stop::None;
    int m_completion = -1;
    int m_pagesSent = 0;
    std::chrono::steady_clock::time_point m_lastTick;
    std::chrono::steady_clock::time_point m_deadline;
};
