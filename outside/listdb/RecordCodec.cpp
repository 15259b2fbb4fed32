#include "outside/listdb/RecordCodec.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::string_view Trimmed(const uint8_t* bytes, size_t width)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    size_t n = strnlen(text, width);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return { text, n };
}

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

std::string_view CutUtf8(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t cut = limit;
    while (cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut])))
        --cut;
    return text.substr(0, cut);
}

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
            key.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
            break;
        case KeyForm::Digits:
            if (c >= '0' && c <= '9')
                key.push_back(c);
            break;
        }
    }
    return key;
}

bool RecordCodec::Bind(const TableSchema& schema, const std::vector<DbfFile::Field>& fields, uint32_t recordLength)
{
    m_schema = &schema;
    m_recordLength = recordLength;
    m_slots.assign(schema.fields.size(), Slot {});
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        for (size_t c = 0; c < fields.size(); ++c) {
            if (strcasecmp(fields[c].name.c_str(), schema.fields[i].dbfName) == 0) {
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
    const auto* in = static_cast<const uint8_t*>(record);
    if (base)
        memcpy(out, base, m_recordLength);
    else
        memset(out, ' ', m_recordLength);
    out[0] = ' ';
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& slot = m_slots[i];
        if (slot.column < 0)
            continue;
        const SchemaField& f = m_schema->fields[i];
        uint8_t* dst = out + slot.offset;
        memset(dst, ' ', slot.width);
        if (f.dbfType == 'N') {
            int32_t value;
            memcpy(&value, in + f.recordOffset, sizeof value);
            char digits[16];
            int n = snprintf(digits, sizeof digits, "%d", value);
            if (n > slot.width)
                memset(dst, '*', slot.width); // dBASE's mark for a number too wide for its column
            else
                memcpy(dst + slot.width - n, digits, size_t(n));
            continue;
        }
        // Never read past the caller's field, even when it carries no terminator, and cut
        // the text to what the field can hold without splitting a character.
        const char* src = reinterpret_cast<const char*>(in + f.recordOffset);
        std::string_view text(src, strnlen(src, f.recordWidth));
        text = CutUtf8(text, std::min<size_t>(f.recordWidth - 1u, slot.width));
        memcpy(dst, text.data(), text.size());
    }
}

void RecordCodec::Decode(const uint8_t* stored, void* record) const
{
    auto* out = static_cast<uint8_t*>(record);
    memset(out, 0, m_schema->recordSize);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const SchemaField& f = m_schema->fields[i];
        if (f.dbfType == 'N') {
            int32_t value = FieldNumber(stored, int(i));
            memcpy(out + f.recordOffset, &value, sizeof value);
            continue;
        }
        std::string_view text = CutUtf8(FieldText(stored, int(i)), f.recordWidth - 1u);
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

std::string RecordCodec::Key(const uint8_t* stored, const SchemaKey& key) const
{
    return KeyOf(FieldText(stored, key.field), key.form);
}

std::string RecordCodec::Identity(const uint8_t* stored) const
{
    std::string identity;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_schema->fields[i].identity)
            continue;
        std::string_view text = FieldText(stored, int(i));
        identity += std::to_string(text.size());
        identity += ':';
        identity += text;
    }
    return identity;
}
