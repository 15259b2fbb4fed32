#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Profile (ini) files with the semantics programs written against Windows expect:
// section and key names compare without regard to ASCII case, the first of duplicate
// sections or keys wins, a value loses its surrounding blanks and one pair of matching
// quotes, an empty value reads as "" (not as the default). A write keeps every other
// line of the file byte for byte (CR LF or LF as found), replaces the file atomically
// and is on disk when the call returns.
//
// Parsed files are cached per path and re-checked with one stat() per call, so an edit
// made by another program takes effect at once. All calls are safe from any thread.
namespace ini {

// The value of [section] key, or nothing when the file, section or key is missing.
std::optional<std::string> ReadValue(const std::string& path, std::string_view section, std::string_view key);

// Integer read: the default when the key is missing, otherwise the decimal number at the
// start of the value (optional minus sign), 0 when the value does not start with one.
int ReadInt(const std::string& path, std::string_view section, std::string_view key, int def);

// String read: the value, or the default when the key is missing.
std::string ReadString(const std::string& path, std::string_view section, std::string_view key, std::string_view def);

// Writes [section] key=value, adding the key, the section or the file when missing.
// Refused (false) when a name or the value holds CR, LF or NUL, a key holds "=" or
// starts with "[", a section holds "]" (errno EINVAL), or the file cannot be written (errno
// says why).
bool WriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value);
bool WriteInt(const std::string& path, std::string_view section, std::string_view key, int value);

// Removes the key (its line) or the whole section. Missing ones are no error.
bool DeleteKey(const std::string& path, std::string_view section, std::string_view key);
bool DeleteSection(const std::string& path, std::string_view section);

// Section names in file order (first of duplicates only), and the keys of one section.
std::vector<std::string> SectionNames(const std::string& path);
std::vector<std::string> KeyNames(const std::string& path, std::string_view section);

// A consistent view of the file for several reads in a row (one stat for all of them).
class Snapshot {
public:
    explicit Snapshot(const std::string& path);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    int readInt(std::string_view section, std::string_view key, int def) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;

    struct Data; // the parsed file, shared with the cache

private:
    std::shared_ptr<const Data> m_data;
};

// The integer rule of ReadInt applied to a value text (exposed for the ini-form files
// that are parsed by other means).
int ParseLeadingInt(std::string_view value);

} // namespace ini
