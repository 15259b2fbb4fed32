/*
 * Holds the checks on fax numbers and search texts, the stored delimiter setting, and the reading
 * of list names from a catalogue. ReadListNames opens the catalogue, purges it on request, reads
 * it row by row, closes it and sorts the result. Failing to open or count ends the program; a
 * failed row or close does not.
 */
#include "lists/ContactFieldRules.h"

#include <algorithm>

#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/RecordFields.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/FieldHelpers.h"
#include "shell/SettingsStore.h"

bool IsAcceptedFaxNumber(const std::string& faxNumber)
{
    // The last argument is 0 here, which refuses wildcards; CheckSearch passes 1 to admit them.
    return IsValidFaxNumber(faxNumber.c_str(), 0, 0);
}

SearchCheck CheckSearch(const SearchRequest& request)
{
    if (request.pattern.empty())
        return SearchCheck::Empty;
    // Only a search by fax number (0) restricts the characters; the other searches accept any text
    // that is not empty.
    if (request.searchBy == 0 && !IsValidFaxNumber(request.pattern.c_str(), 0, 1))
        return SearchCheck::BadFaxNumber;
    return SearchCheck::Ok;
}

int ReadRemoveListDelimiter()
{
    const int value = ReadIniInt("Phone Book", "Delimiter", 0);
    // A stored 3 or -1 is read as 0.
    return value >= 0 && value <= 2 ? value : 0;
}

void WriteRemoveListDelimiter(int delimiter)
{
    WriteIniInt("Phone Book", "Delimiter", delimiter);
}

std::optional<std::vector<std::string>> ReadListNames(
    ContactListKind kind, const std::string& databaseFolder, bool purgeFirst, ListWorkFeedback& feedback)
{
    const bool fax = kind == ContactListKind::FaxList;
    const std::string path = WithTrailingSeparator(databaseFolder) + (fax ? kFaxListsFile : kRemoveListsFile);
    const int tableKind = fax ? kKindFaxLists : kKindRemoveLists;
    // The empty result lets the caller back out should EndProgramOnListFailure return.
    auto fail = [&](const char* text) -> std::optional<std::vector<std::string>> {
        feedback.Notice(text, NoticeIcon::None);
        EndProgramOnListFailure();
        return std::nullopt;
    };
    int error = 0;
    DBHANDLE catalogue = fax ? FaxListsDatabase_Open(path.c_str(), &error)
                             : RemoveLists_DatabaseOpen(path.c_str(), &error, "LISTNAME");
    if (!catalogue || error != 0)
        return fail("Error opening the database");
    // Comes before the count, so that the loop runs over the purged table.
    if (purgeFirst)
        Database_Pack(catalogue, tableKind);
    int count = 0;
    if ((fax ? FaxLists_GetRecCount(catalogue, &count) : RemoveLists_GetRecCount(catalogue, &count)) != kListDbOk) {
        Database_Close(catalogue, tableKind);
        return fail("Error getting the record count from the database.");
    }
    std::vector<std::string> names;
    names.reserve(size_t(count));
    // Record numbers start at 1. A row that cannot be read is skipped, so there may be fewer names
    // than count.
    for (int recno = 1; recno <= count; ++recno) {
        FaxListEntry faxRow;
        RemoveListEntry removeRow;
        if (fax && FaxLists_GetItem(catalogue, recno, &faxRow) == kListDbOk)
            names.emplace_back(FieldText(faxRow.listName));
        else if (!fax && RemoveLists_GetItem(catalogue, recno, &removeRow) == kListDbOk)
            names.emplace_back(FieldText(removeRow.listName));
    }
    // The names are already read by now, so a failed close is reported but they are still
    // returned.
    if (Database_Close(catalogue, tableKind) != kListDbOk)
        feedback.Notice("Error closing the database.", NoticeIcon::None);
    // Compares bytes, so capitals come before small letters: "Zeta" stands before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}
