#pragma once

#include <cstring>
#include <string_view>

#include "outside/platform/TextCodec.h"

// The text of a zero-terminated record field.
template <size_t N> std::string_view FieldText(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

// Copies text into a record field: at most width - 1 bytes, never a split character.
template <size_t N> void SetField(char (&field)[N], std::string_view text)
{
    text = text::Utf8Prefix(text, N - 1);
    memset(field, 0, N);
    memcpy(field, text.data(), text.size());
}
