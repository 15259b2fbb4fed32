// Saved broadcasts: the [Saved Broadcasts] entries, the reload at start-up and the resend
// and resume commands.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastConfig.h"
#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/FaxStatusText.h"
#include "broadcast/FileIo.h"
#include "broadcast/ParseLogLine.h"
#include "broadcast/ResultJournal.h"
#include "outside/platform/IniFile.h"
#include "outside/platform/SafeFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/UserNotice.h"

namespace {

// The keys run from Log000 to Log127. Saving and reloading stop at the first empty value, so the
// used keys must follow one another without a gap; RemoveBroadcastEntry closes the gap it makes.
constexpr int kSavedKeys = 128;

std::string SavedKey(int n)
{
    char key[16];
    std::snprintf(key, sizeof key, "Log%03d", n);
    return key;
}

bool FileIsNonEmpty(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Name, company and number of a fax that went through, as success.log holds them.
using SentKey = std::tuple<std::string, std::string, std::string>;

// The state of one reload between ReadBroadcastLog and FillRecipientFromLog.
struct ReloadState {
    LogFields line; // the line just parsed
    std::map<SentKey, int> sent; // success.log lines not yet matched to a recipient
    int lastPercent = 0;
};
// One state serves all reloads, so two of them must not overlap.
ReloadState g_reload;

void LoadSentFaxes(const std::string& successLog)
{
    // Cleared before the file is opened: with no success.log the map must be empty, not filled
    // from the broadcast loaded before.
    g_reload.sent.clear();
    std::FILE* f = std::fopen(successLog.c_str(), "rb");
    if (!f)
        return;
    std::string line;
    int c;
    LogFields fields;
    while (true) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            line += static_cast<char>(c);
        // Lines that do not give exactly five fields are passed over. Equal keys are counted, so
        // two success lines can settle two recipients with the same name, company and number.
        if (ParseLogLine(line, fields) == 5)
            ++g_reload.sent[{ fields.field[0], fields.field[1], fields.field[2] }];
        // Tested after parsing, so a last line without a newline still counts.
        if (c == EOF)
            break;
    }
    std::fclose(f);
}

// The page files a reloaded broadcast sends must still be there.
bool CheckPageFiles(const CBroadcast& b)
{
    if (b.m_nCoverPages) {
        const std::string& cover
            = b.m_bCoverTemplate ? b.m_szCoverTemplate : (b.m_bColour ? b.m_szCoverJpg : b.m_szCoverTif);
        if (!FileExists(cover)) {
            theApp.ReportPortStatus(
                -1, std::string("Unable to load cover page. Error: ") + FaxErrorText(FAXERR_FILE_NOT_FOUND));
            return false;
        }
    }
    if (b.m_nDocPages > 0) {
        // In colour the pages are separate files, and page 1 stands for the rest in this check.
        const std::string first = b.m_bColour ? ColourPagePath(b.m_strFolder, 1) : b.m_szDocPagesTif;
        if (!FileExists(first)) {
            theApp.ReportPortStatus(
                -1, std::string("Unable to load document page 1. Error: ") + FaxErrorText(FAXERR_FILE_NOT_FOUND));
            return false;
        }
    }
    return true;
}

// The UI thread adds entries while the scheduler thread removes those of finished broadcasts;
// each is a walk over several keys that must not interleave with the other.
std::mutex g_savedEntriesMutex;

// The results recorded after broadcast.log was last written: the attempts they left. After a
// crash between the two renames of a rewrite the record of the new file has its temporary name.
bool ReplayResults(CBroadcast& b)
{
    // The fingerprint comes from the file on disk, so a record is applied if it was begun for
    // exactly these bytes.
    LogFingerprint file;
    if (!FingerprintFile(b.m_strLogFile, file))
        return false;
    const auto apply = [&](int line, int attemptsLeft) {
        if (line < 0) {
            for (int i = 0; i < b.m_nRecipients; ++i)
                b.m_pRecipients[i].nAttemptsLeft = 0;
        } else if (line < b.m_nRecipients) {
            // Entries arrive in the order they were written and the last one decides: "5 2"
            // followed by "5 1" leaves recipient 5 with one attempt.
            b.m_pRecipients[line].nAttemptsLeft = attemptsLeft;
        }
    };
    const std::string record = ResultJournalPath(b.m_strLogFile);
    const std::string staged = record + ".tmp";
    // The record under its final name is tried first. If it matches, a staged one is a leftover
    // and is removed.
    if (ReplayJournal(record, file, apply)) {
        ::unlink(staged.c_str());
        return true;
    }
    // The staged record gets its final name after it has matched. If the rename fails the result
    // is false, although the attempts have been applied by then.
    if (!ReplayJournal(staged, file, apply) || ::rename(staged.c_str(), record.c_str()) != 0)
        return false;
    files::SyncFolderOf(record);
    return true;
}

std::string LastSavedFolder()
{
    return ReadIniString("Saved Last Broadcasts", "Save", "");
}

// A broadcast whose entry could not be written would silently not come back after a restart.
void ReportNotSaved(const CBroadcast& b, const std::string& reason)
{
    const std::string text = "The broadcast " + b.m_strFolder + " could not be saved (" + reason
        + "): it will not be resumed after a restart.";
    theApp.ReportPortStatus(-1, text);
    ShowUserNotice(text, NoticeIcon::Warning);
}

} // namespace

void CBroadcastApp::SaveBroadcastEntry(CBroadcast* b)
{
    // config.dat first: a key must never name a folder whose settings are not written yet.
    if (!WriteBroadcastConfig(*b)) {
        ReportNotSaved(*b, std::string("config.dat: ") + std::strerror(errno));
        return;
    }
    std::lock_guard entries(g_savedEntriesMutex);
    int free = -1;
    bool listed = false;
    for (int n = 0; n < kSavedKeys; ++n) {
        const std::string value = ReadIniString("Saved Broadcasts", SavedKey(n).c_str(), "");
        if (value.empty()) {
            free = n;
            break;
        }
        // A folder found in the list is not entered again, so saving the same broadcast twice
        // leaves one entry.
        listed = listed || value == b->m_strFolder;
    }
    const bool entry = listed || free < 0 || WriteIniString("Saved Broadcasts", SavedKey(free).c_str(), b->m_strFolder);
    // Written even when the list entry failed, since resend and resume read this value and not the
    // list.
    const bool last = WriteIniString("Saved Last Broadcasts", "Save", b->m_strFolder);
    if (!entry || !last)
        ReportNotSaved(*b, LastSettingsWriteFailure());
}

void CBroadcastApp::RemoveBroadcastEntry(CBroadcast* b)
{
    std::lock_guard entries(g_savedEntriesMutex);
    int found = -1;
    for (int n = 0; n < kSavedKeys && found < 0; ++n)
        if (strcasecmp(ReadIniString("Saved Broadcasts", SavedKey(n).c_str(), "").c_str(), b->m_strFolder.c_str()) == 0)
            found = n;
    if (found < 0)
        return;
    // Moves the later entries down one key and deletes the last one. With A, B, C in Log000 to
    // Log002, removing A writes B to Log000 and C to Log001, then deletes Log002. Copying before
    // deleting means that a crash in between leaves a folder listed twice and loses none. The loop
    // runs up to kSavedKeys itself so that Log127 can be deleted when the list is full.
    for (int n = found + 1; n <= kSavedKeys; ++n) {
        const std::string later = n < kSavedKeys ? ReadIniString("Saved Broadcasts", SavedKey(n).c_str(), "") : "";
        if (later.empty()) {
            ini::DeleteKey(m_szIniFile, "Saved Broadcasts", SavedKey(n - 1));
            break;
        }
        // After a failed write the loop must stop: the next step would overwrite or delete the key
        // that still holds the sole copy of this value.
        if (!WriteIniString("Saved Broadcasts", SavedKey(n - 1).c_str(), later)) {
            ReportPortStatus(
                -1, "The finished broadcast " + b->m_strFolder + " stays listed (" + LastSettingsWriteFailure() + ").");
            break;
        }
    }
}

void CBroadcastApp::ReloadSavedBroadcasts(const char* folder)
{
    std::vector<std::string> folders;
    // A given folder is loaded without a look at the list, so resume also works for a broadcast
    // that is no longer entered there.
    if (folder) {
        folders.emplace_back(folder);
    } else {
        std::set<std::string> seen;
        for (int n = 0; n < kSavedKeys; ++n) {
            const std::string value = ReadIniString("Saved Broadcasts", SavedKey(n).c_str(), "");
            if (value.empty())
                break;
            // A folder listed twice (a crash while the list was being compacted) loads once.
            if (seen.insert(value).second)
                folders.push_back(value);
        }
    }
    for (const std::string& f : folders) {
        CBroadcast* b = new (std::nothrow) CBroadcast;
        if (!b) {
            ReportPortStatus(-1, "Not enough memory to reload broadcast!");
            continue;
        }
        if (!b->m_hMutex) {
            delete b;
            ReportPortStatus(-1, "Unable to create mutex for broadcast!");
            continue;
        }
        // The broadcast belongs to this loop until EnqueueBroadcast accepts it; on both failures
        // it is deleted here.
        if (!ReloadBroadcast(b, f.c_str())) {
            delete b;
        } else if (!EnqueueBroadcast(b)) {
            ReportPortStatus(-1, kQueueFullText);
            delete b;
        }
    }
    // Called after the loop, so the whole list has been gone through before a broadcast is made
    // current.
    MakeFirstQueuedCurrent();
}

// Returns 1 when the broadcast is ready to be queued and 0 after reporting why not. It does not
// delete b on failure; that is left to the caller.
int CBroadcastApp::ReloadBroadcast(CBroadcast* b, const char* folder)
{
    b->m_strFolder = folder;
    b->m_strTestFolder = g_szDataFolder + "/TestPhoneBook";
    b->SetFileNames();

    Host().SetWaitCursor(true);
    // Pass 0 counts the lines that may be recipients, to size the array; pass 1 parses them and
    // can return fewer. A log of 100 such lines with 3 malformed ones allocates 100 recipients and
    // uses 97.
    int n = ReadBroadcastLog(b, 0);
    Host().SetWaitCursor(false);
    if (n == 0) {
        ReportPortStatus(-1, "The broadcast.log file is empty or not found!");
        return 0;
    }
    // A folder whose settings are missing or garbled would send the wrong pages at the wrong time.
    const auto config = ReadBroadcastConfig(b->m_strFolder);
    if (!config) {
        ReportPortStatus(-1, "The config.dat file is missing or invalid!");
        return 0;
    }
    if (!b->AllocateRecipients(n)) {
        ReportPortStatus(-1, "Could not create faxlist!");
        return 0;
    }
    Host().ShowReloadProgress();
    n = ReadBroadcastLog(b, 1);
    Host().SetReloadProgress(100);
    Clock().Sleep(std::chrono::milliseconds(100));
    Host().CloseReloadProgress();
    if (n == 0) {
        ReportPortStatus(-1, "The broadcast.log file contains invalid records only!");
        return 0;
    }
    // Lowered after pass 1, which needs the allocated count as its limit and for the percentage.
    b->m_nRecipients = n;

    b->m_tStart = static_cast<std::time_t>(config->sendTime);
    b->m_tEnd = static_cast<std::time_t>(config->stopTime);
    b->SetColourMode(config->colourFax);
    b->SetFaxFormat(config->faxDpi);
    b->m_strListNames = config->groupNames;
    b->m_nDocPages = config->pageNumber;
    b->m_nImageType = config->imageType;
    b->m_nCoverPages = config->coverPage ? 1 : 0;
    if (b->m_nCoverPages) {
        b->m_bCoverTemplate = config->dinCoverp;
        if (b->m_bCoverTemplate)
            b->m_szCoverTemplate = config->coverFile;
    }
    b->m_FaxParam.compression = config->compression;
    // Reads the colour mode, cover settings and page count, so it has to follow the assignments
    // above.
    if (!CheckPageFiles(*b))
        return 0;

    // The cover counts as one page: three document pages and a cover give 4 pages and an
    // m_nMaxSendTime of 2400.
    b->m_FaxParam.totalPages = b->m_nDocPages + b->m_nCoverPages;
    b->m_nMaxSendTime = b->m_FaxParam.totalPages * 600;
    if (b->m_pStatDoc) {
        b->m_pStatDoc->SetStartTime(b->m_tStart);
        b->m_pStatDoc->SetTotalFaxes(b->m_nRecipients);
    }
    b->RefreshPorts();
    // The replay replaces attempt counts taken from broadcast.log, so it needs the recipients
    // filled in. It runs before PrepareBroadcastLog, which is told whether a record matching the
    // log was found.
    b->PrepareBroadcastLog(ReplayResults(*b));
    return 1;
}

int CBroadcastApp::ReadBroadcastLog(CBroadcast* b, int pass)
{
    // A log that cannot be opened gives 0, as an empty one does; ReloadBroadcast treats both
    // alike.
    std::FILE* f = std::fopen(b->m_strLogFile.c_str(), "rb");
    if (!f)
        return 0;
    // success.log must be loaded before the first FillRecipientFromLog, which uses up its entries.
    if (pass == 1) {
        LoadSentFaxes(b->m_strSuccessLog);
        g_reload.lastPercent = 0;
    }
    int count = 0;
    std::string line;
    bool more = true;
    while (more) {
        line.clear();
        int c;
        // Carriage returns are dropped, so lines ending in CR LF parse like those ending in LF.
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            if (c != '\r')
                line += static_cast<char>(c);
        // Noted here and acted on after the line is handled, so a last line without a newline is
        // not lost.
        more = c != EOF;
        // A read error discards the line begun and returns the count reached so far.
        if (std::ferror(f)) {
            ReportPortStatus(-1, "Error during reading log file!");
            break;
        }
        // Applied in both passes, so a short line neither takes up room nor becomes a recipient.
        if (line.size() <= 2)
            continue;
        if (pass == 0) {
            ++count;
        } else if (ParseLogLine(line, g_reload.line) == kLogFieldCount && count < b->m_nRecipients) {
            // The count was checked against m_nRecipients, so a log that has grown since pass 0
            // cannot fill slots beyond the array.
            FillRecipientFromLog(b, count);
            ++count;
        }
    }
    std::fclose(f);
    return count;
}

void CBroadcastApp::FillRecipientFromLog(CBroadcast* b, int n)
{
    // Looked at once per 1000 recipients and shown when the percentage has risen, because an
    // update costs a pause of 10 ms. Of 50000 recipients, number 1000 gives 2 percent. The product
    // is formed in long long so that it cannot overflow an int.
    if (n % 1000 == 0 && b->m_nRecipients > 0) {
        const int percent = static_cast<int>(static_cast<long long>(n) * 100 / b->m_nRecipients);
        if (percent > g_reload.lastPercent) {
            g_reload.lastPercent = percent;
            m_nReloadPercent = percent;
            Host().SetReloadProgress(percent);
            Clock().Sleep(std::chrono::milliseconds(10));
        }
    }
    b->ResetRecipient(n);
    BroadcastRecipient& r = b->m_pRecipients[n];
    const auto& field = g_reload.line.field;
    SetRecipientField(r.szName, field[0].c_str());
    SetRecipientField(r.szCompany, field[1].c_str());
    SetRecipientField(r.szFaxNumber, field[2].c_str());
    SetRecipientField(r.szTitle, field[3].c_str());
    SetRecipientField(r.szZip, field[4].c_str());
    SetRecipientField(r.szAddress1, field[5].c_str());
    SetRecipientField(r.szAddress2, field[6].c_str());
    SetRecipientField(r.szPhone, field[7].c_str());
    SetRecipientField(r.szDepartment, field[8].c_str());
    SetRecipientField(r.szCity, field[9].c_str());
    SetRecipientField(r.szState, field[10].c_str());
    // The count as of the last rewrite of broadcast.log; ReplayResults may replace it with a newer
    // one.
    r.nAttemptsLeft = ini::ParseLeadingInt(field[12]);
    SetRecipientField(r.szOriginalNumber, field[13].c_str());

    // A fax that went through just before the program ended may still stand in broadcast.log:
    // success.log has the last word, and the recipient is not sent again.
    const auto sent = g_reload.sent.find({ r.szName, r.szCompany, r.szFaxNumber });
    // A success line settles one recipient. If two recipients are equal and success.log holds one
    // such line, the first is marked done and the second is still sent.
    if (sent != g_reload.sent.end() && sent->second > 0) {
        --sent->second;
        r.bDone = 1;
    }
}

bool CBroadcastApp::IsResendLastBroadcastEnabled() const
{
    return g_pCurrentBroadcast.load() == nullptr;
}

void CBroadcastApp::OnResendLastBroadcast()
{
    const std::string last = LastSavedFolder();
    if (last.empty())
        return;
    const std::string lastConfig = ConfigFilePath(last);
    // Original.log is required, not broadcast.log, because the copy starts from the original list.
    // For the pages either form is enough here; the setting read further down decides which is
    // copied.
    if (!FileExists(last + "/Original.log") || !FileExists(lastConfig)
        || !(FileExists(last + "/docpages.tif") || FileExists(ColourPagePath(last, 1)))) {
        Host().ShowError("There is not enough information for resending last broadcast.");
        return;
    }
    const std::time_t now = Clock().Now();
    std::tm tm {};
    localtime_r(&now, &tm);
    char name[64];
    std::snprintf(name, sizeof name, "/Broadcasts/%.2d_%.2d_%.4d_%.2d_%.2d_%.2d", tm.tm_mon + 1, tm.tm_mday,
        tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    ::mkdir((g_szDataFolder + "/Broadcasts").c_str(), 0755);
    const std::string wanted = g_szDataFolder + name;
    // The wanted name is exact to the second, so two resends within one second ask for the same
    // folder. From here on the returned name counts.
    const std::string folder = MakeUniqueFolder(wanted);
    if (folder.empty()) {
        char text[1024];
        std::snprintf(text, sizeof text, "Error creating [%s] directory.", wanted.c_str());
        Host().ShowError(text);
        return;
    }
    const auto copyFailed = [&] {
        char text[1024];
        std::snprintf(text, sizeof text, "Error copying files to the [%s] directory.", folder.c_str());
        Host().ShowError(text);
    };
    // Original.log becomes the broadcast.log of the copy. Neither success.log nor the result
    // record is copied, so no recipient starts out as done and no used attempts carry over.
    if (!CopyFileNew(last + "/Original.log", folder + "/broadcast.log")
        || !CopyFileNew(lastConfig, ConfigFilePath(folder))) {
        copyFailed();
        return;
    }
    const ini::Snapshot lastSettings(lastConfig);
    // Without colour the pages are copied as one docpages.tif; with it, one file per page from 1
    // to PageNumber.
    if (lastSettings.readInt("Config", "Color Fax", 0) == 0) {
        if (!CopyFileNew(last + "/docpages.tif", folder + "/docpages.tif")) {
            copyFailed();
            return;
        }
    } else {
        const int pages = lastSettings.readInt("Config", "PageNumber", 0);
        for (int p = 1; p <= pages; ++p)
            if (!CopyFileNew(ColourPagePath(last, p), ColourPagePath(folder, p))) {
                copyFailed();
                return;
            }
    }
    // A fixed cover page goes along, or every recipient of the copy would fail on it.
    for (const char* cover : { "/coverpage.tif", "/coverpage.jpg" })
        if (FileExists(last + cover) && !CopyFileNew(last + cover, folder + cover)) {
            copyFailed();
            return;
        }
    // Lets the copy be the source of a later resend, which requires this file.
    if (!CopyFileNew(last + "/Original.log", folder + "/Original.log")) {
        copyFailed();
        return;
    }
    // The copied config.dat still holds the times of the earlier broadcast. They are replaced by
    // no end time and a start now, before ReloadSavedBroadcasts reads the file.
    ini::WriteString(ConfigFilePath(folder), "Config", "StopTime", "-1");
    ini::WriteString(ConfigFilePath(folder), "Config", "SendTime", std::to_string(static_cast<long long>(now)));
    ReloadSavedBroadcasts(folder.c_str());
}

bool CBroadcastApp::IsResumeLastBroadcastEnabled() const
{
    bool anyOpen = false;
    {
        // The lock covers the walk over the ports and is released before the file check.
        std::lock_guard table(m_PortTableLock);
        for (TCCommPure* port : m_pPorts)
            anyOpen = anyOpen || (port && IsPortOpen(port));
    }
    const std::string last = LastSavedFolder();
    return anyOpen && g_pCurrentBroadcast.load() == nullptr && !last.empty() && FileIsNonEmpty(last + "/broadcast.log");
}

void CBroadcastApp::OnResumeLastBroadcast()
{
    const std::string last = LastSavedFolder();
    // Loads the folder in place, unlike a resend. Its success.log and result record still apply,
    // so recipients already reached are marked done and the others go on with the attempts they
    // have left.
    if (!last.empty())
        ReloadSavedBroadcasts(last.c_str());
}
