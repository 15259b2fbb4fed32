/*
 * Rewrites broadcast.log whole on a worker thread while results go on being appended to the record
 * beside it. Reset and Update queue lines under m_mutex and WriteAsync raises m_nRequested; Run
 * takes the queue, builds and flushes the new file without the lock, then has SwitchTo put the
 * file and its matching record in place under the lock. Entries recorded meanwhile wait in
 * m_afterSnapshot and are carried into the new record. Callers and worker share one condition
 * variable and compare m_nWritten with m_nRequested.
 */
#include "broadcast/BroadcastLogWriter.h"

#include <cerrno>
#include <cstring>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

#include "outside/platform/SafeFile.h"

BroadcastLogWriter::BroadcastLogWriter(std::string path)
    : m_path(std::move(path))
    , m_recordPath(ResultJournalPath(m_path))
{
}

BroadcastLogWriter::~BroadcastLogWriter()
{
    {
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep. Rewrites already requested are still carried out before the join
        // returns.
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BroadcastLogWriter::Reset(std::vector<std::string> lines)
{
    std::lock_guard lock(m_mutex);
    m_lineBytes.assign(lines.size(), 0);
    m_liveBytes = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        m_lineBytes[i] = static_cast<std::uint32_t>(lines[i].size());
        m_liveBytes += lines[i].size();
    }
    m_resetLines = std::move(lines);
    m_bResetPending = true;
    // Queued updates belong to the lines being replaced; those that arrive later are applied on
    // top of the new set.
    m_updates.clear();
    m_bHasLines = true;
}

void BroadcastLogWriter::Update(int recipient, std::string line)
{
    std::lock_guard lock(m_mutex);
    if (recipient >= 0 && static_cast<size_t>(recipient) < m_lineBytes.size()) {
        // The total is adjusted by the difference: with 1000 live bytes, a line going from 80
        // bytes to none leaves 920.
        m_liveBytes = m_liveBytes - m_lineBytes[static_cast<size_t>(recipient)] + line.size();
        m_lineBytes[static_cast<size_t>(recipient)] = static_cast<std::uint32_t>(line.size());
    }
    m_updates.emplace_back(recipient, std::move(line));
}

void BroadcastLogWriter::Follow(const LogFingerprint& file, int count, bool recordReplayed)
{
    std::lock_guard lock(m_mutex);
    m_lineOf.resize(static_cast<size_t>(std::max(count, 0)));
    // At first recipient i stands on line i; the map departs from this once a rewrite leaves out
    // empty lines.
    std::iota(m_lineOf.begin(), m_lineOf.end(), 0);
    m_recordedSince = 0;
    if (recordReplayed) {
        struct stat st { };
        if (::stat(m_recordPath.c_str(), &st) == 0)
            m_recordedSince = static_cast<std::uint64_t>(st.st_size);
        m_record = std::make_unique<RecordFile>(m_recordPath);
        return;
    }
    // A record of another broadcast.log must not be continued.
    ::unlink(m_recordPath.c_str());
    ::unlink((m_recordPath + ".tmp").c_str());
    m_record = std::make_unique<RecordFile>(m_recordPath);
    const std::string header = JournalHeader(file);
    m_record->Append(header); // when it fails it waits, like any record
}

std::string BroadcastLogWriter::EntryText(const Entry& entry, const std::vector<int>& lineOf) const
{
    if (entry.recipient < 0)
        return JournalAllSpentEntry();
    const size_t i = static_cast<size_t>(entry.recipient);
    // A recipient without a line was done when the file was written: nothing to follow.
    if (i >= lineOf.size() || lineOf[i] < 0)
        return {};
    return JournalEntry(lineOf[i], entry.attemptsLeft);
}

bool BroadcastLogWriter::Record(const Entry& entry)
{
    std::lock_guard lock(m_mutex);
    const std::string text = EntryText(entry, m_lineOf);
    // An entry that yields no text is still counted, at the size its line would have under the
    // recipient's own number.
    const std::uint64_t bytes = text.empty() ? JournalEntry(entry.recipient, entry.attemptsLeft).size() : text.size();
    m_recordedSince += bytes;
    if (m_bRewriting) {
        // Kept as an entry and not as text, because its line number in the new file is known only
        // once SwitchTo has the new map.
        m_afterSnapshot.push_back(entry);
        m_recordedAfterSnapshot += bytes;
    }
    // Before the first broadcast.log there is nothing to follow: that first file holds it.
    if (!m_record || text.empty())
        return true;
    return m_record->Append(text);
}

bool BroadcastLogWriter::RecordAttempts(int recipient, int attemptsLeft)
{
    return Record({ recipient, attemptsLeft });
}

bool BroadcastLogWriter::RecordAllSpent()
{
    return Record({ -1, 0 });
}

bool BroadcastLogWriter::RetryRecord()
{
    std::lock_guard lock(m_mutex);
    if (!m_record)
        return true;
    return m_record->Retry();
}

bool BroadcastLogWriter::ReserveRecord(std::uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    return !m_record || m_record->Reserve(bytes);
}

std::string BroadcastLogWriter::RecordError() const
{
    std::lock_guard lock(m_mutex);
    return m_record ? m_record->Error() : std::string();
}

void BroadcastLogWriter::CountRecordedBytes(std::uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_recordedSince += bytes;
    if (m_bRewriting)
        m_recordedAfterSnapshot += bytes;
}

std::uint64_t BroadcastLogWriter::LiveBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_liveBytes;
}

std::uint64_t BroadcastLogWriter::RecordedSinceRewrite() const
{
    std::lock_guard lock(m_mutex);
    return m_recordedSince;
}

std::string BroadcastLogWriter::RewriteError() const
{
    std::lock_guard lock(m_mutex);
    return m_rewriteError;
}

void BroadcastLogWriter::WriteAsync()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_nRequested;
        // The first request starts the thread and later ones reuse it. Requests that pile up
        // during a write are met together by the next rewrite.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

void BroadcastLogWriter::Wait()
{
    std::unique_lock lock(m_mutex);
    // Fixed on entry, so requests made later by other threads do not prolong this wait.
    const std::uint64_t wanted = m_nRequested;
    m_changed.wait(lock, [&] { return m_nWritten >= wanted; });
}

bool BroadcastLogWriter::WriteNow()
{
    WriteAsync();
    Wait();
    std::lock_guard lock(m_mutex);
    return m_rewriteError.empty();
}

bool BroadcastLogWriter::Writing() const
{
    std::lock_guard lock(m_mutex);
    return m_nWritten < m_nRequested;
}

bool BroadcastLogWriter::SwitchTo(files::PendingFile& file, const LogFingerprint& written, std::vector<int> lineOf)
{
    std::string record = JournalHeader(written);
    for (const Entry& entry : m_afterSnapshot)
        record += EntryText(entry, lineOf);
    // Staged before broadcast.log is replaced: if this fails, the old file and the old record are
    // still in use and still match.
    const std::string staged = m_recordPath + ".tmp";
    if (!files::ReplaceFileContents(staged, record))
        return false;
    CountLogBytesWritten(record.size());
    if (!file.Replace()) {
        // unlink may overwrite errno, which Run reads for its message.
        const int error = errno;
        ::unlink(staged.c_str());
        errno = error;
        return false;
    }
    // broadcast.log is the new file now; should the program end before the next rename, the
    // reload finds the record that follows it under its temporary name.
    const bool renamed = ::rename(staged.c_str(), m_recordPath.c_str()) == 0;
    if (renamed)
        files::SyncFolderOf(m_recordPath);
    // After a failed rename, appending goes on in the staged file, since that is the record
    // matching the new broadcast.log.
    m_record = std::make_unique<RecordFile>(renamed ? m_recordPath : staged);
    m_lineOf = std::move(lineOf);
    m_recordedSince = m_recordedAfterSnapshot;
    return true;
}

void BroadcastLogWriter::Run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [&] { return m_bStop || m_nWritten < m_nRequested; });
        if (m_nWritten >= m_nRequested)
            return; // stopped with nothing left to write
        // Read in the same locked section as the queue. A request that comes during the write
        // leaves m_nWritten below m_nRequested, and the loop runs again.
        const std::uint64_t request = m_nRequested;
        if (m_bResetPending) {
            m_lines = std::move(m_resetLines);
            m_resetLines.clear();
            m_bResetPending = false;
        }
        std::vector<std::pair<int, std::string>> updates;
        updates.swap(m_updates);
        m_bRewriting = true;
        m_afterSnapshot.clear();
        m_recordedAfterSnapshot = 0;
        lock.unlock();

        // No other thread touches m_lines, so it is changed without the lock.
        for (auto& [recipient, line] : updates)
            if (recipient >= 0 && static_cast<size_t>(recipient) < m_lines.size())
                m_lines[static_cast<size_t>(recipient)] = std::move(line);
        size_t size = 0;
        for (const std::string& line : m_lines)
            size += line.size();
        std::string bytes;
        bytes.reserve(size);
        // Lines "A", "" and "C" give the map 0, -1, 1: an empty line takes no number and those
        // after it move up.
        std::vector<int> lineOf(m_lines.size(), -1);
        int next = 0;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (!m_lines[i].empty()) {
                bytes += m_lines[i];
                lineOf[i] = next++;
            }
        const LogFingerprint written = FingerprintOf(bytes);
        files::PendingFile file(m_path, 0644);
        // On disk before the lock is taken, so results are not held up by the flush.
        bool ok = file.IsOpen() && file.Write(bytes) && ::fdatasync(file.Descriptor()) == 0;
        if (ok)
            CountLogBytesWritten(bytes.size());
        int error = file.Error() ? file.Error() : errno;

        lock.lock();
        if (ok) {
            ok = SwitchTo(file, written, std::move(lineOf));
            error = file.Error() ? file.Error() : errno;
        }
        m_rewriteError = ok ? std::string() : "Cannot write " + m_path + ": " + std::strerror(error);
        m_bRewriting = false;
        m_afterSnapshot.clear();
        // Advanced after a failure too, or Wait would never return; m_rewriteError carries the
        // outcome.
        m_nWritten = request;
        m_changed.notify_all();
    }
}
