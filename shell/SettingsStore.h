#pragma once

#include <cstddef>
#include <string>

// Reads and writes of the program ini (CBroadcastApp::m_szIniFile). Every reader passes
// its own default; numbers and flags are written as decimal text.
int ReadIniInt(const char* section, const char* key, int def);
// False when the file cannot be written (see LastSettingsWriteFailure).
bool WriteIniInt(const char* section, const char* key, int value);

// The profile (profile.ini in the user data folder): the recent files and the phone-book
// test's values.
std::string ProfileFilePath();
int ReadProfileInt(const char* section, const char* key, int def);
void WriteProfileInt(const char* section, const char* key, int value);

// At most 259 bytes, as a 260-byte buffer would hold.
std::string ReadIniString(const char* section, const char* key, const char* def);

// Reads into the caller's buffer of the given size; returns the bytes stored.
size_t ReadIniStringBuf(const char* section, const char* key, const char* def, char* buffer, size_t size);

// Writes the text unchanged. A text holding CR, LF or NUL is refused (false): it could
// add keys of its own to the file.
bool WriteIniString(const char* section, const char* key, const std::string& text);

// Why the last write above failed on this thread: the file and the reason.
std::string LastSettingsWriteFailure();
