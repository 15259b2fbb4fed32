/*
 * Sends text commands to a modem and turns the bytes that come back into lines, and the lines into
 * a Reply with one final result. command() goes through send() and waitResult(), which draws lines
 * from readLine() until one is final, the deadline passes or the device fails. readLine() and
 * readByte() share the buffer m_in, so bytes that arrive behind a result line are still there when
 * the caller goes on to read raw data.
 */
#include "outside/faxline/modem/AtChannel.h"

#include <cstdint>
#include <utility>

#include "outside/faxline/modem/ModemLog.h"
#include "outside/faxline/modem/SerialLine.h"

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already passed gives zero, not a negative time, so readLine() still makes one
    // read without waiting before it gives up.
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

} // namespace

std::optional<AtChannel::Result> AtChannel::FinalResult(const std::string& line)
{
    static const std::pair<const char*, Result> kFinals[] = {
        { "OK", Result::Ok },
        { "CONNECT", Result::Connect },
        { "ERROR", Result::Error },
        { "NO CARRIER", Result::NoCarrier },
        { "BUSY", Result::Busy },
        { "NO ANSWER", Result::NoAnswer },
        { "NO DIALTONE", Result::NoDialTone },
        { "NO DIAL TONE", Result::NoDialTone },
        { "VOICE", Result::Voice },
        { "+FCERROR", Result::FcError },
        // Modems that refuse to redial a number say so in their own words.
        { "BLACKLISTED", Result::NoCarrier },
        { "DELAYED", Result::NoCarrier },
        { "DIALING DISABLED", Result::NoCarrier },
    };
    for (const auto& [text, result] : kFinals) {
        const std::string t(text);
        // The text must end the line or be followed by a blank, so "OKAY" is not taken for OK;
        // CONNECT may have anything behind it.
        if (line.compare(0, t.size(), t) == 0
            && (line.size() == t.size() || line[t.size()] == ' ' || result == Result::Connect))
            return result;
    }
    return std::nullopt;
}

bool AtChannel::send(const std::string& text)
{
    qCDebug(lcModem) << "->" << text.c_str();
    return m_line.write(text + "\r", std::chrono::milliseconds(2000));
}

AtChannel::Reply AtChannel::command(const std::string& cmd, std::chrono::milliseconds limit)
{
    if (!send(cmd)) {
        Reply r;
        r.result = m_line.failed() ? Result::Failed : Result::TimedOut;
        return r;
    }
    return waitResult(limit, cmd);
}

AtChannel::Reply AtChannel::waitResult(std::chrono::milliseconds limit, const std::string& echo)
{
    Reply reply;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const auto line = readLine(deadline, reply.heardAnything);
        // A half-received line stays in m_in, so a caller may wait in short slices and get the
        // whole line from a later call.
        if (!line) {
            reply.result = m_line.failed() ? Result::Failed : Result::TimedOut;
            return reply;
        }
        if (line->empty() || *line == echo || *line == "RING")
            continue;
        qCDebug(lcModem) << "<-" << line->c_str();
        if (const auto final = FinalResult(*line)) {
            reply.result = *final;
            return reply;
        }
        reply.info.push_back(*line);
    }
}

std::optional<std::string> AtChannel::readLine(Clock::time_point deadline, bool& heard)
{
    for (;;) {
        const size_t end = m_in.find_first_of("\r\n");
        if (end != std::string::npos) {
            std::string line = m_in.substr(0, end);
            // CR LF counts as one line end. If the LF comes only with a later read, it yields an
            // empty line, which waitResult() skips.
            const bool pair = m_in.compare(end, 2, "\r\n") == 0;
            m_in.erase(0, end + (pair ? 2 : 1));
            return line;
        }
        uint8_t buf[256];
        const long n = m_line.read(buf, sizeof buf, Left(deadline));
        if (n < 0)
            return std::nullopt;
        if (n == 0) {
            if (Clock::now() >= deadline)
                return std::nullopt;
            continue;
        }
        heard = true;
        m_in.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
    }
}

int AtChannel::readByte(std::chrono::milliseconds limit)
{
    if (m_in.empty()) {
        uint8_t buf[256];
        const long n = m_line.read(buf, sizeof buf, limit);
        if (n < 0)
            return -2;
        if (n == 0)
            return -1;
        m_in.assign(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
    }
    // Through uint8_t a byte 0xFF becomes 255; a signed char would give -1, the time-out code.
    const int byte = static_cast<uint8_t>(m_in.front());
    m_in.erase(0, 1);
    return byte;
}
