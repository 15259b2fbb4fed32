/*
 * Splits one log line in a single pass, with quoted and plain fields read by separate loops that
 * share the position i.
 */
#include "broadcast/ParseLogLine.h"

namespace {

bool IsLineEnd(const std::string& line, size_t i)
{
    return i >= line.size() || line[i] == '\r' || line[i] == '\n';
}

} // namespace

int ParseLogLine(const std::string& line, LogFields& out)
{
    for (std::string& f : out.field)
        f.clear();
    size_t i = 0;
    int j = 0;
    while (!IsLineEnd(line, i) && j < kLogFieldCount) {
        std::string& field = out.field[j];
        if (line[i] == '"') {
            ++i;
            bool inside = true;
            while (!IsLineEnd(line, i) && (inside || line[i] != ',')) {
                const char c = line[i++];
                if (c == '"') {
                    // Each quote flips the state, and one that turns it back on is the second of a
                    // pair, so a doubled quote keeps one character. A comma ends the field only
                    // while the state is off.
                    inside = !inside;
                    if (inside && field.size() < kLogFieldMax)
                        field += c;
                } else if (field.size() < kLogFieldMax) {
                    field += c;
                }
            }
        } else {
            while (!IsLineEnd(line, i) && line[i] != ',') {
                if (field.size() < kLogFieldMax)
                    field += line[i];
                ++i;
            }
        }
        // A comma at the very end of the line opens no further field: a lone x and a comma return
        // 1.
        if (!IsLineEnd(line, i) && line[i] == ',')
            ++i;
        ++j;
    }
    return j;
}
