/*
 * Turns port codes into log names and automatic-port names into codes over one set of number
 * ranges. A name with a board number does not come back whole: "dxxxB1C2" becomes 298 + 2 = 300,
 * and 300 prints as "dxxx2".
 */
#include "ports/PortIdCode.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

std::string PortIdName(int code)
{
    // Tested in this order, as the log has always named them.
    struct Kind {
        int base;
        const char* prefix;
    };
    static const Kind kinds[] = {
        { kPortCodeNms, "NMS_B" },
        { kPortCodeCommetrex, "Cmtrx" },
        { kPortCodeBicom, "BCM_MB" },
        { kPortCodeDialogic, "dxxx" },
        { kPortCodeGammaLink, "Channel" },
    };
    // The bases run from high to low, so the first one not above the code is its kind: 300 passes
    // over 490, 426 and 362 and stops at 298.
    for (const Kind& kind : kinds)
        if (code >= kind.base)
            return kind.prefix + std::to_string(code - kind.base);
    if (code < kPortCodeBrooktrout)
        return "COM" + std::to_string(code);
    return "BChannel" + std::to_string(code - kPortCodeBrooktrout);
}

namespace {

bool StartsWith(const std::string& name, const char* prefix)
{
    return ::strncasecmp(name.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

// The number the name ends with, or 0.
int TrailingNumber(const std::string& name)
{
    size_t start = name.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
        --start;
    // More than six digits also count as 0, which keeps std::stoi within int.
    if (start == name.size() || name.size() - start > 6)
        return 0;
    return std::stoi(name.substr(start));
}

} // namespace

int PortIdCodeOfName(const std::string& name)
{
    if (StartsWith(name, "COM")) {
        const std::string digits = name.substr(3);
        // Only one to three digits may follow, so std::stoi cannot throw; "COM127" gives 127 and
        // "COM128" -1.
        if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            return -1;
        const int n = std::stoi(digits);
        return n < kPortCodeBrooktrout ? n : -1;
    }
    struct Kind {
        const char* prefix;
        int base;
        int end; // first code of the next kind
    };
    // "BChannel" before "Channel"; each as the automatic-port list spells it.
    static const Kind kinds[] = {
        { "Cmtrx", kPortCodeCommetrex, kPortCodeNms },
        { "BCM_MB", kPortCodeBicom, kPortCodeCommetrex },
        { "NMS_B", kPortCodeNms, 1 << 30 },
        { "dxxx", kPortCodeDialogic, kPortCodeBicom },
        { "BChannel", kPortCodeBrooktrout, kPortCodeGammaLink },
        { "Channel", kPortCodeGammaLink, kPortCodeDialogic },
    };
    // The number is held below the next kind's base: "Channel80" would be 308, a Dialogic code,
    // and becomes 297.
    for (const Kind& kind : kinds)
        if (StartsWith(name, kind.prefix))
            return std::min(kind.base + TrailingNumber(name), kind.end - 1);
    return -1;
}
