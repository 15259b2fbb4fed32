#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The single-byte code page a dBASE table declares in its header (the language driver byte),
// so that text written by DOS and Windows programs reads and writes as they wrote it. Tables
// that declare none (ours among them) hold UTF-8.
class CodePage {
public:
    // Null when the byte names no code page we convert (UTF-8 is then read as it stands).
    static const CodePage* ForLanguageDriver(uint8_t id);

    std::string Decode(std::string_view stored) const;
    // At most maxBytes stored bytes; a character the code page lacks becomes '?'.
    std::string Encode(std::string_view utf8, size_t maxBytes) const;

private:
    explicit CodePage(const char* iconvName);

    std::array<std::string, 256> m_decoded;
    std::unordered_map<uint32_t, uint8_t> m_encoded; // code point -> byte
};
