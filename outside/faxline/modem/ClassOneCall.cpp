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

void EcmUnderflow(void* user)
{
    Self(user)->onEcmUnderflow();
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
    if (m_ecm)
        hdlc_tx_free(m_ecm);
    if (m_t30)
        t30_free(m_t30);
}

void ClassOneCall::onSetRxType(int type, int, int, int useHdlc)
{
    m_rxHdlc = type == T30_MODEM_V21 && useHdlc;
}

void ClassOneCall::onSetTxType(int type, int bitRate, int shortTrain, int useHdlc)
{
    switch (type) {
    case T30_MODEM_PAUSE:
        m_ops.push_back({ Op::Pause, {}, bitRate, 0 });
        break;
    case T30_MODEM_V27TER:
    case T30_MODEM_V29:
    case T30_MODEM_V17:
        if (useHdlc) {
            // The engine hands over an error-correction block's first frame before it names
            // the modem: the carrier must start ahead of the frames already queued.
            auto at = m_ops.end();
            while (at != m_ops.begin() && std::prev(at)->kind == Op::Frame)
                --at;
            m_ops.insert(at, { Op::Image, {}, ModulationCode(type, bitRate, shortTrain != 0), bitRate, true });
        } else {
            m_ops.push_back({ Op::Image, {}, ModulationCode(type, bitRate, shortTrain != 0), bitRate, false });
        }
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
    t30_set_ecm_capability(m_t30, m_setup.ecm ? 1 : 0);
    t30_set_supported_modems(m_t30, m_setup.supportedModems);
    // T.6 needs error correction.
    t30_set_supported_compressions(m_t30,
        T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION | (m_setup.ecm ? T30_SUPPORT_T6_COMPRESSION : 0));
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
        if (m_ecmCarrier)
            sendEcmFrame(op.bytes);
        else
            sendFrame(op.bytes);
        break;
    case Op::FramesEnd:
        if (m_ecmCarrier) {
            endEcmBlock();
            break;
        }
        m_carrierUp = false;
        t30_front_end_status(m_t30, T30_FRONT_END_SEND_STEP_COMPLETE);
        break;
    case Op::Image:
        if (op.useHdlc)
            startEcmBlock(op.value, op.bitRate);
        else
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

bool ClassOneCall::startFastCarrier(int modulation, int bitRate)
{
    if (modulation == 0) {
        lineLost();
        return false;
    }
    // T.30 wants 75 ms of silence between the V.21 frames and the fast modem; a pause on
    // the host cannot be timed that well, so the modem makes it.
    if (m_at.command("AT+FTS=7", kCommandLimit).result != AtChannel::Result::Ok) {
        lineLost();
        return false;
    }
    m_at.send("AT+FTM=" + std::to_string(modulation));
    if (waitResult(kCommandLimit).result != AtChannel::Result::Connect) {
        lineLost();
        return false;
    }
    m_carrierStart = Clock::now();
    m_carrierBytesPerSecond = bitRate / 8.0;
    m_carrierSent = 0;
    m_inFastData = true;
    return true;
}

bool ClassOneCall::writeFast(const uint8_t* data, size_t len, bool last)
{
    std::string wire;
    dle::Stuff(data, len, wire);
    if (last) {
        wire += "\x10\x03";
        m_inFastData = false;
    }
    // Kept near the line's own pace: some modems drop what arrives while they train.
    m_carrierSent += static_cast<long>(len);
    auto paced = [this] {
        const double seconds = std::chrono::duration<double>(Clock::now() - m_carrierStart).count() + kLead;
        return static_cast<long>(seconds * m_carrierBytesPerSecond);
    };
    while (m_stop == Stop::None && m_carrierSent > paced())
        waitSliced(kSlice);
    // The modem holds us back (flow control) while its buffer is full: allow a while.
    if (!m_at.line().write(wire, 30s)) {
        lineLost();
        return false;
    }
    tick();
    return m_stop == Stop::None;
}

bool ClassOneCall::endFastCarrier()
{
    m_afterImage = true;
    // OK once the modem has sent the last bit; the buffer drains at the line's own speed.
    if (waitResult(60s).result != AtChannel::Result::Ok) {
        lineLost();
        return false;
    }
    return true;
}

void ClassOneCall::sendImage(int modulation, int bitRate)
{
    if (!startFastCarrier(modulation, bitRate))
        return;
    // After DCS comes the training check: 1.5 s of zeros at the chosen speed. The engine
    // leaves its length to the front end.
    const bool training = m_lastFrameWasDcs;
    m_lastFrameWasDcs = false;
    long trainingBytes = static_cast<long>(bitRate) * 3 / 2 / 8;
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
        if (!writeFast(chunk, static_cast<size_t>(std::max(0, n)), n < kChunk))
            return;
        if (n < kChunk)
            break;
    }
    if (endFastCarrier())
        t30_front_end_status(m_t30, T30_FRONT_END_SEND_STEP_COMPLETE);
}

// Error correction mode: the page goes as HDLC frames on the fast modem, framed here (flags,
// bit stuffing, check bytes) since a class 1 modem frames only V.21.
void ClassOneCall::startEcmBlock(int modulation, int bitRate)
{
    if (!startFastCarrier(modulation, bitRate))
        return;
    m_ecm = hdlc_tx_init(m_ecm, 0, 2, 0, EcmUnderflow, this);
    m_ecmBits = 0;
    m_ecmBitCount = 0;
    m_ecmCarrier = true;
    // Some 200 ms of flags before the first frame (a flag reads the same in either bit order).
    const std::vector<uint8_t> flags(static_cast<size_t>(bitRate / 8 / 5), 0x7E);
    writeFast(flags.data(), flags.size(), false);
}

// Takes the transmitter's bits until its queue ran dry (the frame has gone; flags follow),
// and writes them. At the end of a block a few flags close it, to a whole byte.
void ClassOneCall::drainEcmBits(bool toEnd)
{
    std::vector<uint8_t> bytes;
    // At the end of a block the last frame has run dry already: only the flags are left.
    if (!toEnd)
        m_ecmUnderflow = false;
    int bitsAfter = 0;
    // The limit only guards against a transmitter that never runs dry.
    for (int i = 0; i < (1 << 20); ++i) {
        if (m_ecmUnderflow && (!toEnd || (bitsAfter >= 16 && m_ecmBitCount == 0)))
            break;
        const int bit = hdlc_tx_get_bit(m_ecm);
        if (bit < 0)
            break;
        if (m_ecmUnderflow)
            ++bitsAfter;
        m_ecmBits |= static_cast<uint8_t>((bit & 1) << m_ecmBitCount);
        if (++m_ecmBitCount == 8) {
            bytes.push_back(m_ecmBits);
            m_ecmBits = 0;
            m_ecmBitCount = 0;
        }
    }
    writeFast(bytes.data(), bytes.size(), toEnd);
}

void ClassOneCall::sendEcmFrame(const std::vector<unsigned char>& frame)
{
    if (hdlc_tx_frame(m_ecm, frame.data(), frame.size()) != 0)
        return lineLost();
    drainEcmBits(false);
    if (m_stop == Stop::None)
        t30_front_end_status(m_t30, T30_FRONT_END_SEND_STEP_COMPLETE);
}

void ClassOneCall::endEcmBlock()
{
    m_ecmCarrier = false;
    drainEcmBits(true);
    if (m_stop == Stop::None && endFastCarrier())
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
    // A call ended in the middle of data (page data, or between V.21 frames): the data must
    // end before commands count.
    if (m_inFastData || m_carrierUp) {
        m_inFastData = false;
        m_carrierUp = false;
        m_at.line().write("\x10\x03", kCommandLimit);
        m_at.waitResult(kCommandLimit);
    }
    if (m_at.command("ATH0", kCommandLimit).result != AtChannel::Result::Ok) {
        // A modem still in data mode or deaf to commands goes on hook when DTR drops.
        m_at.line().pulseDtr();
        m_at.command("ATH0", kCommandLimit);
    }
}
