/*
 * Appends records to a file and keeps those the disk refused in memory. Append queues its record
 * and calls Retry, which opens the file if needed and writes from the front of the backlog until
 * it is empty or a write fails. m_size is the end of the last whole record, the point a broken
 * write is cut back to, and m_reservedEnd is how far disk space has been set aside.
 */
#include "broadcast/RecordFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<std::uint64_t> g_logBytesWritten { 0 };

// Where the last complete line of the file ends (0 when it holds none).
off_t EndOfLastLine(int fd, off_t size)
{
    char buffer[4096];
    off_t end = size;
    // Searches backwards in blocks of up to 4096 bytes. In a file of 5000 bytes the first read
    // starts at 904, and 0 to 903 are read if it held no newline.
    while (end > 0) {
        const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
        const ssize_t n = ::pread(fd, buffer, static_cast<size_t>(end - start), start);
        if (n <= 0)
            return size; // unreadable: leave it as it is
        for (ssize_t k = n - 1; k >= 0; --k)
            if (buffer[k] == '\n')
                return start + k + 1;
        end = start;
    }
    return 0;
}

} // namespace

std::uint64_t LogBytesWritten()
{
    return g_logBytesWritten.load();
}

void CountLogBytesWritten(std::uint64_t bytes)
{
    g_logBytesWritten += bytes;
}

RecordFile::RecordFile(std::string path)
    : m_path(std::move(path))
{
}

RecordFile::~RecordFile()
{
    if (m_fd < 0)
        return;
    // Space kept for records that never came goes back to the disk.
    if (m_reservedEnd > m_size)
        (void)::ftruncate(m_fd, static_cast<off_t>(m_size));
    ::close(m_fd);
}

bool RecordFile::Fail(const char* what, int error)
{
    m_error = std::string(what) + " " + m_path + ": " + std::strerror(error);
    return false;
}

bool RecordFile::Open()
{
    if (m_fd >= 0)
        return true;
    // O_APPEND puts a write at the current end, so nothing has to seek after the file was cut.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return Fail("Cannot open", errno);
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        // Saved because close may change errno.
        const int error = errno;
        ::close(fd);
        return Fail("Cannot read", error);
    }
    const off_t end = EndOfLastLine(fd, st.st_size);
    if (end != st.st_size && ::ftruncate(fd, end) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail("Cannot repair the last line of", error);
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(end);
    m_reservedEnd = m_size;
    return true;
}

bool RecordFile::WriteOne(const std::string& record)
{
    size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(m_fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk.
            const int error = n < 0 ? errno : ENOSPC;
            // Half a record would be misread and glued to the next one: cut it off.
            if (done > 0 && ::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0) {
                ::close(m_fd);
                m_fd = -1; // the next open repairs the line
            }
            return Fail("Cannot write", error);
        }
        done += static_cast<size_t>(n);
        // Bytes of a record that is cut off later stay counted: this measures writing, not file
        // size.
        CountLogBytesWritten(static_cast<std::uint64_t>(n));
    }
    m_size += record.size();
    return true;
}

bool RecordFile::Retry()
{
    if (m_backlog.empty())
        return true;
    if (!Open())
        return false;
    while (!m_backlog.empty()) {
        if (!WriteOne(m_backlog.front()))
            return false;
        // Removed after the write succeeded, so a failed record stays first in line.
        m_backlog.pop_front();
    }
    return true;
}

bool RecordFile::Append(std::string record)
{
    // The record is kept even when false is returned; a caller that appended it again would write
    // it twice.
    m_backlog.push_back(std::move(record));
    return Retry();
}

bool RecordFile::Reserve(std::uint64_t bytes)
{
    if (!Open())
        return false;
    // With m_size 1000, a call for 500 reserves up to 2000. A further call for 500 at size 1400
    // needs 1900 and returns here.
    if (!m_canReserve || m_reservedEnd >= m_size + bytes)
        return true;
    // Twice what is asked, so the next calls find the room already there.
    const int result
        = ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(m_size), static_cast<off_t>(2 * bytes));
    // KEEP_SIZE leaves the file length alone, so appended records still follow the last one
    // directly.
    if (result == 0) {
        m_reservedEnd = m_size + 2 * bytes;
        return true;
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
        m_canReserve = false;
        return true;
    }
    return Fail("Cannot reserve space for", errno);
}
