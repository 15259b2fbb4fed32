#pragma once

#include <string>

#include "lists/ContactRows.h"
#include "lists/ContactsFeedback.h"
#include "outside/listdb/ListRecords.h"

// Export lines: every field in double quotes (a quote inside doubled), joined by commas, in
// the field order the import reads back, ended by CR LF. Texts go out as stored.
std::string ExportLine(const ContactRecord& contact);
std::string ExportLine(const RemoveContactRecord& contact);

// The path with ".csv" (file type 1) or ".txt" (any other) appended when the file's own name
// holds no full stop; a full stop in a folder's name does not count.
std::string WithExportExtension(const std::string& path, int fileType);

enum class ExportResult {
    Written,
    ListNotOpened, // the list's contacts could not be opened: the dialog stays open
    WriteFailed, // the file could not be written; an older file of that name is as it was
    Ended, // a failure that ends the program (its message shown)
};

// Writes every contact of the named list, in record order, to the file, which is replaced
// only once it is complete.
ExportResult ExportList(ContactListKind kind, const std::string& databaseFolder, const std::string& listName,
    const std::string& path, ListWorkFeedback& feedback);
