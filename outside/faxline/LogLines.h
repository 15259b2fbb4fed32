#pragma once

#include <ctime>
#include <string>
#include <string_view>

// The pieces the layer's trace and log files are written with.

// The moment in local time, laid out by a strftime pattern.
std::string LocalTimeText(std::time_t when, const char* pattern);

// Appends the text to the file, creating it when missing; false when it could not all be written.
bool AppendToFile(const std::string& path, std::string_view text);
