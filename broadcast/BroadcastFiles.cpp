// The broadcast's folder, page file names and logs.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastLogWriter.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/FileIo.h"
#include "broadcast/LogRecords.h"
#include "broadcast/RecordFile.h"
#include "broadcast/ResultJournal.h"
#include "outside/faxline/LogLines.h"
#include "shell/CBroadcastApp.h"

namespace {

// broadcast.log up to this size is rewritten within a second of a result.
constexpr std::uint64_t kSmallLogBytes = 64 * 1024;
// A larger one waits until the results recorded since amount to this many times its size:
// its rewrites then write at most a quarter of what the results themselves take.
constexpr std::uint64_t kRecordedPerRewrite = 4;
// A failed rewrite is tried again after this long.
constexpr std::time_t kRewriteRetrySeconds = 10;
// Room kept on disk for the result of each fax that may be in progress.
constexpr std::uint64_t kSuccessRecordRoom = 512;
constexpr std::uint64_t kAttemptRecordRoom = 32;

std::string FolderNameForTime(std::time_t t)
{
    return LocalTimeText(t, "%m_%d_%Y_%H_%M_%S");
}

} // namespace

std::string ColourPagePath(const std::string& folder, int pageNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "/docpages%05d.jpg", pageNumber);
    return folder + name;
}

void CBroadcast::MakeFolders()
{
    const std::string broadcasts = g_szDataFolder + "/Broadcasts";
    m_strFolder = broadcasts;
    m_strTestFolder = g_szDataFolder + "/TestPhoneBook";
    ::mkdir(broadcasts.c_str(), 0755);
    // Two broadcasts set for the same second must not share a folder: the name is taken
    // with an exclusive mkdir and a clash gets "_2", "_3" ...
    const std::string base = broadcasts + "/" + FolderNameForTime(m_tStart);
    const std::string made = MakeUniqueFolder(base);
    m_strFolder = made.empty() ? base : made;
}

void CBroadcast::SetFileNames()
{
    m_strLogFile = m_strFolder + "/broadcast.log";
    m_strTestLogFile = m_strTestFolder + "/TestPhoneBook.log";
    m_strOriginalLog = m_strFolder + "/Original.log";
    m_strSuccessLog = m_strFolder + "/success.log";
    m_szDocPagesTif = m_strFolder + "/docpages.tif";
    m_szCoverTif = m_strFolder + "/coverpage.tif";
    m_szCoverJpg = m_strFolder + "/coverpage.jpg";
}

BroadcastLogWriter& CBroadcast::LogWriter()
{
    if (!m_pLogWriter || m_pLogWriter->Path() != m_strLogFile)
        m_pLogWriter = std::make_unique<BroadcastLogWriter>(m_strLogFile);
    return *m_pLogWriter;
}

std::string CBroadcast::LogLine(int i) const
{
    const BroadcastRecipient& r = m_pRecipients[i];
    return r.bDone ? std::string() : FormatBroadcastLogRecord(r, RecipientStatusText(r));
}

void CBroadcast::WriteBroadcastLog()
{
    BroadcastLogWriter& writer = LogWriter();
    writer.Reset(AllLogLines());
    // On failure the old file stays and a later rewrite tries again.
    writer.WriteNow();
    m_tLogWritten = Clock().Now();
}

std::vector<std::string> CBroadcast::AllLogLines() const
{
    std::vector<std::string> lines(static_cast<size_t>(std::max(m_nRecipients, 0)));
    for (int i = 0; i < m_nRecipients; ++i)
        lines[static_cast<size_t>(i)] = LogLine(i);
    return lines;
}

void CBroadcast::PrepareBroadcastLog(bool recordReplayed)
{
    BroadcastLogWriter& writer = LogWriter();
    writer.Reset(AllLogLines());
    LogFingerprint file;
    FingerprintFile(m_strLogFile, file);
    writer.Follow(file, m_nRecipients, recordReplayed);
}

void CBroadcast::ScheduleBroadcastLog(int i)
{
    BroadcastLogWriter& writer = LogWriter();
    if (writer.HasLines() && !m_bLogLinesStale) {
        writer.Update(i, LogLine(i));
    } else {
        writer.Reset(AllLogLines());
        if (m_bLogLinesStale)
            writer.RecordAllSpent();
    }
    m_bLogLinesStale = false;
    // A fax that went through is in success.log already.
    if (!m_pRecipients[i].bDone)
        writer.RecordAttempts(i, m_pRecipients[i].nAttemptsLeft);
    FlushBroadcastLogIfDue();
}

bool CBroadcast::BroadcastLogBehind()
{
    BroadcastLogWriter& writer = LogWriter();
    return writer.RecordedSinceRewrite() > 0 || !writer.RewriteError().empty();
}

void CBroadcast::FlushBroadcastLogIfDue()
{
    BroadcastLogWriter& writer = LogWriter();
    if (writer.Writing() || !BroadcastLogBehind())
        return;
    const std::time_t now = Clock().Now();
    const bool failed = !writer.RewriteError().empty();
    if (failed && now < m_tLogWritten + kRewriteRetrySeconds)
        return;
    // A small file stays within a second of the results; a large one waits for its share.
    const std::uint64_t live = writer.LiveBytes();
    const bool due = live <= kSmallLogBytes ? now >= m_tLogWritten + 1
                                            : failed || writer.RecordedSinceRewrite() >= kRecordedPerRewrite * live;
    if (!due)
        return;
    writer.WriteAsync();
    m_tLogWritten = now;
}

void CBroadcast::FlushBroadcastLog()
{
    if (!m_pLogWriter)
        return;
    if (BroadcastLogBehind()) {
        m_pLogWriter->WriteNow();
        m_tLogWritten = Clock().Now();
    } else {
        m_pLogWriter->Wait();
    }
}

RecordFile& CBroadcast::SuccessLog()
{
    if (!m_pSuccessLog || m_pSuccessLog->Path() != m_strSuccessLog)
        m_pSuccessLog = std::make_unique<RecordFile>(m_strSuccessLog);
    return *m_pSuccessLog;
}

bool CBroadcast::LogsReady()
{
    BroadcastLogWriter& writer = LogWriter();
    RecordFile& success = SuccessLog();
    const std::uint64_t faxes = static_cast<std::uint64_t>(std::max(m_nPorts, 1));
    std::string fault;
    if (!success.Retry() || !success.Reserve(faxes * kSuccessRecordRoom))
        fault = success.Error();
    else if (!writer.RetryRecord() || !writer.ReserveRecord(faxes * kAttemptRecordRoom))
        fault = writer.RecordError();
    if (fault.empty()) {
        if (!m_strLogFault.empty()) {
            m_strLogFault.clear();
            theApp.ReportPortStatus(-1, "The broadcast logs can be written again. Sending goes on.");
        }
        return true;
    }
    if (m_strLogFault.empty()) {
        m_strLogFault = fault;
        theApp.ReportPortStatus(
            -1, "Unable to write the broadcast logs (" + fault + "). No fax is sent until they can be written.");
        Host().ShowError("The results of the broadcast cannot be written to its logs:\n" + fault
            + "\n\nNo fax is sent meanwhile. Sending goes on by itself once the logs can be written again, "
              "for example when disk space has been freed.");
    }
    return false;
}

void CBroadcast::SaveOriginalLog()
{
    std::string bytes;
    if (ReadWholeFile(m_strLogFile, bytes))
        ReplaceFileContents(m_strOriginalLog, bytes);
}

void CBroadcast::WriteSuccessLog(int i, int seconds)
{
    const std::time_t started = Clock().Now() - seconds;
    std::string line = FormatSuccessLogRecord(m_pRecipients[i], started, seconds);
    const std::uint64_t bytes = line.size();
    // A line that cannot be written waits in memory; the next dispatch writes it or stops.
    SuccessLog().Append(std::move(line));
    LogWriter().CountRecordedBytes(bytes);
}

void DeletePageFiles(CBroadcast* b)
{
    ::unlink(b->m_szDocPagesTif.c_str());
    ::unlink(b->m_szCoverTif.c_str());
    ::unlink(b->m_szCoverJpg.c_str());
    for (int n = 1;; ++n) {
        const std::string page = ColourPagePath(b->m_strFolder, n);
        if (!FileExists(page))
            break;
        ::unlink(page.c_str());
    }
}

bool CBroadcast::ClearTestLog()
{
    if (::mkdir(m_strTestFolder.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    return ReplaceFileContents(m_strTestLogFile, "");
}
