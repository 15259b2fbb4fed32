#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A serial device held for one program: opened without becoming our controlling terminal,
// locked (flock and TIOCEXCL) so no second opener disturbs a call, raw 8N1 with hardware
// flow control. Every read and write has a time limit.
class SerialLine {
public:
    enum class OpenError { None, Missing, Busy, Failed };

    static std::unique_ptr<SerialLine> Open(const std::string& path, OpenError* error);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Writes every byte within the time; false on time-out or when the device failed.
    bool write(const void* data, size_t len, std::chrono::milliseconds limit);
    bool write(const std::string& text, std::chrono::milliseconds limit)
    {
        return write(text.data(), text.size(), limit);
    }

    // Reads what arrives within the time: the byte count, 0 on time-out, -1 when the
    // device failed (unplugged, hung up).
    long read(uint8_t* buffer, size_t max, std::chrono::milliseconds limit);

    // Drops DTR for a moment: a modem that no longer listens to commands goes on hook.
    void pulseDtr();
    void discardInput();
    bool failed() const { return m_failed; }
    const std::string& path() const { return m_path; }

private:
    SerialLine(int fd, std::string path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }

    int m_fd;
    std::string m_path;
    bool m_failed = false;
};
