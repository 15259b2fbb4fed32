/*
 * Cuts one import line into a SplitFields, which holds its own copy of each field's bytes.
 * SplitImportLine clears the object, collects each field in a small buffer and hands it to Append;
 * readers then go through Field, whose views point into the object and go stale once it is cleared
 * and refilled.
 */
#include "import/SplitRecord.h"

#include <cstring>

#include "outside/platform/TextCodec.h"

std::string_view SplitFields::Field(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    return { m_text[size_t(index)].data(), m_length[size_t(index)] };
}

// Checks neither size nor count: the caller keeps the text within kMaxFieldBytes and stops at
// kMaxFields.
void SplitFields::Append(std::string_view text)
{
    auto& slot = m_text[size_t(m_count)];
    std::memcpy(slot.data(), text.data(), text.size());
    m_length[size_t(m_count)] = uint8_t(text.size());
    ++m_count;
}

bool SplitImportLine(std::string_view line, char delimiter, SplitFields& fields, int64_t* truncated)
{
    fields.Clear();
    // With tab as the delimiter, a line of tabs alone is still blank, and the fields stay empty.
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return false;

    // One byte more than a field holds tells a cut field from one that fits exactly.
    char buffer[SplitFields::kMaxFieldBytes + 1];
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && fields.Count() < SplitFields::kMaxFields) {
        size_t length = 0;
        bool cut = false;
        auto take = [&](char c) {
            if (length < sizeof buffer)
                buffer[length++] = c;
            else
                cut = true;
        };
        if (line[i] == '"') {
            bool quoting = true;
            // Traced: "a""b",c gives a"b and c, because the second of two quotes turns quoting on
            // again and is taken.
            for (++i; i < n; ++i) {
                char c = line[i];
                if (c == delimiter && !quoting)
                    break;
                if (c == '"') {
                    quoting = !quoting;
                    if (!quoting)
                        continue; // a closing quote is dropped
                }
                take(c);
            }
        } else {
            for (; i < n && line[i] != delimiter; ++i)
                take(line[i]);
        }
        std::string_view field(buffer, length);
        if (cut || length > SplitFields::kMaxFieldBytes) {
            field = text::Utf8Prefix(field, SplitFields::kMaxFieldBytes);
            ++*truncated;
        }
        fields.Append(field);
        if (i < n)
            ++i; // the delimiter after the field
    }
    return true;
}
