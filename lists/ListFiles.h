#pragma once

#include <string>
#include <string_view>

struct FaxListEntry;
struct RemoveListEntry;

inline constexpr const char* kFaxListsFile = "FaxLists.dbf";
inline constexpr const char* kRemoveListsFile = "RmvLists.dbf";
inline constexpr const char* kAssignListFile = "AssignList.dbf";
inline constexpr const char* kMasterRemoveListFile = "MASTERREMOVELIST.dbf";
inline constexpr const char* kPhoneBookExtension = ".PHB";
inline constexpr const char* kRemoveListExtension = ".DBF";

// The eight files a new database folder starts with.
inline constexpr const char* kStarterDatabaseFiles[] = { "AssignList.dbf", "AssignList.mdx", "FaxLists.dbf",
    "FaxLists.mdx", "MASTERREMOVELIST.dbf", "MASTERREMOVELIST.mdx", "RmvLists.dbf", "RmvLists.mdx" };

// The database folder always ends with a separator; every list path is the folder followed
// directly by a file name.
std::string WithTrailingSeparator(std::string folder);

// A path cut at its last full stop (a full stop in a folder name does not count).
std::string CutAtLastFullStop(const std::string& path);

// The phone book of a fax list, as the library names it (no extension), from the row's file
// name. False when the row's name is not a plain file name inside the folder.
bool PhoneBookPathOf(const std::string& folder, const FaxListEntry& row, std::string* path);
// The table of a remove list, with its extension.
bool RemoveListPathOf(const std::string& folder, const RemoveListEntry& row, std::string* path);
