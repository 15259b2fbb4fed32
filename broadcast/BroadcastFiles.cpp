// The broadcast's folder, page file names and logs.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "broadcast/BroadcastClock.h"
#include "broadcast/CBroadcast.h"
#include <algorithm>
#include <vector>

#include "broadcast/BroadcastLogWriter.h"
#include "broadcast/FileIo.h"
#include "broadcast/LogRecords.h"

namespace {

std::string FolderNameForTime(std::time_t t)
{
    std::tm tm {};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "%m_%d_%Y_%H_%M_%S", &tm);
    return name;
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
    // On failure the old file stays; a later write tries again.
    m_bLogPending = !writer.WriteNow();
    m_tLogWritten = Clock().Now();
}

std::vector<std::string> CBroadcast::AllLogLines() const
{
    std::vector<std::string> lines(static_cast<size_t>(std::max(m_nRecipients, 0)));
    for (int i = 0; i < m_nRecipients; ++i)
        lines[static_cast<size_t>(i)] = LogLine(i);
    return lines;
}

void CBroadcast::PrepareBroadcastLog()
{
    LogWriter().Reset(AllLogLines());
}

void CBroadcast::ScheduleBroadcastLog(int i)
{
    BroadcastLogWriter& writer = LogWriter();
    if (writer.HasLines() && !m_bLogLinesStale)
        writer.Update(i, LogLine(i));
    else
        writer.Reset(AllLogLines());
    m_bLogLinesStale = false;
    m_bLogPending = true;
    FlushBroadcastLogIfDue();
}

void CBroadcast::FlushBroadcastLogIfDue()
{
    if (m_bLogPending && Clock().Now() >= m_tLogWritten + 1) {
        LogWriter().WriteAsync();
        m_bLogPending = false;
        m_tLogWritten = Clock().Now();
    }
}

void CBroadcast::FlushBroadcastLog()
{
    if (m_bLogPending) {
        m_bLogPending = !LogWriter().WriteNow();
        m_tLogWritten = Clock().Now();
    } else if (m_pLogWriter) {
        m_pLogWriter->Wait();
    }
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
    AppendToFile(m_strSuccessLog, FormatSuccessLogRecord(m_pRecipients[i], started, seconds));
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
