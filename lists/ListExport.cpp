/*
 * Writes a contact list to a text file of quoted, comma-separated lines. ExportList opens the
 * output, finds the list's table through the catalogue, opens it and turns its records into lines
 * in a memory buffer that goes to the file in chunks. AppendLine holds the line format, which
 * ExportLine shares for single contacts. A failure in the catalogue or in the record count goes
 * through EndProgramOnListFailure, which returns when a handler is set, so the code after it still
 * has to return a result.
 */
#include "lists/ListExport.h"

#include <cstdio>
#include <cstring>

#include "lists/BulkMode.h"
#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/RecordFields.h"
#include "outside/listdb/ListDatabase.h"
#include "outside/platform/SafeFile.h"

namespace {

// The text of a field, without a copy: a million lines are written field by field.
template <size_t N> std::string_view Text(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to its last byte, without a closing zero, is not read
    // past its end. The view points into the record and is good only while that record lives.
    return std::string_view(field, strnlen(field, N));
}

void AppendLine(std::string& out, std::initializer_list<std::string_view> fields)
{
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            out += ',';
        first = false;
        out += '"';
        for (char c : field) {
            // A field holding 5" pipe goes out as "5"" pipe", so the inner quote does not end the
            // field.
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

void AppendLine(std::string& out, const ContactRecord& c)
{
    // Sixteen bytes hold the longest 32-bit number, -2147483648, with its closing zero, so length
    // is the length of the whole text.
    char sent[16];
    const int length = std::snprintf(sent, sizeof sent, "%d", int(c.faxesSent));
    AppendLine(out,
        { Text(c.faxNumber), Text(c.name), Text(c.company), Text(c.title), Text(c.department), Text(c.address),
            Text(c.address2), Text(c.city), Text(c.state), Text(c.zipCode), Text(c.phoneNumber), Text(c.email),
            std::string_view(sent, size_t(length)), Text(c.lastDateSent) });
}

void AppendLine(std::string& out, const RemoveContactRecord& c)
{
    AppendLine(out,
        { Text(c.faxNumber), Text(c.name), Text(c.company), Text(c.dnis), Text(c.callerId), Text(c.dateRemoved),
            Text(c.timeRemoved), Text(c.ipAddress), Text(c.email) });
}

// The list's contacts table, found through its catalogue row.
bool FindListTable(ContactListKind kind, const std::string& folder, const std::string& listName, std::string* path,
    ListWorkFeedback& feedback)
{
    const bool fax = kind == ContactListKind::FaxList;
    const char* file = fax ? kFaxListsFile : kRemoveListsFile;
    const std::string cataloguePath = folder + file;
    int error = 0;
    DBHANDLE catalogue = fax ? FaxListsDatabase_Open(cataloguePath.c_str(), &error)
                             : RemoveLists_DatabaseOpen(cataloguePath.c_str(), &error, "LISTNAME");
    if (!catalogue || error != 0) {
        feedback.Notice(WithName("Error opening the '%s' database.", file), NoticeIcon::None);
        EndProgramOnListFailure();
        return false;
    }
    bool found = false;
    if (fax) {
        FaxListEntry row;
        // Record number 0 means that the name was not found, so it is tested before the row is
        // read, and the path is built from a row that was read without error.
        const int recno = FaxLists_SearchListName(catalogue, listName.c_str());
        found
            = recno != 0 && FaxLists_GetItem(catalogue, recno, &row) == kListDbOk && PhoneBookPathOf(folder, row, path);
    } else {
        RemoveListEntry row;
        const int recno = RemoveLists_SearchListName(catalogue, listName.c_str());
        found = recno != 0 && RemoveLists_GetItem(catalogue, recno, &row) == kListDbOk
            && RemoveListPathOf(folder, row, path);
    }
    // The path has been built by now, so the catalogue can be closed before a failure ends the
    // program.
    Database_Close(catalogue, fax ? kKindFaxLists : kKindRemoveLists);
    if (!found) {
        feedback.Notice(fax ? "Error in FaxLists.dbf" : "Error in RmvLists.dbf", NoticeIcon::None);
        EndProgramOnListFailure();
    }
    return found;
}

} // namespace

std::string ExportLine(const ContactRecord& contact)
{
    std::string line;
    AppendLine(line, contact);
    return line;
}

std::string ExportLine(const RemoveContactRecord& contact)
{
    std::string line;
    AppendLine(line, contact);
    return line;
}

std::string WithExportExtension(const std::string& path, int fileType)
{
    // The search for a full stop starts after the last slash. In "/a.b/list" the name starts at 5,
    // so type 1 gives "/a.b/list.csv", while "/a.b/list.dat" comes back unchanged.
    const size_t nameStart = path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1;
    if (path.find('.', nameStart) != std::string::npos)
        return path;
    return path + (fileType == 1 ? ".csv" : ".txt");
}

ExportResult ExportList(ContactListKind kind, const std::string& databaseFolder, const std::string& listName,
    const std::string& path, ListWorkFeedback& feedback)
{
    const bool fax = kind == ContactListKind::FaxList;
    const std::string folder = WithTrailingSeparator(databaseFolder);
    // The new file takes the old one's name only when it is complete.
    files::PendingFile out(path);
    // An output that cannot be created is found out before any table is opened.
    if (!out.IsOpen()) {
        feedback.Notice(WithName("Cannot create the '%s' file.", path), NoticeIcon::Exclamation);
        return ExportResult::WriteFailed;
    }
    std::string table;
    if (!FindListTable(kind, folder, listName, &table, feedback))
        return ExportResult::Ended;

    int error = 0;
    DBHANDLE contacts
        = fax ? CL_OpenPhoneBook(table.c_str(), &error) : Remove_DatabaseOpen(table.c_str(), &error, "RMV_PHONE");
    if (!contacts || error != 0) {
        feedback.Notice(WithName("Error opening the '%s' database.", listName), NoticeIcon::None);
        return ExportResult::ListNotOpened;
    }
    // A failed close is shown to the operator but does not change the result of the export.
    auto closeContacts = [&] {
        if ((fax ? CL_ClosePhoneBook(contacts) : Database_Close(contacts, kKindRemoveList)) != kListDbOk)
            feedback.Notice(WithName("Error closing the '%s' database.", listName), NoticeIcon::None);
    };
    int count = 0;
    if ((fax ? CL_GetRecCount(contacts, &count) : Remove_GetRecCount(contacts, &count)) != kListDbOk) {
        feedback.Notice(WithName("Error handling the '%s' database.", listName), NoticeIcon::None);
        closeContacts();
        EndProgramOnListFailure();
        return ExportResult::Ended;
    }

    // The block ends bulk mode, the busy cursor and the progress before the table is closed.
    bool written = true;
    {
        ProgressSteps progress(&feedback, count);
        BusyCursor wait(feedback);
        // One pass from the first record to the last: the database's bulk mode spares each read
        // its look for another program's edits of the file.
        BulkMode bulk;
        if (fax)
            bulk.PhoneBook(contacts);
        else
            bulk.RemoveList(contacts);
        constexpr size_t kChunk = 1 << 20;
        std::string buffer;
        // The extra 4096 bytes leave room for the line that takes the buffer past the chunk size
        // before it is written and cleared.
        buffer.reserve(kChunk + 4096);
        // Records are numbered from 1, and a failed write ends the loop.
        for (int recno = 1; recno <= count && written; ++recno) {
            // Deleted slots not yet packed away hold no contact.
            if (fax) {
                ContactRecord record;
                if (CL_GetItem(contacts, &record, recno) == kListDbOk)
                    AppendLine(buffer, record);
            } else {
                RemoveContactRecord record;
                if (Remove_GetItem(contacts, recno, &record) == kListDbOk)
                    AppendLine(buffer, record);
            }
            if (buffer.size() >= kChunk) {
                written = out.Write(buffer);
                buffer.clear();
            }
            progress.Advance();
        }
        // The last lines, less than one chunk, go out here; after a failed write they are skipped.
        written = written && out.Write(buffer);
    }
    closeContacts();
    // Replace runs only after a complete write, so a failed write leaves an older file of that
    // name alone.
    if (!written || !out.Replace()) {
        feedback.Notice(WithName("Cannot write the '%s' file.", path), NoticeIcon::Exclamation);
        return ExportResult::WriteFailed;
    }
    return ExportResult::Written;
}
