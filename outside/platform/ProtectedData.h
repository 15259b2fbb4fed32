#pragma once

#include <optional>
#include <string>
#include <string_view>

// Secrets kept in settings files (the calling-card number and PIN): sealed with a per-user
// key that lives in a file of mode 0600, so the ini never holds them in clear. A stored
// value without the seal's marker is read as it stands (settings written before protection).
namespace protecteddata {

// The text a sealed value begins with in the ini.
inline constexpr std::string_view kSealMarker = "sealed1:";

// The key file is made on first use (32 random bytes, mode 0600); an existing one that is
// not a regular file owned by this user is refused. Nothing when the key cannot be had.
std::optional<std::string> Seal(const std::string& keyFile, std::string_view clear);

// The clear text of a stored value; a value without the marker is returned unchanged. A
// sealed value that cannot be opened (other key, damaged) gives nothing.
std::optional<std::string> Unseal(const std::string& keyFile, std::string_view stored);

bool IsSealed(std::string_view stored);

} // namespace protecteddata
