/*
 * Carries an import from the choice of the file to the closing of the target list. ImportFile
 * judges the file by its first line and takes one of three routes: plain numbers, a header line,
 * or columns mapped by the operator; ImportLogFile is a separate way in. Each route calls
 * StartImport, which prepares the tables, settles and opens the target list and creates the
 * ImportSheet. Run then passes m_line to one of the sheet's routines line by line, and Finish
 * shows the statistics, stores the new record count and closes the handles. Reader, current line,
 * sheet and handles are members shared by these steps, so their order matters.
 */
#include "import/ListImporter.h"

#include <cstdio>
#include <ctime>
#include <strings.h>
#include <unistd.h>

#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "lists/RecordFields.h"
#include "shell/CBroadcastApp.h"
#include "shell/FieldHelpers.h"

namespace {

// A longer token is not compared with the field names at all, so the line cannot be a header.
constexpr size_t kMaxHeaderToken = 31;

bool EndsWithCsv(const std::string& path)
{
    // The length test comes first, as the offset would otherwise point before the start of a short
    // path.
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".csv") == 0;
}

char DelimiterOf(int choice)
{
    // Any value other than 1 and 2 gives the comma.
    return choice == 1 ? ' ' : choice == 2 ? '\t' : ',';
}

// The list store's messages go to the same operator as the import's.
class StoreMessages : public ListStoreMessages {
public:
    explicit StoreMessages(ImportUi& ui)
        : m_ui(ui)
    {
    }
    void Warning(const std::string& text) override { m_ui.Message(text, ImportIcon::Exclamation); }
    void Error(const std::string& text) override { m_ui.Message(text, ImportIcon::Stop); }

private:
    ImportUi& m_ui;
};

} // namespace

// Gives 1 for a plain list of numbers, 2 for a header line and 0 for anything else. An empty line
// also gives 1, as it holds none of the separating characters. *delimiter is set only with 2;
// *columns is left untouched with 1 and may be partly filled with 0.
int ClassifyFirstLine(std::string_view line, ImportListKind kind, char* delimiter, ColumnMap* columns)
{
    if (line.find_first_of("\" \t,") == std::string_view::npos)
        return 1;
    columns->fill(-1);
    // A comma wins over a space and a space over a TAB, so "A B,C" is split into "A B" and "C".
    // TAB is also what remains for a line that holds only quotes.
    const char delim = line.find(',') != std::string_view::npos ? ','
        : line.find(' ') != std::string_view::npos              ? ' '
                                                                : '\t';
    auto fields = ImportFieldsOf(kind);
    int position = 0;
    for (size_t start = 0;; ++position) {
        size_t end = line.find(delim, start);
        std::string_view token
            = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        bool matched = false;
        if (token.size() <= kMaxHeaderToken) {
            for (size_t i = 0; i < fields.size(); ++i) {
                std::string_view name = fields[i].headerName;
                // The whole token has to match, without regard to case; a mere prefix does not
                // count. A name that occurs twice keeps its later position.
                if (token.size() == name.size() && strncasecmp(token.data(), name.data(), name.size()) == 0) {
                    (*columns)[i] = position;
                    matched = true;
                    break;
                }
            }
        }
        // One unknown token is enough to make the line ordinary data, which the operator then has
        // to map.
        if (!matched)
            return 0;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // Some field must still stand at position 0. A line such as NAME,NAME leaves that field at 1
    // and nothing at 0, so it is not taken for a header.
    for (size_t i = 0; i < fields.size(); ++i)
        if ((*columns)[i] == 0) {
            *delimiter = delim;
            return 2;
        }
    return 0;
}

std::string ImportStatisticsText(const ImportCounters& counters, bool abortedByUser, bool endedByError)
{
    // Large enough for the fixed text, under 100 characters, and four 64-bit numbers of at most 20
    // characters each.
    char text[256];
    std::snprintf(text, sizeof text,
        "Empty records: %lld\nMissing fields: %lld\nTruncated fields: %lld             \nInvalid fax numbers: %lld\n",
        static_cast<long long>(counters.emptyRecords), static_cast<long long>(counters.missingFields),
        static_cast<long long>(counters.truncatedFields), static_cast<long long>(counters.invalidFaxNumbers));
    std::string result = text;
    // When both are set, the user's decision is named and not the error.
    if (abortedByUser)
        result += "\nImport process terminated by user.             ";
    else if (endedByError)
        result += "\nImport process terminated by an error.             ";
    return result;
}

ListImporter::ListImporter(ImportListKind kind, ImportUi& ui)
    : m_kind(kind)
    , m_ui(ui)
{
}

ListImporter::~ListImporter() = default;

bool ListImporter::ChooseFile(std::string* path)
{
    return m_ui.ChooseImportFile(m_kind, path);
}

void ListImporter::ImportFile()
{
    std::string path;
    if (!ChooseFile(&path))
        return;
    char delimiter = ',';
    int kind = ClassifyFile(path, &delimiter);
    // ClassifyFile also gives 0 when the file cannot be opened, so the message and not the number
    // tells that case from a file that needs mapping. A read error on the first line leaves no
    // message; ImportMapped then opens the file again and meets the error there.
    if (!m_openFailure.empty()) {
        m_ui.Message(m_openFailure, ImportIcon::Stop);
        return;
    }
    if (kind == 1)
        ImportNumberList(path);
    else if (kind == 2)
        ImportHeaderFile(path, delimiter);
    else
        ImportMapped(path);
}

int ListImporter::ClassifyFile(const std::string& path, char* delimiter)
{
    // A message left from an earlier import would otherwise stop this one.
    m_openFailure.clear();
    if (!m_reader.Open(path, &m_openFailure))
        return 0;
    if (!m_reader.Read(m_line)) {
        m_reader.Close();
        return 0;
    }
    int kind = ClassifyFirstLine(m_line.text, m_kind, delimiter, &m_columns);
    // Only the mapped route opens the file again from its start. For 1 and 2 the reader stays open
    // just behind the first line, which remains in m_line: the number list imports it as its first
    // record, the header route reads past it.
    if (kind == 0)
        m_reader.Close();
    return kind;
}

bool ListImporter::PrepareTables(bool withRemoveTables)
{
    // The flag matters to fax lists only; a remove list import prepares its catalogue and the
    // master list in any case.
    return m_kind == ImportListKind::FaxList ? PrepareFaxListTables(withRemoveTables) : PrepareRemoveListTables();
}

// Makes sure that one table file exists. With askFirst the operator may decline, otherwise the
// creation is only announced. Created is kept apart from Present because a new master remove list
// still needs its row in the catalogue.
ListImporter::TableCheck ListImporter::EnsureTable(
    const char* file, const char* shownName, int (*create)(const char*), bool askFirst, bool failureEndsProgram)
{
    const std::string path = theApp.m_szDatabaseFolder + file;
    if (Database_Exists(path.c_str()) == kListDbOk)
        return TableCheck::Present;
    if (!askFirst)
        m_ui.Message(WithName("Cannot find the %s. It will be created.", shownName), ImportIcon::Exclamation);
    else if (m_ui.Ask(WithName("Cannot find the %s. Do you want to create it?", shownName), false) != ImportAnswer::Yes)
        return TableCheck::Declined;
    if (create(path.c_str()) == kListDbOk)
        return TableCheck::Created;
    m_ui.Message(WithName("Cannot create the %s.", shownName), ImportIcon::Stop);
    if (failureEndsProgram)
        EndProgramOnListFailure();
    return TableCheck::Failed;
}

bool ListImporter::PrepareFaxListTables(bool withRemoveTables)
{
    constexpr bool kAsk = true, kAnnounce = false, kEndsProgram = true, kEndsCommand = false;
    const std::string folder = theApp.m_szDatabaseFolder;
    int error = 0;
    if (!Usable(EnsureTable(kFaxListsFile, "FaxLists.dbf", FaxListDatabase_Create, kAsk, kEndsProgram)))
        return false;
    m_catalogue = FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &error);
    if (!m_catalogue || error != kListDbOk) {
        // An error code can come with a handle that is not null; dropping it keeps CloseCatalogues
        // from closing a table that never opened properly.
        m_catalogue = nullptr;
        m_ui.Message("Error opening the database", ImportIcon::Stop);
        return false;
    }
    if (!Usable(EnsureTable(kAssignListFile, "AssignList.dbf", AssignList_DatabaseCreate, kAsk, kEndsProgram))) {
        CloseCatalogues();
        return false;
    }
    m_assignList = AssignList_DatabaseOpen((folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
    if (!m_assignList || error != kListDbOk) {
        m_assignList = nullptr;
        m_ui.Message(WithName("Error opening the '%s' database.", kAssignListFile), ImportIcon::Stop);
        EndProgramOnListFailure();
        return false;
    }
    // A log import stops here, as StartImport asks for the remove tables only for the other
    // routes.
    if (!withRemoveTables)
        return true;

    const TableCheck removeLists
        = EnsureTable(kRemoveListsFile, "RmvLists.dbf", RemoveLists_DatabaseCreate, kAsk, kEndsCommand);
    // The master list is tried only when the catalogue that has to name it is usable. Failed then
    // stands for "not tried" and leads to the same way out.
    const TableCheck master = Usable(removeLists)
        ? EnsureTable(kMasterRemoveListFile, "MASTERREMOVELIST.dbf", Remove_DatabaseCreate, kAnnounce, kEndsCommand)
        : TableCheck::Failed;
    if (!Usable(master)) {
        CloseCatalogues();
        return false;
    }
    // Only a master list created just now lacks its row. The remove catalogue is opened for this
    // one step and closed again, because a fax list import keeps FaxLists and AssignList open, not
    // this table.
    if (master == TableCheck::Created) {
        DBHANDLE removeCatalogue = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
        if (!removeCatalogue || error != kListDbOk) {
            m_ui.Message("Error opening the RmvLists.dbf.", ImportIcon::Stop);
            EndProgramOnListFailure();
            return false;
        }
        ListStore::AddMasterRemoveListRow(removeCatalogue);
        // A failed close is reported but does not end the import, as this handle is not used
        // again.
        if (Database_Close(removeCatalogue, kKindRemoveLists) != kListDbOk)
            m_ui.Message("Error closing the RmvLists database.", ImportIcon::Stop);
    }
    return true;
}

bool ListImporter::PrepareRemoveListTables()
{
    constexpr bool kAsk = true, kAnnounce = false, kEndsProgram = true;
    if (!Usable(EnsureTable(kRemoveListsFile, "RemoveLists.dbf", RemoveLists_DatabaseCreate, kAsk, kEndsProgram)))
        return false;
    int error = 0;
    m_catalogue = RemoveLists_DatabaseOpen((theApp.m_szDatabaseFolder + kRemoveListsFile).c_str(), &error, "LISTNAME");
    if (!m_catalogue || error != kListDbOk) {
        m_catalogue = nullptr;
        m_ui.Message("Error opening the database", ImportIcon::Stop);
        return false;
    }
    const TableCheck master
        = EnsureTable(kMasterRemoveListFile, "MASTERREMOVELIST.dbf", Remove_DatabaseCreate, kAnnounce, kEndsProgram);
    // Here m_catalogue is itself the remove catalogue, so the row goes in through the handle that
    // is already open.
    if (master == TableCheck::Created)
        ListStore::AddMasterRemoveListRow(m_catalogue);
    // The assignment table is not even offered when the master list failed. It only has to exist:
    // this kind of import does not open it.
    if (!Usable(master)
        || !Usable(EnsureTable(kAssignListFile, "AssignList.dbf", AssignList_DatabaseCreate, kAsk, kEndsProgram))) {
        CloseCatalogues();
        return false;
    }
    return true;
}

// Repeats the question until a list is settled. True leaves its name in m_listName with a row in
// the catalogue; each way out with false closes the catalogues first.
bool ListImporter::ChooseTarget(bool logImport)
{
    const bool faxList = m_kind == ImportListKind::FaxList;
    const char* existingQuestion = faxList && !logImport ? "Do you want to add records\nto the existing phonebook?"
                                                         : "Do you want to add records\nto the existing database?";
    StoreMessages messages(m_ui);
    ListStore store(theApp.m_szDatabaseFolder, messages);
    for (;;) {
        std::optional<std::string> chosen = m_ui.ChooseTargetList(m_kind);
        if (!chosen) {
            CloseCatalogues();
            return false;
        }
        m_listName = TrimListName(*chosen);
        // The search gives the row number, and 0 means that no row has this name.
        bool inCatalogue = faxList ? FaxLists_SearchListName(m_catalogue, m_listName.c_str()) != 0
                                   : RemoveLists_SearchListName(m_catalogue, m_listName.c_str()) != 0;
        if (!inCatalogue) {
            ListResult created = faxList
                ? store.CreateFaxList(m_catalogue, m_assignList, m_listName, "", kMasterRemoveListName)
                : store.CreateRemoveList(m_catalogue, m_listName);
            if (created == ListResult::Done) {
                // Remembered so that CancelNewList deletes a list made by this run and leaves an
                // existing one alone.
                m_createdList = true;
                return true;
            }
            // A file of that name that no catalogue row names (a renamed list keeps its
            // file): taking it would find no row and end the program.
            if (created == ListResult::FileExists)
                m_ui.Message(WithName("Cannot create database. Database '%s' already exists.", m_listName),
                    ImportIcon::Exclamation);
            else if (created == ListResult::BadName)
                m_ui.Message(kListNameRuleMessage, ImportIcon::Exclamation);
            else {
                // A taken file name or a bad name lets the operator try another; any other failure
                // would meet the next name too, so the import ends here.
                m_ui.Message(WithName("Cannot create the '%s' database.", m_listName), ImportIcon::Stop);
                CloseCatalogues();
                return false;
            }
            continue;
        }
        // Yes takes the list and Cancel ends the import; No falls through to the top of the loop
        // and asks for another list.
        ImportAnswer answer = m_ui.Ask(existingQuestion, true);
        if (answer == ImportAnswer::Yes)
            return true;
        if (answer == ImportAnswer::Cancel) {
            CloseCatalogues();
            return false;
        }
    }
}

// Finds the list's file through its catalogue row and not from the typed name, since a renamed
// list keeps its old file. On success m_list is open; on failure it stays null.
bool ListImporter::OpenTarget()
{
    const std::string& folder = theApp.m_szDatabaseFolder;
    int error = 0;
    std::string path;
    bool named = false;
    if (m_kind == ImportListKind::FaxList) {
        FaxListEntry row {};
        int recno = FaxLists_SearchListName(m_catalogue, m_listName.c_str());
        // The test for 0 comes first, so that no row is fetched for a name that was not found.
        if (recno == 0 || FaxLists_GetItem(m_catalogue, recno, &row) != kListDbOk) {
            m_ui.Message("Error in FaxLists.dbf", ImportIcon::Stop);
            EndProgramOnListFailure();
            return false;
        }
        named = PhoneBookPathOf(folder, row, &path) && CL_PhoneBookExists(path.c_str());
        if (named)
            m_list = CL_OpenPhoneBook(path.c_str(), &error);
    } else {
        RemoveListEntry row {};
        int recno = RemoveLists_SearchListName(m_catalogue, m_listName.c_str());
        if (recno == 0 || RemoveLists_GetItem(m_catalogue, recno, &row) != kListDbOk) {
            m_ui.Message("Error in RmvLists.dbf", ImportIcon::Stop);
            EndProgramOnListFailure();
            return false;
        }
        named = RemoveListPathOf(folder, row, &path) && Database_Exists(path.c_str()) == kListDbOk;
        if (named)
            m_list = Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE");
    }
    // Covers a row that gives no path as well as a file that is gone; a file that exists but does
    // not open is reported separately below.
    if (!named) {
        m_ui.Message(WithName("Cannot open '%s' database.", m_listName), ImportIcon::Stop);
        CloseCatalogues();
        return false;
    }
    if (!m_list || error != kListDbOk) {
        // Leaves nothing for CloseList to close.
        m_list = nullptr;
        m_ui.Message("Error opening the database.", ImportIcon::Stop);
        CloseCatalogues();
        return false;
    }
    return true;
}

std::string ListImporter::ImportLogPath() const
{
    return g_szDataFolder + "/IMPORT.LOG";
}

bool ListImporter::StartImport(bool logImport)
{
    // The order is fixed and each step runs only if the one before succeeded: the name search
    // needs the open catalogue, and opening needs the chosen name. The sheet comes last because it
    // takes the list's handle.
    if (!PrepareTables(!logImport) || !ChooseTarget(logImport) || !OpenTarget())
        return false;
    BeginSheet();
    return true;
}

void ListImporter::BeginSheet()
{
    ::unlink(ImportLogPath().c_str());
    // The sheet appends to the log, so the old file has to be gone by now or the lines of an
    // earlier import would stay in it.
    m_sheet = std::make_unique<ImportSheet>(m_kind, m_list, m_ui, ImportLogPath());
    m_abort = 0;
    m_error = false;
    if (m_kind == ImportListKind::RemoveList) {
        // Taken once for the whole run, so each number added carries the same date and time.
        std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        char date[11], time[11];
        // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
        MakeDateDDMMYYYY(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
        MakeTimeHHMM(local.tm_hour, local.tm_min, time);
        m_sheet->dateRemoved = date;
        m_sheet->timeRemoved = time;
    }
}

// Leaves the first line that is not empty in m_line and its columns in the sheet's split, where
// the wizard can show them. On false, *none tells a file of empty lines from one that could not be
// opened or read. The sheet must exist already, and it counts the empty lines passed here.
bool ListImporter::OpenAtFirstRecord(const std::string& path, bool* none)
{
    *none = false;
    std::string why;
    if (!m_reader.Open(path, &why))
        return false;
    for (;;) {
        if (!m_reader.Read(m_line))
            return false;
        // Tried before AtEnd, because the last line of a file without a final line end arrives
        // together with the end.
        if (m_sheet->SplitRecord(m_line.text, m_delimiter) == 1)
            return true;
        if (m_reader.AtEnd()) {
            *none = true;
            return false;
        }
    }
}

// Skips Finish: no record has been added at this point, so there is no new count to store.
void ListImporter::EndWithReadError()
{
    m_ui.Message("Error during reading Import File.", ImportIcon::Stop);
    CloseList();
    CloseCatalogues();
}

void ListImporter::ImportMapped(const std::string& path)
{
    if (!EndsWithCsv(path)) {
        // Asked before StartImport, so that cancelling here leaves no table opened and no list
        // created.
        std::optional<int> choice = m_ui.ChooseDelimiter(m_kind);
        if (!choice)
            return;
        m_delimiter = DelimiterOf(*choice);
    } else {
        m_delimiter = ',';
    }
    if (!StartImport(false))
        return;

    bool none = false;
    if (!OpenAtFirstRecord(path, &none)) {
        if (!none)
            return EndWithReadError();
        CloseList();
        CloseCatalogues();
        m_ui.Message("Only empty records found.", ImportIcon::Information);
        return;
    }

    WizardResult result = m_ui.RunWizard(*m_sheet, m_delimiter);
    // Goes through CancelNewList and not Finish, so that a list made for this import disappears
    // again.
    if (result == WizardResult::Cancel)
        return CancelNewList();
    // ImportMappedRecord looks at this flag on page 0 only and applies it to each page.
    if (result == WizardResult::UseDefaults)
        m_sheet->pages[0].useDefault = true;

    if (m_sheet->skipFirstRecord && !m_reader.AtEnd()) {
        // Drops the truncations counted while the first record was split for the wizard, as that
        // record is not imported.
        m_sheet->counters.truncatedFields = 0;
        if (!m_reader.Read(m_line)) {
            m_ui.Message("Error during reading Import File.", ImportIcon::Stop);
            m_error = true;
            return Finish();
        }
    }
    ImportSheet& sheet = *m_sheet;
    char delimiter = m_delimiter;
    int* abortFlag = &m_abort;
    // m_line already holds the first record to import, so the next read comes only after it has
    // been handled.
    Run([&sheet, delimiter, abortFlag](
            const ImportLine& line) { return sheet.ImportMappedRecord(line, delimiter, abortFlag); },
        false);
    Finish();
}

void ListImporter::ImportNumberList(const std::string&)
{
    if (!StartImport(false))
        return;
    ImportSheet& sheet = *m_sheet;
    // Starts with the line that ClassifyFile read, which is still in m_line, so the first number
    // is not lost.
    Run([&sheet](const ImportLine& line) { return sheet.ImportFaxNumberRecord(line); }, false);
    Finish();
}

void ListImporter::ImportHeaderFile(const std::string&, char delimiter)
{
    m_delimiter = delimiter;
    if (!StartImport(false))
        return;
    ImportSheet& sheet = *m_sheet;
    const ColumnMap columns = m_columns;
    // Reading before each line replaces the header in m_line before the routine sees it.
    Run([&sheet, delimiter, columns](
            const ImportLine& line) { return sheet.ImportHeaderRecord(line, delimiter, columns); },
        true);
    Finish();
}

void ListImporter::ImportLogFile(const std::string& path)
{
    m_delimiter = ',';
    if (!StartImport(true))
        return;
    bool none = false;
    if (!OpenAtFirstRecord(path, &none)) {
        if (!none)
            return EndWithReadError();
        // Unlike the mapped route, a log with only empty lines still goes through Finish, and the
        // statistics then say that an error ended the import.
        m_error = true;
        return Finish();
    }
    ImportSheet& sheet = *m_sheet;
    Run([&sheet](const ImportLine& line) { return sheet.ImportLogRecord(line, ','); }, false);
    Finish();
}

// Feeds lines to the routine until it returns 0, the file ends, a read fails or stop is set. With
// readBeforeEachLine false, m_line must already hold the first record; with true, its present
// content is dropped.
void ListImporter::Run(const LineRoutine& routine, bool readBeforeEachLine)
{
    m_progress.stop = false;
    m_progress.linesDone = 0;
    const bool faxList = m_kind == ImportListKind::FaxList;
    // Capturing by reference relies on RunWorker returning only after the worker has ended.
    auto worker = [&] {
        faxList ? CL_OptimizeStart(m_list) : Remove_OptimizeStart(m_list);
        while (!m_progress.stop) {
            if (readBeforeEachLine && !m_reader.Read(m_line)) {
                m_ui.Message("Error during reading Import File.", ImportIcon::Stop);
                break;
            }
            // The line is handled before the end is tested, so a last line without a line end is
            // imported too. That line is not added to linesDone: two numbers without a final line
            // end leave it at 1.
            if (routine(m_line) == 0 || m_reader.AtEnd())
                break;
            ++m_progress.linesDone;
            if (!readBeforeEachLine && !m_reader.Read(m_line)) {
                m_ui.Message("Error during reading Import File.", ImportIcon::Stop);
                break;
            }
        }
        m_progress.stop = true;
        // Each break above leads here, so the start at the top gets its suspend.
        faxList ? CL_OptimizeSuspend(m_list) : Remove_OptimizeSuspend(m_list);
    };
    m_ui.RunWorker(worker, m_progress);
    m_progress.stop = false;
}

void ListImporter::Finish()
{
    // Must come before the reset, as the counters belong to the sheet.
    m_ui.Statistics(ImportStatisticsText(m_sheet->counters, m_abort != 0, m_error));
    m_sheet.reset(); // IMPORT.LOG is complete on disk
    m_reader.Close();

    const bool faxList = m_kind == ImportListKind::FaxList;
    int count = 0;
    // Asks the table itself, because the lines read say nothing certain: the list may have held
    // records before, and numbers already stored were passed over.
    int read = faxList ? CL_GetRecCount(m_list, &count) : Remove_GetRecCount(m_list, &count);
    if (read != kListDbOk) {
        m_ui.Message(WithName("Error accessing the '%s' database,", m_listName), ImportIcon::Stop);
        EndProgramOnListFailure();
        return;
    }
    StoreMessages messages(m_ui);
    ListStore store(theApp.m_szDatabaseFolder, messages);
    const ListResult written = faxList ? store.WriteFaxListCount(m_catalogue, m_listName, count)
                                       : store.WriteRemoveListCount(m_catalogue, m_listName, count);
    // A list without its row keeps no count; a row that cannot be read is reported.
    if (written == ListResult::ReadFailed) {
        // Only reported; the list and the catalogues are still closed below.
        m_ui.Message(WithName("Cannot find the '%s' database name for this list.", m_listName), ImportIcon::Stop);
    } else if (written == ListResult::WriteFailed) {
        m_ui.Message(
            WithName("Cannot update the '%s' database.", faxList ? kFaxListsFile : kRemoveListsFile), ImportIcon::Stop);
        EndProgramOnListFailure();
        return;
    }
    CloseList();
    CloseCatalogues();
}

void ListImporter::CancelNewList()
{
    m_reader.Close();
    // The list has to be closed before the store deletes its file.
    CloseList();
    if (m_createdList) {
        StoreMessages messages(m_ui);
        ListStore store(theApp.m_szDatabaseFolder, messages);
        bool filesDeleted = true;
        ListResult deleted = m_kind == ImportListKind::FaxList
            ? store.DeleteFaxList(m_catalogue, m_assignList, m_listName, &filesDeleted)
            : store.DeleteRemoveList(m_catalogue, m_listName, &filesDeleted);
        if (deleted == ListResult::AssignmentFailed) {
            m_ui.Message("Cannot delete the from the 'AssignList.dbf' database.\nThe link to the remove list will not "
                         "be deleted.",
                ImportIcon::Stop);
            EndProgramOnListFailure();
            return;
        }
        // Any other failure is reported and the clearing up goes on.
        if (deleted != ListResult::Done)
            m_ui.Message("Error deleting list from the database.", ImportIcon::Stop);
    }
    m_sheet.reset();
    CloseCatalogues();
}

// Does nothing when no list is open, so a way out need not know how far the import got.
void ListImporter::CloseList()
{
    if (!m_list)
        return;
    int closed
        = m_kind == ImportListKind::FaxList ? CL_ClosePhoneBook(m_list) : Database_Close(m_list, kKindRemoveList);
    if (closed != kListDbOk)
        m_ui.Message(WithName("Error closing the '%s' database.", m_listName), ImportIcon::Stop);
    // Dropped even when closing failed, so that the handle is not closed a second time.
    m_list = nullptr;
}

void ListImporter::CloseCatalogues()
{
    // Takes the handle by reference, so that the member itself becomes null and a second call
    // passes over it.
    auto close = [&](DBHANDLE& handle, int kind, const char* file) {
        if (handle && Database_Close(handle, kind) != kListDbOk)
            m_ui.Message(WithName("Error closing the '%s' database.", file), ImportIcon::Stop);
        handle = nullptr;
    };
    // m_catalogue stands for a different table in each kind of import and must be closed as the
    // kind it was opened as. Only a fax list import opens m_assignList.
    if (m_kind == ImportListKind::FaxList) {
        close(m_catalogue, kKindFaxLists, kFaxListsFile);
        close(m_assignList, kKindAssignList, kAssignListFile);
    } else {
        close(m_catalogue, kKindRemoveLists, kRemoveListsFile);
    }
}
