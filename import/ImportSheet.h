#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportFields.h"
#include "import/SplitRecord.h"
#include "outside/listdb/ListDatabase.h"

struct ImportLine;
class ImportUi;

struct ImportCounters {
    int64_t emptyRecords = 0;
    int64_t truncatedFields = 0;
    int64_t missingFields = 0;
    int64_t invalidFaxNumbers = 0;
};

// The setting of one field page of the wizard.
struct FieldMapping {
    std::array<int, 4> positions {}; // 1-based columns; 0 ends the list
    std::array<std::string, 5> merge; // before the first column, then after column k
    bool stored = false; // the page's settings were stored
    bool useDefault = false; // fax-number page: every page takes its default column
};

// The 0-based column of each header name (ImportFieldsOf order), -1 when absent.
using ColumnMap = std::array<int, 14>;

// The import state of one run and the routines that turn one line into one contact of the
// target list. Each routine returns 1 to go on with the next line and 0 to stop the run.
class ImportSheet {
public:
    ImportSheet(ImportListKind kind, DBHANDLE list, ImportUi& ui, std::string importLogPath);
    ~ImportSheet();
    ImportSheet(const ImportSheet&) = delete;
    ImportSheet& operator=(const ImportSheet&) = delete;

    ImportListKind Kind() const { return m_kind; }
    ImportCounters counters;
    bool stopOnInvalid = false;
    bool skipFirstRecord = false;
    std::vector<FieldMapping> pages; // one per field of the kind, in ImportFieldsOf order
    std::string dateRemoved; // DDMMYYYY: remove lists' plain and log imports
    std::string timeRemoved; // HHMM
    SplitFields split;

    // 1 when the line held something (split filled); 0 for an empty line, counted.
    int SplitRecord(std::string_view line, char delimiter);

    int ImportMappedRecord(const ImportLine& line, char delimiter, int* abortFlag);
    int ImportHeaderRecord(const ImportLine& line, char delimiter, const ColumnMap& columns);
    int ImportFaxNumberRecord(const ImportLine& line);
    int ImportLogRecord(const ImportLine& line, char delimiter);

private:
    // The routine's common start: a refused line goes to IMPORT.LOG; false when the line is
    // done with (refused or empty).
    bool Begin(const ImportLine& line, char delimiter);
    std::string BuildMappedField(const ImportField& field, const FieldMapping& mapping, bool* filled);
    void SetField(const ImportField& field, std::string_view value, size_t room);
    std::string_view FieldText(const ImportField& field) const;
    // The fax number checked, the line logged or the operator asked when it is not valid,
    // the record added when it is. askOnInvalid only for the wizard import.
    int CheckAndAdd(const ImportLine& line, bool askOnInvalid, int* abortFlag);
    int Add();
    void LogRejected(const ImportLine& line);
    void StampRemovalTime();

    ImportListKind m_kind;
    std::span<const ImportField> m_fields;
    DBHANDLE m_list;
    ImportUi& m_ui;
    std::string m_logPath;
    std::FILE* m_log = nullptr;
    std::string m_allowedFaxCharacters;
    alignas(8) std::array<char, 640> m_record {};
};
