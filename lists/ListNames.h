#pragma once

#include <ctime>
#include <string>
#include <string_view>

inline constexpr const char* kMasterRemoveListName = "MASTERREMOVELIST";
inline constexpr size_t kMaxListNameLength = 100;
inline constexpr size_t kMaxListCommentLength = 254;
inline constexpr const char* kListNameRuleMessage
    = "The list name cannot contain the following characters: \\/:<>?*\" .";

enum class ListNameCheck { Ok, Empty, TooLong, ForbiddenCharacter, ControlCharacter };

// Blanks around a name are dropped: the tables store no trailing blank and a file name
// should not start with one.
std::string TrimListName(std::string_view name);

// A list name becomes the base of a file name: none of \ / : < > ? * " or the full stop
// (the system's file-name rule), not empty, no control character, at most 100 bytes.
ListNameCheck CheckListName(std::string_view name);

// "New List DDMMYYYY" and "New Remove List DDMMYYYY" of the given local date.
std::string ProposedFaxListName(const std::tm& date);
std::string ProposedRemoveListName(const std::tm& date);

// The master remove list is recognised by its exact name.
bool IsMasterRemoveList(std::string_view name);
