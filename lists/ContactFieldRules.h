#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lists/ContactRows.h"
#include "lists/ContactsFeedback.h"

inline constexpr const char* kFaxNumberMessage
    = "The fax number contains invalid character(s).\nCheck Fax Number settings.";

// The fax number of an Add or Change dialog: not empty, only the characters the fax-number
// settings allow (no wildcards).
bool IsAcceptedFaxNumber(const std::string& faxNumber);

enum class SearchCheck { Ok, Empty, BadFaxNumber };
// The search dialog's text: not empty; by fax number, wildcards allowed.
SearchCheck CheckSearch(const SearchRequest& request);

// [Phone Book] "Delimiter" of the remove-list import: 0 comma, 1 blank, 2 tab; any other
// value counts as 0.
int ReadRemoveListDelimiter();
void WriteRemoveListDelimiter(int delimiter);

// The names of every list in the catalogue of that kind, sorted alphabetically, for the
// destination choosers (which first purge the catalogue's deleted rows) and the export
// dialogs. Nothing after a failure that ends the program, its message shown.
std::optional<std::vector<std::string>> ReadListNames(
    ContactListKind kind, const std::string& databaseFolder, bool purgeFirst, ListWorkFeedback& feedback);
