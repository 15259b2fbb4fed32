/*
 * Gathers the figures for past broadcasts from what each one left in its folder, a configuration
 * file and two logs. Listing builds the rows from the configuration and notes which logs exist;
 * counting then takes one row, follows those flags and reads the logs. Nothing is kept between
 * calls, so each call sees the folder as it is at that moment.
 */
#include "broadcast/BroadcastStatistics.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "broadcast/BroadcastConfig.h"
#include "broadcast/ParseLogLine.h"
#include "outside/faxline/LogLines.h"
#include "outside/platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

std::string DateText(std::time_t t)
{
    return LocalTimeText(t, "%m/%d/%Y %H:%M");
}

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The log of that name in the folder, in the letter case the folder has it.
std::string LogIn(const std::string& folder, const std::string& lowerName)
{
    // The exact name is tried first, which saves the folder scan. When nothing matches, this path
    // is returned although no such file exists, so callers must test it or cope with a failed
    // open.
    const std::string exact = folder + "/" + lowerName;
    if (IsFile(exact))
        return exact;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == lowerName)
            return entry.path().string();
    }
    return exact;
}

} // namespace

std::vector<BroadcastFolderRow> ListBroadcastFolders(const std::string& dataFolder)
{
    std::vector<BroadcastFolderRow> rows;
    std::error_code ec;
    // With an error code passed, a missing Broadcasts folder gives an empty loop and so no rows,
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(dataFolder + "/Broadcasts", ec)) {
        if (!entry.is_directory(ec))
            continue;
        BroadcastFolderRow row;
        row.folder = entry.path().string();
        const std::string config = ConfigFilePath(row.folder);
        row.hasBroadcastLog = IsFile(LogIn(row.folder, "broadcast.log"));
        row.hasSuccessLog = IsFile(LogIn(row.folder, "success.log"));
        if (!IsFile(config) || !(row.hasBroadcastLog || row.hasSuccessLog))
            continue;
        const std::string sendTime = ini::ReadString(config, "Config", "SendTime", "-1");
        char* end = nullptr;
        row.sendTime = std::strtoll(sendTime.c_str(), &end, 10);
        // strtoll leaves end at the start of the text when it finds no number, which tells such
        // text from a real 0.
        if (end == sendTime.c_str())
            row.sendTime = -1;
        row.started = row.sendTime == -1 ? "N/A" : DateText(static_cast<std::time_t>(row.sendTime));
        row.lists = ini::ReadString(config, "Config", "GroupNames", "").substr(0, 1023);
        if (row.lists.empty())
            row.lists = "N/A";
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const BroadcastFolderRow& a, const BroadcastFolderRow& b) {
        // Without this test -1 would sort before the real times. Times 300, -1, 100 come out as
        // 100, 300, -1.
        if ((a.sendTime == -1) != (b.sendTime == -1))
            return b.sendTime == -1;
        return a.sendTime < b.sendTime;
    });
    return rows;
}

long long CountNonEmptyLines(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    static constexpr size_t kBlock = 1 << 16;
    std::vector<char> block(kBlock);
    long long lines = 0;
    // Set once the current line holds anything but a carriage return. It lives outside the read
    // loop so that a line split between two blocks counts once.
    bool content = false;
    for (size_t n; (n = std::fread(block.data(), 1, kBlock, f)) > 0;)
        for (size_t i = 0; i < n; ++i) {
            const char c = block[i];
            if (c == '\n') {
                lines += content;
                content = false;
            } else if (c != '\r') {
                content = true;
            }
        }
    std::fclose(f);
    // A last line without a line end still counts: "a", an empty line and an unterminated "b" give
    // 2.
    return lines + content;
}

std::string FinishedTimeOf(const std::string& successLog)
{
    std::ifstream in(successLog, std::ios::binary);
    if (!in)
        return "N/A";
    // The last record is within the file's last few kilobytes, however long its lines are.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A file of 10000 bytes is read from 1808 on, one of 8192 or less from its start.
    const std::streamoff from = std::max<std::streamoff>(0, size - 8192);
    in.seekg(from);
    std::string tail(static_cast<size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    // Trailing line ends go first, or the search below would stop at the last record's own line
    // end and find an empty line.
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r'))
        tail.pop_back();
    const size_t start = tail.rfind('\n');
    const std::string last = start == std::string::npos ? tail : tail.substr(start + 1);
    LogFields f;
    if (ParseLogLine(last, f) != 5)
        return "N/A";
    std::tm tm {};
    int seconds = 0;
    // The fourth field is the start of the fax, the fifth its duration in seconds.
    if (std::sscanf(f.field[3].c_str(), "%d/%d/%d %d:%d:%d", &tm.tm_mon, &tm.tm_mday, &tm.tm_year, &tm.tm_hour,
            &tm.tm_min, &tm.tm_sec)
            != 6
        || std::sscanf(f.field[4].c_str(), "%d", &seconds) != 1)
        return "N/A";
    // std::tm counts months from 0 and years from 1900, so 3/5/2024 becomes 2 and 124. The -1
    // makes mktime work out whether daylight saving time applied.
    tm.tm_mon -= 1;
    tm.tm_year -= 1900;
    tm.tm_isdst = -1;
    const std::time_t began = std::mktime(&tm);
    if (began == -1)
        return "N/A";
    // A start of 3/5/2024 23:59:30 and 45 seconds give "03/06/2024 00:00".
    return DateText(began + seconds);
}

BroadcastFolderCounts CountBroadcastFolder(const BroadcastFolderRow& row)
{
    BroadcastFolderCounts counts;
    const std::string success = LogIn(row.folder, "success.log");
    // The flags date from the listing. A log that was absent then leaves its count at 0.
    if (row.hasSuccessLog) {
        counts.finished = FinishedTimeOf(success);
        counts.success = CountNonEmptyLines(success);
    } else {
        counts.finished = "Not Finished";
    }
    if (row.hasBroadcastLog)
        counts.errors = CountNonEmptyLines(LogIn(row.folder, "broadcast.log"));
    return counts;
}

std::string LogToOpen(const std::string& folder)
{
    const std::string log = LogIn(folder, "broadcast.log");
    std::error_code ec;
    // An empty broadcast.log is passed over. The success.log path is returned without a check that
    // the file exists.
    if (IsFile(log) && fs::file_size(log, ec) > 0)
        return log;
    return LogIn(folder, "success.log");
}
