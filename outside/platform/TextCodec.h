#pragma once

#include <cstddef>
#include <optional>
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

// UTF-8 text in Windows-1252, for files kept in that encoding; nothing when the text holds a
// character Windows-1252 lacks (or is not UTF-8).
std::optional<std::string> Utf8ToCp1252(std::string_view text);

// Text from an outside file: kept when it is valid UTF-8 (a leading byte order mark is
// dropped), otherwise read as Windows-1252.
std::string FromOutsideFile(std::string_view bytes);

} // namespace text
