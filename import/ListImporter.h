#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "import/ImportLineReader.h"
#include "import/ImportSheet.h"
#include "import/ImportUi.h"
#include "outside/listdb/ListDatabase.h"

// The first line of an import file: 1 a plain list of fax numbers, 2 a line of column names
// (the delimiter and the column map are set), 0 anything else.
int ClassifyFirstLine(std::string_view line, ImportListKind kind, char* delimiter, ColumnMap* columns);

// "Empty records: ..." with the ending for a stop by the operator or by an error.
std::string ImportStatisticsText(const ImportCounters& counters, bool abortedByUser, bool endedByError);

// One import of a delimited file (or a broadcast log) into a fax list or a remove list.
// Every flow checks the list tables, lets the operator choose or create the target list,
// runs the per-line routine on a worker, shows the statistics and writes the list's new
// count into its catalogue. One object per import.
class ListImporter {
public:
    ListImporter(ImportListKind kind, ImportUi& ui);
    ~ListImporter();
    ListImporter(const ListImporter&) = delete;
    ListImporter& operator=(const ListImporter&) = delete;

    void ImportFile();
    void ImportLogFile(const std::string& path);

    bool ChooseFile(std::string* path);
    int ClassifyFile(const std::string& path, char* delimiter);
    void ImportNumberList(const std::string& path);
    void ImportHeaderFile(const std::string& path, char delimiter);

private:
    using LineRoutine = std::function<int(const ImportLine&)>;

    void ImportMapped(const std::string& path);
    // The flows' common steps; each false when the command ends there.
    bool PrepareTables(bool withRemoveTables);
    // A missing table is created after the operator's yes (askFirst) or after a notice; a
    // failed creation shows its message and, where it must, ends the program.
    enum class TableCheck { Present, Created, Declined, Failed };
    static bool Usable(TableCheck check) { return check == TableCheck::Present || check == TableCheck::Created; }
    TableCheck EnsureTable(
        const char* file, const char* shownName, int (*create)(const char*), bool askFirst, bool failureEndsProgram);
    bool PrepareFaxListTables(bool withRemoveTables);
    bool PrepareRemoveListTables();
    bool ChooseTarget(bool logImport);
    bool OpenTarget();
    void BeginSheet();
    // The start of every flow: the tables checked (the remove tables too, except for a log
    // import), the target chosen and opened, the sheet begun.
    bool StartImport(bool logImport);
    // Opens the file again and reads lines until one holds a field; false when it cannot be
    // opened or read, or when it held none (*none set).
    bool OpenAtFirstRecord(const std::string& path, bool* none);
    void Run(const LineRoutine& routine, bool readBeforeEachLine);
    void Finish();
    void CancelNewList();
    void CloseList();
    void CloseCatalogues();
    void EndWithReadError();
    std::string ImportLogPath() const;

    ImportListKind m_kind;
    ImportUi& m_ui;
    int m_abort = 0;
    bool m_error = false;
    char m_delimiter = ',';
    std::string m_openFailure;
    ImportLineReader m_reader;
    ImportLine m_line;
    ColumnMap m_columns {};
    std::unique_ptr<ImportSheet> m_sheet;
    DBHANDLE m_catalogue = nullptr; // FaxLists.dbf or RmvLists.dbf
    DBHANDLE m_assignList = nullptr; // fax lists only
    DBHANDLE m_list = nullptr;
    std::string m_listName;
    bool m_createdList = false;
    ImportProgress m_progress;
};

class CFaxListImporter : public ListImporter {
public:
    explicit CFaxListImporter(ImportUi& ui)
        : ListImporter(ImportListKind::FaxList, ui)
    {
    }
};

class CRemoveListImporter : public ListImporter {
public:
    explicit CRemoveListImporter(ImportUi& ui)
        : ListImporter(ImportListKind::RemoveList, ui)
    {
    }
};
