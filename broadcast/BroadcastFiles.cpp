// The broadcast's folder, page file names and logs.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "broadcast/BroadcastClock.h"
#include "broadcast/CBroadcast.h"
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

void CBroadcast::WriteBroadcastLog()
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(m_nRecipients) * 160);
    for (int i = 0; i < m_nRecipients; ++i) {
        const BroadcastRecipient& r = m_pRecipients[i];
        if (!r.bDone)
            bytes += FormatBroadcastLogRecord(r, RecipientStatusText(r));
    }
    // On failure the old file stays; a later write tries again.
    m_bLogPending = !ReplaceFileContents(m_strLogFile, bytes);
    m_tLogWritten = Clock().Now();
}

void CBroadcast::ScheduleBroadcastLog()
{
    m_bLogPending = true;
    FlushBroadcastLogIfDue();
}

void CBroadcast::FlushBroadcastLogIfDue()
{
    if (m_bLogPending && Clock().Now() >= m_tLogWritten + 1)
        WriteBroadcastLog();
}

void CBroadcast::FlushBroadcastLog()
{
    if (m_bLogPending)
        WriteBroadcastLog();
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
