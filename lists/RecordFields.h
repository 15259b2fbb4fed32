#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "outside/platform/TextCodec.h"

// Copies text into a record field: at most width - 1 bytes, never a split character.
template <size_t N> void SetField(char (&field)[N], std::string_view text)
{
    text = text::Utf8Prefix(text, N - 1);
    memset(field, 0, N);
    memcpy(field, text.data(), text.size());
}

template <size_t N> std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// A message with its one "%s" filled in.
inline std::string WithName(const char* format, std::string_view name)
{
    std::string_view text = format;
    auto at = text.find("%s");
    if (at == std::string_view::npos)
        return std::string(text);
    std::string filled(text.substr(0, at));
    filled += name;
    filled += text.substr(at + 2);
    return filled;
}
