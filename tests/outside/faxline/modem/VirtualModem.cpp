/*
 * Emulates a class 1 fax modem on a pseudo-terminal, with a receiving fax machine at the far end
 * of its phone line. The constructor starts a thread that reads the driver's bytes, answers some
 * commands itself and gives the rest to SpanDSP's t31 engine. Every 20 ms the same thread passes a
 * block of audio between that engine and the far end's fax engine. Engine callbacks return through
 * the free functions below, and results are stored under m_mutex for the test's thread to copy.
 */
#include "tests/outside/faxline/modem/VirtualModem.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <spandsp.h>
}

#ifdef __SANITIZE_ADDRESS__
// SpanDSP leaks inside t31_init on its own. It is built without frame pointers, so only the
// slow unwinder sees t31_init in the leak's stack, where scripts/lsan-suppressions.txt finds it.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace {

constexpr int kBlockSamples = 160; // 20 ms at 8000 samples a second
constexpr auto kBlockTime = std::chrono::milliseconds(20);
constexpr int kRingBlocks = 50; // a second of ringing before the far end reacts
// Counted from the end of page one: 60 blocks of 20 ms are 1.2 seconds.
constexpr int kHangUpAfterPageBlocks = 60; // into the second page

constexpr int kTraceLevel = static_cast<int>(SPAN_LOG_SHOW_TAG) | static_cast<int>(SPAN_LOG_FLOW);

bool Tracing()
{
    // The environment is read once, on the first call, so setting the variable later has no
    // effect.
    static const bool on = std::getenv("SENDWELL_VMODEM_TRACE") != nullptr;
    return on;
}

// The user pointer in these callbacks is the VirtualModem that registered them, so it must outlive
// both engines.
int AtOutput(at_state_t*, void* user, const uint8_t* buf, size_t len)
{
    static_cast<VirtualModem*>(user)->onAtOutput(buf, len);
    return static_cast<int>(len);
}

int ModemControl(t31_state_t*, void* user, int op, const char* num)
{
    return static_cast<VirtualModem*>(user)->onModemControl(op, num);
}

int PhaseD(t30_state_t*, void* user, int)
{
    static_cast<VirtualModem*>(user)->onPhaseD();
    return T30_ERR_OK;
}

void PhaseE(t30_state_t*, void* user, int completion)
{
    static_cast<VirtualModem*>(user)->onPhaseE(completion);
}

} // namespace

// Owns the SpanDSP states. The fax state exists only during a call, and endCall clears the pointer
// after freeing it, so this destructor frees only a call still up at teardown.
struct VirtualModem::Engines {
    t31_state_t* t31 = nullptr;
    fax_state_t* fax = nullptr;
    ~Engines()
    {
        if (fax)
            fax_free(fax);
        if (t31)
            t31_free(t31);
    }
};

VirtualModem::VirtualModem(std::string receiveFile, Answer answer)
    : m_receiveFile(std::move(receiveFile))
    , m_answer(answer)
    , m_engines(std::make_unique<Engines>())
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_devicePath = ptsname(m_master);
    // Kept open so the line stays up between the driver's opens; raw so nothing echoes.
    m_slave = ::open(m_devicePath.c_str(), O_RDWR | O_NOCTTY);
    termios tio {};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    // Non-blocking, so a full terminal buffer makes write return EAGAIN, which onAtOutput handles,
    // and doesn't stall the audio clock for good.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    // The last two arguments are for T.38 packets; with null there, the engine works on audio
    // samples.
    m_engines->t31 = t31_init(nullptr, AtOutput, this, ModemControl, this, nullptr, nullptr);
    if (!m_engines->t31)
        throw std::runtime_error("t31_init failed");
    t31_set_transmit_on_idle(m_engines->t31, 1);
    if (Tracing())
        span_log_set_level(t31_get_logging_state(m_engines->t31), kTraceLevel);
    // Started last, because the thread uses the descriptors and the t31 engine from its first
    // turn.
    m_thread = std::thread([this] { run(); });
}

VirtualModem::~VirtualModem()
{
    // The thread must be joined before the engines are freed and the descriptors closed, since it
    // uses them without a lock.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_engines.reset();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

VirtualModem::Received VirtualModem::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::string> VirtualModem::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::vector<std::string> VirtualModem::dialled() const
{
    std::lock_guard lock(m_mutex);
    return m_dialled;
}

void VirtualModem::setAnswerFor(const std::string& number, Answer answer)
{
    // The rule is looked up when a number is dialled, so it affects later calls and not one
    // already in progress.
    std::lock_guard lock(m_mutex);
    m_answerFor[number] = answer;
}

void VirtualModem::unplug()
{
    // Only sets a flag. The modem's thread closes the master on its next turn, so the descriptor
    // isn't closed while that thread is using it.
    m_unplugged = true;
}

void VirtualModem::onAtOutput(const unsigned char* buf, size_t len)
{
    if (Tracing())
        std::fprintf(stderr, "[vmodem] -> %zu bytes: %.*s\n", len, static_cast<int>(len), buf);
    // A write may take only part of the buffer, so the loop moves on by what was taken. A full
    // buffer is waited on for up to 100 ms at a time; another error drops the rest of the output.
    while (len > 0) {
        const ssize_t n = ::write(m_master, buf, len);
        if (n < 0) {
            if (errno == EAGAIN) {
                pollfd p { m_master, POLLOUT, 0 };
                ::poll(&p, 1, 100);
                continue;
            }
            return;
        }
        buf += n;
        len -= static_cast<size_t>(n);
    }
}

int VirtualModem::onModemControl(int op, const char* num)
{
    // The argument is text only for a dial. For CTS it carries a number in the pointer itself, so
    // printing it as a string would read a bad address.
    if (Tracing())
        std::fprintf(stderr, "[vmodem] control %d %s\n", op, op == AT_MODEM_CONTROL_CALL && num ? num : "");
    switch (op) {
    case AT_MODEM_CONTROL_CALL: {
        {
            std::lock_guard lock(m_mutex);
            m_dialled.emplace_back(num ? num : "");
        }
        {
            std::lock_guard lock(m_mutex);
            // A rule for exactly this number wins over the general answer. With a Busy rule for
            // 5550100, a dial to 5550101 still gets the general one.
            const auto rule = m_answerFor.find(num ? num : "");
            m_callAnswer = rule != m_answerFor.end() ? rule->second : m_answer.load();
        }
        switch (m_callAnswer) {
        case Answer::Busy:
            m_pendingEvent = AT_CALL_EVENT_BUSY;
            break;
        case Answer::NoAnswer:
            m_pendingEvent = AT_CALL_EVENT_NO_ANSWER;
            break;
        case Answer::NoDialTone:
            m_pendingEvent = AT_CALL_EVENT_NO_DIALTONE;
            break;
        // The remaining answers connect, HangUpMidPage among them; its hang-up comes later, from
        // processBlock.
        default:
            m_pendingEvent = AT_CALL_EVENT_CONNECTED;
            break;
        }
        m_eventDelayBlocks = kRingBlocks;
        return 0;
    }
    case AT_MODEM_CONTROL_HANGUP:
    case AT_MODEM_CONTROL_ONHOOK:
        // Drops an event still waiting, so a call given up while ringing doesn't report BUSY or a
        // connection afterwards.
        m_pendingEvent = 0;
        endCall();
        return 0;
    case AT_MODEM_CONTROL_CTS:
        // The level is passed as the pointer's value, so it is converted and not followed. While
        // it is off, run() leaves the driver's bytes unread in the terminal.
        m_ctsOn = reinterpret_cast<intptr_t>(num) != 0;
        return 0;
    default:
        return 0;
    }
}

void VirtualModem::startCall()
{
    endCall();
    // The zero makes this engine the answering side of the call.
    m_engines->fax = fax_init(nullptr, 0);
    fax_set_transmit_on_idle(m_engines->fax, 1);
    if (Tracing()) {
        span_log_set_level(fax_get_logging_state(m_engines->fax), kTraceLevel);
        span_log_set_level(t30_get_logging_state(fax_get_t30_state(m_engines->fax)), kTraceLevel);
    }
    t30_state_t* t30 = fax_get_t30_state(m_engines->fax);
    t30_set_tx_ident(t30, "VIRTUAL FAX");
    // The -1 sets no last page, so the far end takes as many pages as are sent.
    t30_set_rx_file(t30, m_receiveFile.c_str(), -1);
    // The far end offers error correction, so errorCorrection in the record shows whether the
    // sender made use of it.
    t30_set_ecm_capability(t30, 1);
    t30_set_supported_compressions(
        t30, T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION | T30_SUPPORT_T6_COMPRESSION);
    t30_set_phase_d_handler(t30, PhaseD, this);
    t30_set_phase_e_handler(t30, PhaseE, this);
    m_callActive = true;
    // -1 means page one hasn't ended yet; onPhaseD starts the count.
    m_blocksSincePageOne = -1;
}

void VirtualModem::endCall()
{
    if (!m_engines->fax)
        return;
    // Terminating can run the phase E handler, which locks m_mutex, so endCall must not be called
    // with that mutex held.
    t30_terminate(fax_get_t30_state(m_engines->fax));
    fax_free(m_engines->fax);
    m_engines->fax = nullptr;
    m_callActive = false;
}

void VirtualModem::onPhaseD()
{
    t30_stats_t stats {};
    t30_get_transfer_statistics(fax_get_t30_state(m_engines->fax), &stats);
    std::lock_guard lock(m_mutex);
    // The statistics are totals for the call, so each page overwrites the last record. After two
    // pages the count is 2, not 1 + 2.
    m_received.pages = stats.pages_rx;
    m_received.xResolution = stats.x_resolution;
    m_received.yResolution = stats.y_resolution;
    m_received.width = stats.width;
    m_received.errorCorrection = stats.error_correcting_mode != 0;
    const char* ident = t30_get_rx_ident(fax_get_t30_state(m_engines->fax));
    m_received.remoteIdent = ident ? ident : "";
    if (stats.pages_rx == 1)
        m_blocksSincePageOne = 0;
}

void VirtualModem::onPhaseE(int completion)
{
    std::lock_guard lock(m_mutex);
    m_received.completion = completion;
}

void VirtualModem::processBlock()
{
    int16_t toFar[kBlockSamples] = {};
    int16_t fromFar[kBlockSamples] = {};
    // The order lets the far end hear a block and answer within the same 20 ms. With no call up,
    // the modem hears silence, but its engine still runs and its timers keep moving.
    t31_tx(m_engines->t31, toFar, kBlockSamples);
    if (m_callActive && m_engines->fax) {
        fax_rx(m_engines->fax, toFar, kBlockSamples);
        const int n = fax_tx(m_engines->fax, fromFar, kBlockSamples);
        if (n < kBlockSamples)
            std::memset(fromFar + n, 0, sizeof(int16_t) * static_cast<size_t>(kBlockSamples - n));
    }
    t31_rx(m_engines->t31, fromFar, kBlockSamples);

    // Zero means no event is waiting. A dial sets the delay to 50, so the event is sent on the
    // 50th block.
    if (m_pendingEvent && --m_eventDelayBlocks <= 0) {
        const int event = m_pendingEvent;
        m_pendingEvent = 0;
        // The far end is created before the modem is told of the connection, so it is there from
        // the first block after it.
        if (event == AT_CALL_EVENT_CONNECTED)
            startCall();
        t31_call_event(m_engines->t31, event);
    }
    // The equality makes this happen once: the count goes on past 60 and doesn't match again until
    // startCall and a new first page reset it.
    if (m_callAnswer == Answer::HangUpMidPage && m_blocksSincePageOne >= 0
        && ++m_blocksSincePageOne == kHangUpAfterPageBlocks) {
        endCall();
        t31_call_event(m_engines->t31, AT_CALL_EVENT_HANGUP);
    }
}

// Commands the emulator does not model, answered as a real modem would: the identity, and a
// dial with no number (";"), which only checks for the dial tone.
bool VirtualModem::answerLocally(const std::string& command)
{
    const Answer answer = m_answer.load();
    // These two must not identify themselves either, so run() drops the command or answers with
    // noise.
    if (answer == Answer::Mute || answer == Answer::Garbage)
        return false;
    auto reply = [this](const std::string& text) {
        const std::string out = "\r\n" + text + "\r\n";
        onAtOutput(reinterpret_cast<const unsigned char*>(out.data()), out.size());
    };
    if (command == "AT+GMI\r") {
        reply("SpanDSP");
        reply("OK");
    } else if (command == "AT+GMM\r") {
        reply("Virtual class 1 modem");
        reply("OK");
    } else if (m_withoutV17 && command == "AT+FTM=?\r") {
        // This test must come before the speed check below, where the question mark would be read
        // as speed 0. There, AT+FTM=146 gives ERROR, while AT+FTM=96 goes on to the emulator.
        reply("24,48,72,96");
        reply("OK");
    } else if (m_withoutV17 && command.compare(0, 7, "AT+FTM=") == 0 && std::atoi(command.c_str() + 7) > 96) {
        reply("ERROR");
    } else if (command == "ATD;\r" || command == "ATDT;\r" || command == "ATDP;\r") {
        reply(answer == Answer::NoDialTone ? "NO DIALTONE" : "OK");
    } else {
        return false;
    }
    return true;
}

void VirtualModem::run()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long long blocks = 0;
    uint8_t buf[512];
    while (!m_stop) {
        if (m_unplugged) {
            // The driver's side of a pseudo-terminal fails once the master is gone.
            ::close(m_master);
            m_master = -1;
            return;
        }
        // Due times are counted from the start and not from the last block, so delays don't add
        // up. With three blocks done, the next is due 80 ms after the start.
        const auto due = start + kBlockTime * (blocks + 1);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
        pollfd p { m_master, static_cast<short>(m_ctsOn ? POLLIN : 0), 0 };
        ::poll(&p, 1, static_cast<int>(std::max<long long>(0, wait.count())));
        if (m_ctsOn && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                if (Tracing())
                    std::fprintf(stderr, "[vmodem] <- %zd bytes: %.*s\n", n, static_cast<int>(n),
                        reinterpret_cast<const char*>(buf));
                const std::string chunk(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
                // One read is taken as one command, so the driver has to write a command in one
                // piece. The carriage return is cut off, and AT alone is recorded too.
                if (chunk.size() > 2 && chunk.compare(0, 2, "AT") == 0 && chunk.back() == '\r') {
                    std::lock_guard lock(m_mutex);
                    m_commands.push_back(chunk.substr(0, chunk.size() - 1));
                }
                if (answerLocally(std::string(reinterpret_cast<const char*>(buf), static_cast<size_t>(n))))
                    continue;
                switch (m_answer.load()) {
                case Answer::Mute:
                    break;
                case Answer::Garbage: {
                    static const char noise[] = "\r\n#~ %!?\xff\r\n";
                    onAtOutput(reinterpret_cast<const unsigned char*>(noise), sizeof noise - 1);
                    break;
                }
                default:
                    t31_at_rx(m_engines->t31, reinterpret_cast<const char*>(buf), static_cast<int>(n));
                    break;
                }
            }
        }
        // Catches up after a delay: if the thread wakes 45 ms after the last block was due, two
        // blocks run in a row and the audio stays at real speed.
        while (Clock::now() >= start + kBlockTime * (blocks + 1)) {
            processBlock();
            ++blocks;
        }
    }
}
