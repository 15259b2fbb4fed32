#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// broadcast.log of one broadcast, rewritten on a thread of its own. The engine hands over only
// the line of a recipient whose state changed (one formatted line per result); the writer keeps
// every line and replaces the file with all of them when asked, so a result never waits for
// megabytes of disk writing.
class BroadcastLogWriter {
public:
    explicit BroadcastLogWriter(std::string path);
    ~BroadcastLogWriter();
    BroadcastLogWriter(const BroadcastLogWriter&) = delete;
    BroadcastLogWriter& operator=(const BroadcastLogWriter&) = delete;

    const std::string& Path() const { return m_path; }
    bool HasLines() const { return m_bHasLines; }
    // Every recipient's line, in recipient order; an empty text stands for no line (done).
    void Reset(std::vector<std::string> lines);
    void Update(int recipient, std::string line);

    // Starts a rewrite with the lines handed over so far and returns at once.
    void WriteAsync();
    // Rewrites the file and waits; false when it could not be written (the old file stays).
    bool WriteNow();
    // Waits for the rewrites asked for so far.
    void Wait();

private:
    void Run();

    const std::string m_path;
    bool m_bHasLines = false;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bResetPending = false;
    std::vector<std::string> m_resetLines;
    std::vector<std::pair<int, std::string>> m_updates;
    std::uint64_t m_nRequested = 0;
    std::uint64_t m_nWritten = 0;
    bool m_bLastWriteOk = true;
    bool m_bStop = false;
    std::thread m_thread;

    std::vector<std::string> m_lines; // the writer thread's own copy
};
