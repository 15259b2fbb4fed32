#pragma once

#include <optional>
#include <string>

class CBroadcast;

// config.dat of a broadcast folder: one section [Config], keys in the order the program
// has always written them.
std::string ConfigFilePath(const std::string& folder);

// The file's whole text for a broadcast.
std::string FormatBroadcastConfig(const CBroadcast& b);
bool WriteBroadcastConfig(const CBroadcast& b);

// What a reload takes from config.dat, with the reader's defaults.
struct BroadcastConfig {
    long long sendTime = -1;
    long long stopTime = -1;
    std::string groupNames;
    int pageNumber = 0;
    int imageType = 16;
    int coverPage = 0;
    int dinCoverp = 0;
    std::string coverFile;
    int compression = 1;
    int colourFax = 0;
    int faxDpi = 1;
};

// Nothing when the file is missing or its values cannot be a broadcast's (no start time,
// an unknown image type, compression or format, a negative page count).
std::optional<BroadcastConfig> ReadBroadcastConfig(const std::string& folder);
