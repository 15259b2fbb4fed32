#pragma once

#include <string>
#include <string_view>

// A message with its one "%s" filled in.
inline std::string WithText(const char* format, std::string_view text)
{
    std::string out = format;
    auto at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, text);
    return out;
}
