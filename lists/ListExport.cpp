#include "lists/ListExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/RecordFields.h"
#include "outside/listdb/ListDatabase.h"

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

// The new file is written beside the old one and takes its name only when complete.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& target)
        : m_target(target)
    {
        m_temporary = target + ".XXXXXX";
        m_fd = mkstemp(m_temporary.data());
        if (m_fd >= 0) {
            struct stat old { };
            fchmod(m_fd, ::stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : DefaultMode());
        }
    }
    ~ReplacementFile()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (!m_replaced)
            unlink(m_temporary.c_str());
    }
    bool IsOpen() const { return m_fd >= 0; }
    bool Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes.remove_prefix(size_t(n));
        }
        return true;
    }
    bool Replace()
    {
        bool ok = fsync(m_fd) == 0;
        ok = close(m_fd) == 0 && ok;
        m_fd = -1;
        m_replaced = ok && std::rename(m_temporary.c_str(), m_target.c_str()) == 0;
        return m_replaced;
    }

private:
    static mode_t DefaultMode()
    {
        mode_t mask = umask(0);
        umask(mask);
        return 0666 & ~mask;
    }

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    bool m_replaced = false;
};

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
    ReplacementFile out(path);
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
        FeedbackProgress progress(feedback, count);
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
            progress.Done();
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
