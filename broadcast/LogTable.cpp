/*
 * Reads a log file into five-column viewer rows and builds the texts shown with them. ReadLogTable
 * splits each line with ParseLogLine, and the field count decides between a broadcast and a
 * success record before RowOf picks the columns. The pieces of the caption come from elsewhere:
 * the path tells a test log, and the configuration file in the log's folder gives the start time.
 */
#include "broadcast/LogTable.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "broadcast/BroadcastConfig.h"
#include "broadcast/LogRecords.h"
#include "broadcast/ParseLogLine.h"
#include "outside/faxline/LogLines.h"
#include "outside/platform/IniFile.h"

namespace {

LogTableRow RowOf(const LogFields& f, int count)
{
    if (count == kLogFieldCount)
        return { f.field[0], f.field[1], f.field[2], f.field[11], f.field[12] };
    const std::string& start = f.field[3];
    // FormatSuccessLogRecord puts the month first without a leading zero, so a start it wrote
    // begins with 1 to 9. A fourth field that begins otherwise is shown as it stands, without the
    // labels.
    if (!start.empty() && start[0] >= '1' && start[0] <= '9')
        return { f.field[0], f.field[1], f.field[2], "Start: " + start, "Duration: " + f.field[4] };
    return { f.field[0], f.field[1], f.field[2], start, f.field[4] };
}

// A line as it was read with its line end, for the rule that short lines are no records.
size_t LengthWithLineEnd(const std::string& line, bool ended)
{
    return line.size() + (ended ? 1 : 0);
}

} // namespace

LogTable ReadLogTable(const std::string& path)
{
    LogTable table;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        table.error = "Error during reading log file!";
        return table;
    }
    table.rows.reserve(100);
    std::string line;
    LogFields fields;
    while (std::getline(in, line)) {
        // getline drops the LF but keeps a CR, so a blank CR LF line counts 1 + 1 = 2 and is
        // skipped. Hitting the end of the file while reading a line means there was no LF to
        // count.
        if (LengthWithLineEnd(line, !in.eof()) <= 2)
            continue;
        const int count = ParseLogLine(line, fields);
        if (count != kLogFieldCount && count != 5) {
            table.error = "Bad log file format!";
            return table;
        }
        if (count == 5)
            table.successLog = true;
        table.rows.push_back(RowOf(fields, count));
    }
    // The loop ends in the same way at a plain end of file; bad() singles out a read failure.
    if (in.bad())
        table.error = "Error during reading log file!";
    return table;
}

bool IsTestLogPath(const std::string& path)
{
    return path.find("TestPhoneBook") != std::string::npos;
}

std::string LogStartedSuffix(const std::string& logPath)
{
    const std::string folder = std::filesystem::path(logPath).parent_path().string();
    const std::string config = ConfigFilePath(folder);
    if (!std::filesystem::exists(config))
        return {};
    const std::string text = ini::ReadString(config, "Config", "SendTime", "-1");
    char* end = nullptr;
    const long long sendTime = std::strtoll(text.c_str(), &end, 10);
    // With no number to read, strtoll leaves end at the start of the text. That and -1, which is
    // also the default for a missing key, mean no start time.
    if (end == text.c_str() || sendTime == -1)
        return {};
    return LocalTimeText(static_cast<std::time_t>(sendTime), " started %m/%d/%Y at %H:%M");
}

std::string LogViewerTitle(bool successLog, bool testLog, const std::string& suffix, size_t rows)
{
    const std::string count = " (Number of Items: " + std::to_string(rows) + ")";
    if (testLog)
        return "Last Phone Book Test Log" + count;
    return (successLog ? "Success Log" : "Broadcast Log") + suffix + count;
}

std::string FormatSavedLogRow(const LogTableRow& row)
{
    return "\"" + LogFieldText(row[0].c_str()) + "\",\"" + LogFieldText(row[1].c_str()) + "\",\""
        + LogFieldText(row[2].c_str()) + "\",\"" + row[3] + "\"\n";
}
