#pragma once

#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The lines of the troubleshooting window, kept apart from the window so that every thread
// can add to it and tests can read it. At most 200 lines: the 201st drops the five oldest and
// selects the last line.
class TroubleshootingLog {
public:
    static constexpr size_t kMaxLines = 200;
    static constexpr size_t kDropped = 5;

    // "HH:MM:SS  text", or "HH:MM:SS  <port>: text" when a port name is given. CR and LF
    // in the text become blanks.
    static std::string FormatLine(std::time_t when, const std::string& portName, const std::string& text);

    void AddLine(std::string line);
    void Clear();
    std::vector<std::string> Lines() const;
    // The selected line, or -1 (the selection moves only when old lines were dropped).
    int Selection() const;

    // Writes every line followed by CR LF (temporary file, then renamed); false when the
    // file cannot be written.
    bool SaveTo(const std::string& path) const;

    // Called after every change, on the changing thread and outside the lock: the window
    // re-posts it to its own thread.
    void SetListener(std::function<void()> listener);

private:
    void Notify();

    mutable std::mutex m_mutex;
    std::deque<std::string> m_lines;
    int m_selection = -1;
    std::function<void()> m_listener;
};
