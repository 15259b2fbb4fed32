#pragma once

#include <string>
#include <vector>

// Merging log files into one. Every source is checked before anything is written, and the
// destination is replaced whole (its old lines first when appending), so a refused merge
// leaves it as it was.

// The number of quoted fields of the file's first line (every second double quote), 0 when
// it cannot be read or holds 2 characters or fewer.
int CountLogFields(const std::string& path);

// A path as the merge dialog shows it: below the data folder's Broadcasts folder it reads
// "./" and the rest; otherwise it is shown as it is.
std::string ShownLogPath(const std::string& path, const std::string& dataFolder);

struct LogMergeRequest {
    std::string destination;
    std::string shownDestination;
    bool append = false; // keep the destination's lines in front of the merged ones
    std::vector<std::string> sources; // real paths, in merge order
    std::vector<std::string> shownSources; // as the list shows them, for the messages
};

struct LogMergeResult {
    std::string error; // "" when merged
    int failedSource = -1; // the source the error names, -1 for the destination
};

LogMergeResult MergeLogFiles(const LogMergeRequest& request);
