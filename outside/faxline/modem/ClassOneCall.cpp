#include "outside/faxline/modem/ClassOneCall.h"

#include <algorithm>
#include <thread>

#include "outside/faxline/modem/DleCodec.h"
#include "outside/faxline/modem/ModemLog.h"
#include "outside/faxline/modem/ModemStatus.h"
#include "outside/faxline/modem/SerialLine.h"

extern "C" {
#include <spandsp.h>
}

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kSlice = 20ms;
constexpr auto kCommandLimit = 5000ms; // T.31: CONNECT or OK within 5 s
constexpr auto kPerPageLimit = 600s; // the broadcast's own limit per page
constexpr int kChunk = 256;
constexpr double kLead = 0.5; // seconds of page data the modem may hold ahead of the line

ClassOneCall* Self(void* user)
{
    return static_cast<ClassOneCall*>(user);
}

void SetRx(void* user, int type, int bitRate, int shortTrain, int useHdlc)
{
    Self(user)->onSetRxType(type, bitRate, shortTrain, useHdlc);
}

void SetTx(void* user, int type, int bitRate, int shortTrain, int useHdlc)
{
    Self(user)->onSetTxType(type, bitRate, shortTrain, useHdlc);
}

void SendHdlc(void* user, const uint8_t* msg, int len)
{
    Self(user)->onSendHdlc(msg, len);
}

int PhaseD(t30_state_t*, void* user, int)
{
    Self(user)->onPhaseD();
    return T30_ERR_OK;
}

void PhaseE(t30_state_t*, void* user, int completion)
{
    Self(user)->onPhaseE(completion);
}

// The +FTM code of a modulation, or 0 when class 1 has none for it.
int ModulationCode(int type, int bitRate, bool shortTrain)
{
    switch (type) {
    case T30_MODEM_V27TER:
        return bitRate / 100;
    case T30_MODEM_V29:
        return bitRate / 100;
    case T30_MODEM_V17:
        switch (bitRate) {
        case 7200:
            return shortTrain ? 74 : 73;
        case 9600:
            return shortTrain ? 98 : 97;
        case 12000:
            return shortTrain ? 122 : 121;
        case 14400:
            return shortTrain ? 146 : 145;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

} // namespace

ClassOneCall::ClassOneCall(AtChannel& at, Setup setup)
    : m_at(at)
    , m_setup(std::move(setup))
{
}

ClassOneCall::~ClassOneCall()
{
    if (m_t30)
        t30_free(m_t30);
}

void ClassOneCall::onSetRxType(int type, int, int, int useHdlc)
{
    m_rxHdlc = type == T30_MODEM_V21 && useHdlc;
}

void ClassOneCall::onSetTxType(int type, int bitRate, int shortTrain, int)
{
    switch (type) {
    case T30_MODEM_PAUSE:
        m_ops.push_back({ Op::Pause, {}, bitRate, 0 });
        break;
    case T30_MODEM_V27TER:
    case T30_MODEM_V29:
    case T30_MODEM_V17:
        m_ops.push_back({ Op::Image, {}, ModulationCode(type, bitRate, shortTrain != 0), bitRate });
        break;
    case T30_MODEM_DONE:
        m_ops.push_back({ Op::Done, {}, 0, 0 });
        break;
    default:
        // The modem makes the calling tone itself; V.21 frames arrive through onSendHdlc.
        break;
    }
}

void ClassOneCall::onSendHdlc(const unsigned char* msg, int len)
{
    if (len <= 0 || !msg)
        m_ops.push_back({ Op::FramesEnd, {}, 0, 0 });
    else
        m_ops.push_back({ Op::Frame, std::vector<unsigned char>(msg, msg + len), 0, 0 });
}

void ClassOneCall::onPhaseD()
{
    t30_stats_t stats {};
    t30_get_transfer_statistics(m_t30, &stats);
    if (stats.pages_tx > m_pagesSent) {
        m_pagesSent = stats.pages_tx;
        if (m_setup.pageSent)
            m_setup.pageSent(m_pagesSent);
    }
}

void ClassOneCall::onPhaseE(int completion)
{
    m_completion = completion;
    m_finished = true;
}

void ClassOneCall::tick()
{
    const auto now = Clock::now();
    const auto samples = std::chrono::duration_cast<std::chrono::microseconds>(now - m_lastTick).count() * 8 / 1000;
    if (samples > 0 && m_t30) {
        m_lastTick += std::chrono::microseconds(samples * 1000 / 8);
        t30_timer_update(m_t30, static_cast<int>(samples));
    }
    if (m_stop == Stop::None) {
        if (m_setup.aborted && m_setup.aborted())
            m_stop = Stop::Aborted;
        else if (now > m_deadline)
            m_stop = Stop::Overdue;
    }
}

bool ClassOneCall::waitSliced(std::chrono::milliseconds time)
{
    const auto end = Clock::now() + time;
    while (Clock::now() < end && m_stop == Stop::None) {
        std::this_thread::sleep_for(kSlice);
        tick();
    }
    return m_stop == Stop::None;
}

AtChannel::Reply ClassOneCall::waitResult(std::chrono::milliseconds limit, bool leaveWhenQueued)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        AtChannel::Reply reply = m_at.waitResult(kSlice);
        tick();
        if (reply.result != AtChannel::Result::TimedOut)
            return reply;
        if (Clock::now() >= end || m_stop != Stop::None || (leaveWhenQueued && !m_ops.empty()))
            return reply;
    }
}

int ClassOneCall::dial()
{
    const std::string cmd = std::string("ATD") + (m_setup.pulseDial ? "P" : "T") + m_setup.dialString;
    if (!m_at.send(cmd))
        return 53;
    const auto reply = waitResult(m_setup.dialTimeout);
    if (m_stop == Stop::Aborted) {
        m_at.send(""); // any character ends the dial
        m_at.waitResult(2000ms);
        return 4;
    }
    return modemstatus::FromDialResult(reply.result);
}

ClassOneCall::Outcome ClassOneCall::run()
{
    Outcome outcome;
    m_lastTick = Clock::now();
    m_deadline = m_lastTick + m_setup.dialTimeout + 120s + kPerPageLimit * std::max(1, m_setup.totalPages);

    if (m_at.command("AT+FCLASS=1", kCommandLimit).result != AtChannel::Result::Ok) {
        outcome.status = outcome.dialStatus = m_at.line().failed() ? 53 : 54;
        return outcome;
    }
    outcome.dialStatus = dial();
    if (outcome.dialStatus != 0) {
        outcome.status = outcome.dialStatus;
        if (outcome.dialStatus != 53)
            hangUp();
        return outcome;
    }
    if (m_setup.faxAnswered)
        m_setup.faxAnswered();
    if (m_setup.totalPages == 0) {
        // A call that only dials (the phone-book test) ends once a fax machine answered.
        outcome.status = 0;
        hangUp();
        return outcome;
    }

    m_t30 = t30_init(nullptr, 1, SetRx, this, SetTx, this, SendHdlc, this);
    t30_set_tx_ident(m_t30, m_setup.stationId.c_str());
    t30_set_tx_file(m_t30, m_setup.tiffPath.c_str(), -1, -1);
    t30_set_ecm_capability(m_t30, 0);
    t30_set_supported_modems(m_t30, m_setup.supportedModems);
    t30_set_supported_compressions(m_t30, T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION);
    t30_set_phase_d_handler(m_t30, PhaseD, this);
    t30_set_phase_e_handler(m_t30, PhaseE, this);
    // The modem's CONNECT after the dial means the far end's first frame is on its way.
    m_receiving = true;
    m_lastTick = Clock::now();

    while (m_stop == Stop::None && !(m_finished && m_ops.empty())) {
        if (!m_ops.empty()) {
            const Op op = m_ops.front();
            m_ops.pop_front();
            execute(op);
        } else if (m_rxHdlc || m_receiving) {
            receiveFrame();
        } else {
            waitSliced(kSlice);
        }
        if (m_at.line().failed() && m_stop == Stop::None)
            m_stop = Stop::LineLost;
    }

    switch (m_stop) {
    case Stop::None:
        outcome.status = modemstatus::FromT30Completion(m_completion, m_pagesSent, m_setup.totalPages);
        break;
    case Stop::LineLost:
        outcome.status = m_at.line().failed() ? 53 : 5;
        break;
    case Stop::Aborted:
        outcome.status = 4;
        break;
    case Stop::Overdue:
        outcome.status = 2;
        break;
    }
    if (m_stop != Stop::None)
        t30_terminate(m_t30);
    const char* ident = t30_get_rx_ident(m_t30);
    outcome.remoteIdent = ident ? ident : "";
    outcome.pagesSent = m_pagesSent;
    if (!m_at.line().failed())
        hangUp();
    return outcome;
}

void ClassOneCall::execute(const Op& op)
{
    switch (op.kind) {
    case Op::Frame:
        sendFrame(op.bytes);
        break;
    case Op::FramesEnd:
        m_carrierUp = false;
        t30_front_end_status(m_t30, T30_FRONT_END_SEND_STEP_COMPLETE);
        break;
    case Op::Image:
        sendImage(op.value, op.bitRate);
        break;
    case Op::Pause:
        sendPause(op.value);
        break;
    case Op::Done:
        m_finished = true;
        break;
    }
}

void ClassOneCall::sendFrame(const std::vector<unsigned char>& frame)
{
    if (!m_carrierUp) {
        // The same silence after page data, before the post-page message.
        if (m_afterImage && m_at.command("AT+FTS=7", kCommandLimit).result != AtChannel::Result::Ok)
            return lineLost();
        m_afterImage = false;
        m_at.send("AT+FTH=3");
        const auto reply = waitResult(kCommandLimit);
        if (reply.result != AtChannel::Result::Connect)
            return lineLost();
        m_carrierUp = true;
    }
    qCDebug(lcModem)
        << "send frame"
        << QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size())).toHex(' ');
    m_lastFrameWasDcs = frame.size() >= 3 && (frame[2] & 0xFE) == T30_DCS;
    std::string wire;
    dle::Stuff(frame.data(), frame.size(), wire);
    wire += "\x10\x03";
    if (!m_at.line().write(wire, kCommandLimit))
        return lineLost();
    // CONNECT: the modem keeps the flags going for the next frame; OK: the final frame went.
    const auto reply = waitResult(kCommandLimit);
    if (reply.result == AtChannel::Result::Ok)
        m_carrierUp = false;
    else if (reply.result != AtChannel::Result::Connect)
        return lineLost();
    t30_front_end_status(m_t30, T30_FRONT_END_SEND_STEP_COMPLETE);
}

void ClassOneCall::sendImage(int modulation, int bitRate)
{
    if (modulation == 0)
        return lineLost();
    // T.30 wants 75 ms of silence between the V.21 frames and the fast modem; a pause on
    // the host cannot be timed that well, so the modem makes it.
    if (m_at.command("AT+FTS=7", kCommandLimit).result != AtChannel::Result::Ok)
        return lineLost();
    m_at.send("AT+FTM=" + std::to_string(modulation));
    if (waitResult(kCommandLimit).result != AtChannel::Result::Connect)
        return lineLost();
    // After DCS comes the training check: 1.5 s of zeros at the chosen speed. The engine
    // leaves its length to the front end.
    const bool training = m_lastFrameWasDcs;
    m_lastFrameWasDcs = false;
    long trainingBytes = static_cast<long>(bitRate) * 3 / 2 / 8;
    const auto connected = Clock::now();
    const double bytesPerSecond = bitRate / 8.0;
    auto paced = [&](Clock::time_point now) {
        const double seconds = std::chrono::duration<double>(now - connected).count() + kLead;
        return static_cast<long>(seconds * bytesPerSecond);
    };
    long sent = 0;
    uint8_t chunk[kChunk];
    for (;;) {
        int n;
        if (training) {
            n = static_cast<int>(std::min<long>(kChunk, trainingBytes));
            std::fill_n(chunk, n, uint8_t { 0 });
            trainingBytes -= n;
        } else {
            n = nextImageChunk(chunk, kChunk);
        }
        std::string wire;
        dle::Stuff(chunk, static_cast<size_t>(std::max(0, n)), wire);
        if (n < kChunk)
            wire += "\x10\x03";
        // Kept near the line's own pace: some modems drop what arrives while they train.
        sent += n;
        while (m_stop == Stop::None && sent > paced(Clock::now()))
            waitSliced(kSlice);
        // The modem holds us back (flow control) while its buffer is full: allow a while.
        if (!m_at.line().write(wire, 30s))
            return lineLost();
        tick();
        if (m_stop != Stop::None)
            return;
        if (n < kChunk)
            break;
    }
    m_afterImage = true;
    // OK once the modem has sent the last bit; the buffer drains at the line's own speed.
    if (waitResult(60s).result != AtChannel::Result::Ok)
        return lineLost();
    t30_front_end_status(m_t30, T30_FRONT_END_SEND_STEP_COMPLETE);
}

// The engine's bits (training zeros, then page data) packed as the modem sends them: the
// first bit in the low bit of each byte. Fewer than max bytes means the data has ended.
int ClassOneCall::nextImageChunk(uint8_t* buffer, int max)
{
    int n = 0;
    while (n < max) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int value = t30_non_ecm_get_bit(m_t30);
            if (value < 0) {
                if (bit > 0)
                    buffer[n++] = byte;
                return n;
            }
            byte |= static_cast<uint8_t>((value & 1) << bit);
        }
        buffer[n++] = byte;
    }
    return n;
}

void ClassOneCall::sendPause(int ms)
{
    m_carrierUp = false;
    const int tens = std::max(1, (ms + 9) / 10);
    m_at.send("AT+FTS=" + std::to_string(tens));
    if (waitResult(kCommandLimit + std::chrono::milliseconds(ms)).result != AtChannel::Result::Ok)
        return lineLost();
    t30_front_end_status(m_t30, T30_FRONT_END_SEND_STEP_COMPLETE);
}

void ClassOneCall::receiveFrame()
{
    if (!m_receiving) {
        m_at.send("AT+FRH=3");
        const auto reply = waitResult(kCommandLimit, true);
        if (reply.result == AtChannel::Result::TimedOut && !m_ops.empty()) {
            // The engine wants to speak: end the listening (any character) and let it.
            m_at.send("");
            waitResult(1000ms);
            return;
        }
        if (reply.result == AtChannel::Result::Failed)
            return lineLost();
        if (reply.result != AtChannel::Result::Connect) {
            // No carrier yet, or the wrong one: listen again a moment later.
            waitSliced(100ms);
            return;
        }
    }
    m_receiving = false;
    // The engine hears about the carrier through its frame entry, as from SpanDSP's own
    // HDLC receiver; it answers a final frame once the carrier has gone.
    t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_CARRIER_UP, 1);
    dle::Unstuffer frame;
    const auto end = Clock::now() + 10s;
    while (!frame.ended()) {
        const int byte = m_at.readByte(kSlice);
        tick();
        if (byte == -2)
            return lineLost();
        // The line end of the CONNECT may still precede the frame's first byte.
        if (byte >= 0 && !(frame.data().empty() && (byte == '\r' || byte == '\n')))
            frame.put(static_cast<uint8_t>(byte));
        else if (Clock::now() > end || m_stop != Stop::None)
            return lineLost();
    }
    const auto result = waitResult(kCommandLimit).result;
    const auto& data = frame.data();
    qCDebug(lcModem) << "frame"
                     << QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())).toHex(' ')
                     << static_cast<int>(result);
    // The modem hands over the frame with its two check bytes; OK means they were right.
    if (data.size() < 3 || (result != AtChannel::Result::Ok && result != AtChannel::Result::Error)) {
        t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_CARRIER_DOWN, 1);
        return;
    }
    t30_hdlc_accept(m_t30, data.data(), static_cast<int>(data.size() - 2), result == AtChannel::Result::Ok);
    if (data[1] & 0x10)
        t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_CARRIER_DOWN, 1);
}

void ClassOneCall::lineLost()
{
    if (m_stop == Stop::None)
        m_stop = Stop::LineLost;
}

void ClassOneCall::hangUp()
{
    if (m_at.command("ATH0", kCommandLimit).result != AtChannel::Result::Ok) {
        // A modem still in data mode or deaf to commands goes on hook when DTR drops.
        m_at.line().pulseDtr();
        m_at.command("ATH0", kCommandLimit);
    }
}
