#pragma once

#include <cstdint>
#include <deque>
#include <string>

// An append-only file of records, one line each, kept open. A record that cannot be written
// waits in memory, in order, until a later append or Retry writes it whole: a short write is
// cut back at once, and a torn last line left by an earlier run is cut off at opening, so the
// next record never sticks to half a line.
// Every byte this process wrote to broadcast logs: broadcast.log, its record of results and
// success.log (what a benchmark weighs against the files they end up as).
std::uint64_t LogBytesWritten();
void CountLogBytesWritten(std::uint64_t bytes);

class RecordFile {
public:
    explicit RecordFile(std::string path);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes the waiting records and this one; false when any still waits.
    bool Append(std::string record);
    bool Retry();
    bool HasBacklog() const { return !m_backlog.empty(); }
    // Keeps at least bytes of disk space beyond the end for records to come, so that they can
    // be written even when the disk fills meanwhile. A file system that cannot reserve is
    // taken as it is.
    bool Reserve(std::uint64_t bytes);
    // Why the last write or reservation failed.
    const std::string& Error() const { return m_error; }
    std::uint64_t Size() const { return m_size; }

private:
    bool Open();
    bool WriteOne(const std::string& record);
    bool Fail(const char* what, int error);

    const std::string m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_reservedEnd = 0;
    bool m_canReserve = true;
    std::deque<std::string> m_backlog;
    std::string m_error;
};
