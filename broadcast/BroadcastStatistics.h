#pragma once

#include <string>
#include <vector>

// The Broadcast Statistics rows: one per broadcast folder that has config.dat and a log.
// Listing reads only config.dat; the line counts, which read whole logs, come separately.
struct BroadcastFolderRow {
    std::string folder;
    long long sendTime = -1; // -1: not known ("N/A", after the dated rows)
    std::string started; // "%m/%d/%Y %H:%M" or "N/A"
    std::string lists; // "N/A" when none
    bool hasSuccessLog = false;
    bool hasBroadcastLog = false;
};

struct BroadcastFolderCounts {
    std::string finished; // "Not Finished", "N/A" or "%m/%d/%Y %H:%M"
    long long success = 0;
    long long errors = 0;
};

// The folders under <data folder>/Broadcasts, oldest start first.
std::vector<BroadcastFolderRow> ListBroadcastFolders(const std::string& dataFolder);

// Reads the folder's logs.
BroadcastFolderCounts CountBroadcastFolder(const BroadcastFolderRow& row);

// Lines holding more than a line end; 0 when the file cannot be read.
long long CountNonEmptyLines(const std::string& path);

// The end of the last fax of a success log, its start plus its duration, as
// "%m/%d/%Y %H:%M"; "N/A" when the last line is not such a record.
std::string FinishedTimeOf(const std::string& successLog);

// The log a row opens: its broadcast.log, or success.log when that is missing or empty.
std::string LogToOpen(const std::string& folder);
