#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "broadcast/RecordFile.h"
#include "broadcast/ResultJournal.h"

namespace files {
class PendingFile;
}

// broadcast.log of one broadcast and the record of results beside it. A failed attempt
// costs one short line in the record, written before the call returns; broadcast.log is
// rewritten whole on a thread of its own when asked, and each rewrite starts a new record.
// The engine hands over only the line of a recipient whose state changed; the writer keeps
// every line.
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

    // broadcast.log as it stands holds one line for each of recipients 0 .. count-1 (a reload):
    // its record goes on when the reload replayed it, else a new one is started.
    void Follow(const LogFingerprint& file, int count, bool recordReplayed);

    // A failed attempt left the recipient these attempts; the end time spent every attempt.
    // False when the record could not be written: it waits in memory for RetryRecord.
    bool RecordAttempts(int recipient, int attemptsLeft);
    bool RecordAllSpent();
    bool RetryRecord();
    // Keeps room on disk for this many more bytes of record.
    bool ReserveRecord(std::uint64_t bytes);
    std::string RecordError() const;
    // Bytes recorded for results elsewhere (success.log): they too make the next rewrite due.
    void CountRecordedBytes(std::uint64_t bytes);

    // The bytes the next rewrite would write; the bytes of results recorded since the last one.
    std::uint64_t LiveBytes() const;
    std::uint64_t RecordedSinceRewrite() const;
    // Why the last rewrite failed ("" when it did not).
    std::string RewriteError() const;

    // Starts a rewrite with the lines handed over so far and returns at once.
    void WriteAsync();
    // Rewrites the file and waits; false when it could not be written (the old file stays).
    bool WriteNow();
    // Waits for the rewrites asked for so far.
    void Wait();
    bool Writing() const;

private:
    struct Entry {
        int recipient; // -1: every attempt spent
        int attemptsLeft;
    };
    void Run();
    bool Record(const Entry& entry);
    std::string EntryText(const Entry& entry, const std::vector<int>& lineOf) const;
    // Under m_mutex: the new record after a rewrite, then both files renamed in place.
    bool SwitchTo(files::PendingFile& file, const LogFingerprint& written, std::vector<int> lineOf);

    const std::string m_path;
    const std::string m_recordPath;
    bool m_bHasLines = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bResetPending = false;
    std::vector<std::string> m_resetLines;
    std::vector<std::pair<int, std::string>> m_updates;
    std::vector<std::uint32_t> m_lineBytes; // each recipient's line as handed over
    std::uint64_t m_liveBytes = 0;
    std::uint64_t m_nRequested = 0;
    std::uint64_t m_nWritten = 0;
    std::string m_rewriteError;
    bool m_bStop = false;

    // The record that follows broadcast.log as it is on disk, and where each recipient's line
    // stands in that file (-1: none).
    std::unique_ptr<RecordFile> m_record;
    std::vector<int> m_lineOf;
    std::uint64_t m_recordedSince = 0;
    // While a rewrite runs: the results recorded after its lines were taken.
    bool m_bRewriting = false;
    std::vector<Entry> m_afterSnapshot;
    std::uint64_t m_recordedAfterSnapshot = 0;

    std::thread m_thread;
    std::vector<std::string> m_lines; // the writer thread's own copy
};
