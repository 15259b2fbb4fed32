/*
 * Translates single-byte text to UTF-8 and back through two tables built once per code page with
 * iconv. ForLanguageDriver turns a header byte into a shared, cached page. The constructor fills a
 * table from byte to UTF-8 and its reverse from code point to byte, after which Decode and Encode
 * only look things up and need no lock.
 */
#include "outside/listdb/CodePage.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

struct LanguageDriver {
    uint8_t id;
    const char* iconvName;
};

// The language driver bytes of the single-byte code pages dBASE, FoxPro and LibreOffice write.
constexpr LanguageDriver kDrivers[] = { { 0x01, "CP437" }, { 0x02, "CP850" }, { 0x03, "CP1252" }, { 0x04, "MACINTOSH" },
    { 0x26, "CP866" }, { 0x37, "CP850" }, { 0x57, "CP1252" }, { 0x64, "CP852" }, { 0x65, "CP866" }, { 0x66, "CP865" },
    { 0x67, "CP861" }, { 0x6A, "CP737" }, { 0x6B, "CP857" }, { 0x7C, "CP874" }, { 0x7D, "CP1255" }, { 0x7E, "CP1256" },
    { 0xC8, "CP1250" }, { 0xC9, "CP1251" }, { 0xCA, "CP1254" }, { 0xCB, "CP1253" }, { 0xCC, "CP1257" } };

const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// The next code point of UTF-8 text, or UINT32_MAX for a byte that starts no character.
uint32_t NextCodePoint(std::string_view text, size_t* at)
{
    // For C3 A9 the lead byte gives length 2 and leaves 3 under the mask 0x1F; 3 shifted by six
    // bits, joined with 0x29, makes U+00E9. A broken or cut-off sequence advances by one byte
    // only, so reading resumes at the next byte.
    auto byte = [&](size_t i) { return uint8_t(text[i]); };
    uint8_t lead = byte(*at);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || *at + length > text.size()) {
        ++*at;
        return UINT32_MAX;
    }
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(*at + i) & 0xC0) != 0x80) {
            ++*at;
            return UINT32_MAX;
        }
        code = (code << 6) | (byte(*at + i) & 0x3F);
    }
    *at += length;
    return code;
}

} // namespace

CodePage::CodePage(const char* iconvName)
{
    // If iconv does not know the name, every byte decodes to U+FFFD and the reverse table stays
    // empty.
    iconv_t cd = iconv_open("UTF-8", iconvName);
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char out[8];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        if (cd != iconv_t(-1) && iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0)
            m_decoded[size_t(b)].assign(out, size_t(outPtr - out));
        else
            m_decoded[size_t(b)] = kReplacement;
        if (cd != iconv_t(-1))
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t at = 0;
        const std::string& text = m_decoded[size_t(b)];
        // Undefined bytes stay out of the reverse table, or U+FFFD would encode to one of them.
        // Where two bytes share a code point, emplace keeps the lower.
        if (text != kReplacement)
            m_encoded.emplace(NextCodePoint(text, &at), uint8_t(b));
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
}

const CodePage* CodePage::ForLanguageDriver(uint8_t id)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<CodePage>> built;
    for (const LanguageDriver& driver : kDrivers) {
        if (driver.id != id)
            continue;
        std::lock_guard lock(mutex);
        // Keyed by name, so drivers 0x02 and 0x37 share one CP850 page.
        auto& page = built[driver.iconvName];
        if (!page)
            page.reset(new CodePage(driver.iconvName));
        return page.get();
    }
    return nullptr;
}

std::string CodePage::Decode(std::string_view stored) const
{
    std::string text;
    text.reserve(stored.size());
    for (char c : stored)
        text += m_decoded[uint8_t(c)];
    return text;
}

std::string CodePage::Encode(std::string_view utf8, size_t maxBytes) const
{
    std::string stored;
    // Each character takes one stored byte, so stopping at maxBytes never splits one.
    for (size_t at = 0; at < utf8.size() && stored.size() < maxBytes;) {
        auto found = m_encoded.find(NextCodePoint(utf8, &at));
        stored += found != m_encoded.end() ? char(found->second) : '?';
    }
    return stored;
}
