#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class SerialLine;

// The AT command channel of a modem: commands out, result lines back, every wait limited.
class AtChannel {
public:
    enum class Result {
        Ok,
        Connect,
        Error,
        NoCarrier,
        Busy,
        NoAnswer,
        NoDialTone,
        Voice,
        FcError,
        TimedOut, // nothing final arrived within the limit
        Failed, // the device failed (unplugged)
    };

    struct Reply {
        Result result = Result::TimedOut;
        std::vector<std::string> info; // the lines before the final one
        bool heardAnything = false; // some byte came back, sensible or not
    };

    explicit AtChannel(SerialLine& line)
        : m_line(line)
    {
    }

    // Sends "AT..." with CR and waits for the final result.
    Reply command(const std::string& cmd, std::chrono::milliseconds limit);
    bool send(const std::string& text);
    Reply waitResult(std::chrono::milliseconds limit, const std::string& echo = {});

    // The next byte of the modem within the time: 0-255, -1 on time-out, -2 on failure.
    int readByte(std::chrono::milliseconds limit);

    // Classifies one line; nothing when it is not a final result.
    static std::optional<Result> FinalResult(const std::string& line);

    SerialLine& line() { return m_line; }

private:
    // The next line within the deadline (CR/LF stripped); nothing on time-out or failure.
    std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline, bool& heard);

    SerialLine& m_line;
    std::string m_in; // bytes read but not consumed
};
