#pragma once

#include <array>
#include <string>
#include <vector>

// A broadcast.log, TestPhoneBook.log or success.log read as the rows of the log viewer:
// name, company, fax number and two more columns (status and attempts left, or for a success
// log the start and duration of the fax).
constexpr int kLogTableColumns = 5;
using LogTableRow = std::array<std::string, kLogTableColumns>;

struct LogTable {
    std::vector<LogTableRow> rows;
    bool successLog = false; // a 5-field line was read
    std::string error; // the message that stopped reading; the rows read before it stay
};

// Reads the whole file; a line is read whole, however long.
LogTable ReadLogTable(const std::string& path);

// True for the log of a phone-book test.
bool IsTestLogPath(const std::string& path);

// " started %m/%d/%Y at %H:%M" from the [Config] "SendTime" of config.dat beside the log,
// or "" when there is none.
std::string LogStartedSuffix(const std::string& logPath);

// The viewer's caption for a table of that many rows.
std::string LogViewerTitle(bool successLog, bool testLog, const std::string& suffix, size_t rows);

// One Save As line: "name","company","number","status" with the first three quoted safely.
std::string FormatSavedLogRow(const LogTableRow& row);
