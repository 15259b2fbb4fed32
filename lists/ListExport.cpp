#include "lists/ListExport.h"

#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/RecordFields.h"
#include "outside/listdb/ListDatabase.h"
#include "outside/platform/SafeFile.h"

namespace {

void AppendQuoted(std::string& line, std::string_view field)
{
    if (!line.empty())
        line += ',';
    line += '"';
    for (char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

std::string Line(std::initializer_list<std::string_view> fields)
{
    std::string line;
    for (std::string_view field : fields)
        AppendQuoted(line, field);
    line += "\r\n";
    return line;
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
        const int recno = FaxLists_SearchListName(catalogue, listName.c_str());
        found
            = recno != 0 && FaxLists_GetItem(catalogue, recno, &row) == kListDbOk && PhoneBookPathOf(folder, row, path);
    } else {
        RemoveListEntry row;
        const int recno = RemoveLists_SearchListName(catalogue, listName.c_str());
        found = recno != 0 && RemoveLists_GetItem(catalogue, recno, &row) == kListDbOk
            && RemoveListPathOf(folder, row, path);
    }
    Database_Close(catalogue, fax ? kKindFaxLists : kKindRemoveLists);
    if (!found) {
        feedback.Notice(fax ? "Error in FaxLists.dbf" : "Error in RmvLists.dbf", NoticeIcon::None);
        EndProgramOnListFailure();
    }
    return found;
}

} // namespace

std::string ExportLine(const ContactRecord& c)
{
    const std::string sent = std::to_string(c.faxesSent);
    return Line({ FieldText(c.faxNumber), FieldText(c.name), FieldText(c.company), FieldText(c.title),
        FieldText(c.department), FieldText(c.address), FieldText(c.address2), FieldText(c.city), FieldText(c.state),
        FieldText(c.zipCode), FieldText(c.phoneNumber), FieldText(c.email), sent, FieldText(c.lastDateSent) });
}

std::string ExportLine(const RemoveContactRecord& c)
{
    return Line(
        { FieldText(c.faxNumber), FieldText(c.name), FieldText(c.company), FieldText(c.dnis), FieldText(c.callerId),
            FieldText(c.dateRemoved), FieldText(c.timeRemoved), FieldText(c.ipAddress), FieldText(c.email) });
}

std::string WithExportExtension(const std::string& path, int fileType)
{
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

    bool written = true;
    {
        ProgressSteps progress(&feedback, count);
        BusyCursor wait(feedback);
        constexpr size_t kChunk = 1 << 20;
        std::string buffer;
        buffer.reserve(kChunk + 4096);
        for (int recno = 1; recno <= count && written; ++recno) {
            // Deleted slots not yet packed away hold no contact.
            if (fax) {
                ContactRecord record;
                if (CL_GetItem(contacts, &record, recno) == kListDbOk)
                    buffer += ExportLine(record);
            } else {
                RemoveContactRecord record;
                if (Remove_GetItem(contacts, recno, &record) == kListDbOk)
                    buffer += ExportLine(record);
            }
            if (buffer.size() >= kChunk) {
                written = out.Write(buffer);
                buffer.clear();
            }
            progress.Advance();
        }
        written = written && out.Write(buffer);
    }
    closeContacts();
    if (!written || !out.Replace()) {
        feedback.Notice(WithName("Cannot write the '%s' file.", path), NoticeIcon::Exclamation);
        return ExportResult::WriteFailed;
    }
    return ExportResult::Written;
}
