/*
 * Trims, checks and proposes list names; CheckListName does not trim, so TrimListName has to run
 * before it.
 */
#include "lists/ListNames.h"

#include <cstdio>

#include "shell/FieldHelpers.h"

std::string TrimListName(std::string_view name)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && blank(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

ListNameCheck CheckListName(std::string_view name)
{
    if (name.empty())
        return ListNameCheck::Empty;
    if (name.size() > kMaxListNameLength)
        return ListNameCheck::TooLong;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed and being taken
    // for control characters. A zero byte is caught here, before c_str() would hide what follows
    // it.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return ListNameCheck::ControlCharacter;
    if (!IsValidFileName(std::string(name).c_str()))
        return ListNameCheck::ForbiddenCharacter;
    return ListNameCheck::Ok;
}

namespace {
std::string DatedName(const char* format, const std::tm& date)
{
    char text[64];
    // tm counts months from 0 and years from 1900: 5 March 2024 is held as 5, 2 and 124 and gives
    // 05032024.
    snprintf(text, sizeof text, format, date.tm_mday, date.tm_mon + 1, date.tm_year + 1900);
    return text;
}
} // namespace

std::string ProposedFaxListName(const std::tm& date)
{
    return DatedName("New List %02d%02d%04d", date);
}

std::string ProposedRemoveListName(const std::tm& date)
{
    return DatedName("New Remove List %02d%02d%04d", date);
}

bool IsMasterRemoveList(std::string_view name)
{
    return name == kMasterRemoveListName;
}
