#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-8 everywhere. Fixed-width fields hold bytes, and a cut never splits a
// character. Files written on Windows (Windows-1252) are recognised and converted.
namespace text {

// The longest prefix of the text that fits in maxBytes without splitting a character.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

// Copies into a zero-terminated buffer of the given size (at most size - 1 bytes of text,
// whole characters only). Returns the number of bytes stored, without the terminator.
size_t CopyToFixed(char* buffer, size_t size, std::string_view text);

bool IsValidUtf8(std::string_view text);

// Windows-1252 bytes to UTF-8 (the five undefined codes become U+FFFD).
std::string Cp1252ToUtf8(std::string_view bytes);

// Text from an outside file: kept when it is valid UTF-8 (a leading byte order mark is
// dropped), otherwise read as Windows-1252.
std::string FromOutsideFile(std::string_view bytes);

} // namespace text
