#include "outside/listdb/RecordCodec.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "outside/platform/TextCodec.h"

namespace {

std::string_view Trimmed(const uint8_t* bytes, size_t width)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    // Stored text is padded with blanks (ours) or ended by a zero byte (some other programs):
    // the padding is passed over eight bytes at a time, most fields being mostly padding.
    static constexpr char kBlanks[8] = { ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ' };
    size_t n = width;
    while (n >= 8 && memcmp(text + n - 8, kBlanks, 8) == 0)
        n -= 8;
    while (n > 0 && text[n - 1] == ' ')
        --n;
    // The first zero byte, eight bytes at a time: a word holds one when subtracting one from
    // each byte borrows into a byte whose top bit was clear.
    size_t end = 0;
    for (uint64_t word; end + 8 <= n; end += 8) {
        memcpy(&word, text + end, 8);
        if ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL)
            break;
    }
    while (end < n && text[end] != '\0')
        ++end;
    n = end;
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return { text, n };
}

// Text cut to maxBytes without splitting a character; most texts fit, and need no call.
std::string_view FitUtf8(std::string_view text, size_t maxBytes)
{
    return text.size() <= maxBytes ? text : text::Utf8Prefix(text, maxBytes);
}

// Numbers may also be stored as dBASE IV floating point columns.
bool SameKind(char stored, char ours)
{
    return stored == ours || (ours == 'N' && stored == 'F');
}

// How keys are folded: ASCII letters only, since the hashes kept in index files depend on it.
char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string KeyOf(std::string_view text, KeyForm form)
{
    std::string key;
    key.reserve(text.size());
    for (char c : text) {
        switch (form) {
        case KeyForm::Exact:
            key.push_back(c);
            break;
        case KeyForm::Upper:
            key.push_back(UpperAscii(c));
            break;
        case KeyForm::Digits:
            if (IsDigit(c))
                key.push_back(c);
            break;
        }
    }
    return key;
}

bool RecordCodec::Bind(const TableSchema& schema, const std::vector<DbfFile::Field>& fields, uint32_t recordLength,
    const CodePage* codePage)
{
    m_schema = &schema;
    m_codePage = codePage;
    m_recordLength = recordLength;
    m_slots.assign(schema.fields.size(), Slot {});
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        for (size_t c = 0; c < fields.size(); ++c) {
            if (strcasecmp(fields[c].name.c_str(), schema.fields[i].dbfName) == 0
                && SameKind(fields[c].type, schema.fields[i].dbfType)) {
                m_slots[i] = Slot { int(c), fields[c].offset, fields[c].width };
                break;
            }
        }
    }
    for (int needed : { schema.primary.field, schema.secondary.field })
        if (needed >= 0 && m_slots[size_t(needed)].column < 0)
            return false;
    return true;
}

void RecordCodec::Encode(const void* record, const uint8_t* base, uint8_t* out) const
{
    if (base)
        memcpy(out, base, m_recordLength);
    else
        memset(out, ' ', m_recordLength);
    out[0] = ' ';
    for (size_t i = 0; i < m_slots.size(); ++i)
        EncodeField(record, int(i), out);
}

void RecordCodec::EncodeField(const void* record, int schemaField, uint8_t* out) const
{
    const Slot& slot = m_slots[size_t(schemaField)];
    if (slot.column < 0)
        return;
    const SchemaField& f = m_schema->fields[size_t(schemaField)];
    const uint8_t* in = static_cast<const uint8_t*>(record) + f.recordOffset;
    uint8_t* dst = out + slot.offset;
    memset(dst, ' ', slot.width);
    if (f.dbfType == 'N') {
        int32_t value;
        memcpy(&value, in, sizeof value);
        char digits[16];
        char* end = digits + sizeof digits;
        char* p = end;
        int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
        do {
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (value < 0)
            *--p = '-';
        size_t n = size_t(end - p);
        if (n > slot.width)
            memset(dst, '*', slot.width); // dBASE's mark for a number too wide for its column
        else
            memcpy(dst + slot.width - n, p, n);
        return;
    }
    // Never read past the caller's field, even when it carries no terminator, and cut the text
    // to what the field can hold without splitting a character.
    const char* src = reinterpret_cast<const char*>(in);
    std::string_view text = FitUtf8(std::string_view(src, strnlen(src, f.recordWidth)), f.recordWidth - 1u);
    if (m_codePage) {
        std::string stored = m_codePage->Encode(text, slot.width);
        memcpy(dst, stored.data(), stored.size());
    } else {
        text = FitUtf8(text, slot.width);
        memcpy(dst, text.data(), text.size());
    }
}

void RecordCodec::Decode(const uint8_t* stored, void* record) const
{
    auto* out = static_cast<uint8_t*>(record);
    memset(out, 0, m_schema->recordSize);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // A field the table lacks stays zero.
        if (m_slots[i].column < 0)
            continue;
        const SchemaField& f = m_schema->fields[i];
        if (f.dbfType == 'N') {
            int32_t value = FieldNumber(stored, int(i));
            memcpy(out + f.recordOffset, &value, sizeof value);
            continue;
        }
        std::string decoded;
        std::string_view text = FieldText(stored, int(i));
        if (m_codePage)
            text = decoded = m_codePage->Decode(text);
        text = FitUtf8(text, f.recordWidth - 1u);
        if (!text.empty()) // a column the table lacks has no text at all, not even a pointer
            memcpy(out + f.recordOffset, text.data(), text.size());
    }
}

std::string_view RecordCodec::FieldText(const uint8_t* stored, int schemaField) const
{
    const Slot& slot = m_slots[size_t(schemaField)];
    if (slot.column < 0)
        return {};
    return Trimmed(stored + slot.offset, slot.width);
}

int32_t RecordCodec::FieldNumber(const uint8_t* stored, int schemaField) const
{
    std::string_view text = FieldText(stored, schemaField);
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (negative || (i < text.size() && text[i] == '+'))
        ++i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    return int32_t(negative ? -value : value);
}

bool RecordCodec::KeyEmpty(const uint8_t* stored, const SchemaKey& key) const
{
    std::string_view text = FieldText(stored, key.field);
    if (key.form != KeyForm::Digits)
        return text.empty();
    return std::none_of(text.begin(), text.end(), IsDigit);
}

uint64_t RecordCodec::KeyHash(const uint8_t* stored, const SchemaKey& key) const
{
    std::string_view text = FieldText(stored, key.field);
    if (key.form == KeyForm::Exact)
        return std::hash<std::string_view> {}(text);
    // Fields are at most 255 bytes: the folded form fits a buffer on the stack.
    char folded[256];
    size_t n = 0;
    for (char c : text) {
        if (key.form == KeyForm::Upper)
            folded[n++] = UpperAscii(c);
        else if (IsDigit(c))
            folded[n++] = c;
    }
    return std::hash<std::string_view> {}(std::string_view(folded, n));
}

bool RecordCodec::SameKey(const uint8_t* a, const uint8_t* b, const SchemaKey& key) const
{
    std::string_view x = FieldText(a, key.field);
    std::string_view y = FieldText(b, key.field);
    switch (key.form) {
    case KeyForm::Exact:
        return x == y;
    case KeyForm::Upper:
        return x.size() == y.size()
            && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) { return UpperAscii(p) == UpperAscii(q); });
    case KeyForm::Digits:
        break;
    }
    // The digits of both, in order, with whatever stands between them passed over.
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        while (i < x.size() && !IsDigit(x[i]))
            ++i;
        while (j < y.size() && !IsDigit(y[j]))
            ++j;
        if (i == x.size() || j == y.size())
            return i == x.size() && j == y.size();
        if (x[i++] != y[j++])
            return false;
    }
}

uint64_t RecordCodec::IdentityHash(const uint8_t* stored) const
{
    uint64_t hash = 0x84222325CBF29CE4ULL;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_schema->fields[i].identity)
            continue;
        hash ^= std::hash<std::string_view> {}(FieldText(stored, int(i))) + 0x9E3779B97F4A7C15ULL;
        hash *= 0x100000001B3ULL;
        hash ^= hash >> 29;
    }
    return hash;
}

bool RecordCodec::SameIdentity(const uint8_t* a, const uint8_t* b) const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_schema->fields[i].identity && FieldText(a, int(i)) != FieldText(b, int(i)))
            return false;
    return true;
}

bool RecordCodec::SameLookupFields(const uint8_t* a, const uint8_t* b) const
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& slot = m_slots[i];
        bool looked
            = m_schema->fields[i].identity || int(i) == m_schema->primary.field || int(i) == m_schema->secondary.field;
        if (looked && slot.column >= 0 && memcmp(a + slot.offset, b + slot.offset, slot.width) != 0)
            return false;
    }
    return true;
}
