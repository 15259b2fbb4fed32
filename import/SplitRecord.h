#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The fields of one import line: up to 1,000 of up to 63 bytes each (a cut never splits a
// character). Fields past the count read as empty.
class SplitFields {
public:
    static constexpr int kMaxFields = 1000;
    static constexpr size_t kMaxFieldBytes = 63;

    int Count() const { return m_count; }
    // 0-based; empty past the count.
    std::string_view Field(int index) const;

    void Clear() { m_count = 0; }
    void Append(std::string_view text); // text of at most kMaxFieldBytes

private:
    int m_count = 0;
    std::array<uint8_t, kMaxFields> m_length {};
    std::array<std::array<char, kMaxFieldBytes>, kMaxFields> m_text {};
};

// Splits a line at the delimiter with double-quote quoting: a field that starts with a quote
// keeps delimiters until its closing quote, and "" inside quotes is one quote; quotes in a
// field that does not start with one are ordinary characters. A delimiter at the end adds no
// field; one at the start or two in a row give an empty field. A longer field keeps its first
// 63 bytes and raises *truncated once. False for an empty (or all blank) line.
bool SplitImportLine(std::string_view line, char delimiter, SplitFields& fields, int64_t* truncated);
