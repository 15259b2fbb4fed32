/*
 * Validates UTF-8, converts it to and from Windows-1252, and cuts it at character boundaries.
 * SequenceLength decides what is well formed, both for the validity check and for the conversion
 * to Windows-1252. One table serves both directions, by index when reading Windows-1252 and by
 * search when writing it. FromOutsideFile tries UTF-8 first and falls back to Windows-1252.
 */
#include "outside/platform/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace text {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at the start of s, or 0.
size_t SequenceLength(std::string_view s)
{
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Reads the first byte without asking, so s must not be empty; both callers loop only while
    // text remains.
    unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned lowest;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte leads begin at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n)
        return 0;
    // Keeps the payload bits of the lead byte: for n = 3 the mask is 0x7F >> 3 = 0x0F.
    unsigned cp = c & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if (!IsContinuation(b(i)))
            return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the last code point: E0 80 80 decodes to
    // 0, below 0x800, and F4 90 80 80 to 0x110000.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Writes three bytes at most, enough for code points up to 0xFFFF; the callers pass table entries,
// U+FFFD or single byte values. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Code points of 0x80-0x9F in Windows-1252; 0 marks the undefined ones.
constexpr unsigned short kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[cut] is the first byte left out, and exists because the text is longer than maxBytes.
    // For C3 A9 with maxBytes 1 it is A9, a continuation byte, so cut drops to 0 and the result is
    // empty.
    size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the character the cut falls in.
    while (cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut])))
        --cut;
    return text.substr(0, cut);
}

size_t CopyToFixed(char* buffer, size_t size, std::string_view text)
{
    if (size == 0)
        return 0;
    // One byte is held back for the terminator, so a size of 1 stores just an empty string.
    std::string_view part = Utf8Prefix(text, size - 1);
    if (!part.empty()) // an empty view may hold no pointer at all
        std::memcpy(buffer, part.data(), part.size());
    buffer[part.size()] = '\0';
    return part.size();
}

bool IsValidUtf8(std::string_view s)
{
    while (!s.empty()) {
        size_t n = SequenceLength(s);
        if (n == 0)
            return false;
        s.remove_prefix(n);
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendUtf8(out, kHighControls[c - 0x80] ? kHighControls[c - 0x80] : 0xFFFD);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t n = SequenceLength(text);
        if (n == 0)
            return std::nullopt;
        // The mask is 0x7F for one byte, then 0x1F, 0x0F and 0x07 for two, three and four.
        unsigned cp = static_cast<unsigned char>(text[0]) & (0xFF >> (n == 1 ? 1 : n + 1));
        for (size_t i = 1; i < n; ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        text.remove_prefix(n);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        // cp is at least 0x80 here, so it cannot match the zeros that mark undefined codes.
        const unsigned short* found = std::find(std::begin(kHighControls), std::end(kHighControls), cp);
        if (found == std::end(kHighControls))
            return std::nullopt;
        // The position gives the byte: entry 5 becomes 0x85.
        out += char(0x80 + (found - std::begin(kHighControls)));
    }
    return out;
}

std::string FromOutsideFile(std::string_view bytes)
{
    // substr clips to what is there, so input shorter than three bytes just fails to match. The
    // mark goes before the check, so it is dropped even when the rest is read as Windows-1252.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

} // namespace text
