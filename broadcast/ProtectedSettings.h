#pragma once

#include <string>

// Program-ini settings kept sealed (the calling-card number and PIN). A value found in clear
// is still read; nothing of these values is ever logged.
std::string ReadProtectedIniString(const char* section, const char* key, size_t maxBytes);
// False when the key file cannot be had or the ini cannot be written.
bool WriteProtectedIniString(const char* section, const char* key, const std::string& clear);
// The per-user key file of the sealed settings.
std::string ProtectedKeyFile();
