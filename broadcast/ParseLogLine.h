#pragma once

#include <array>
#include <string>

// One line of broadcast.log, Original.log, TestPhoneBook.log or success.log split into its
// comma-separated fields. A field in double quotes may hold commas; the quotes are dropped
// and a doubled quote inside reads as one. A field keeps at most 255 characters.
constexpr int kLogFieldCount = 14;
constexpr size_t kLogFieldMax = 255;

struct LogFields {
    std::array<std::string, kLogFieldCount> field;
};

// Fills the fields (all cleared first) and returns how many were read, 0 to 14. The line
// ends at its end or at a CR or LF.
int ParseLogLine(const std::string& line, LogFields& out);
