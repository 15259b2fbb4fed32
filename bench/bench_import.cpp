// Importing a 14-column CSV of many lines (1 % invalid numbers, 5 % repeated lines) into a
// new fax list, by the header line and by the wizard's default settings, beside SQLite's own
// CSV import (the sqlite3 shell's ".import --csv") into a table with a unique index over the
// same fields. Prints seconds, the ratios and the peak memory.
//   bench_import [lines]   (default 1,000,000)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>

#include "bench/BenchSupport.h"
#include "bench/ScratchFolder.h"
#include "import/ListImporter.h"
#include "lists/StarterDatabase.h"
#include "shell/CBroadcastApp.h"

namespace fs = std::filesystem;

namespace {

// Answers like an operator who takes the defaults; the worker runs on the calling thread.
class DefaultsUi : public ImportUi {
public:
    // The answers given for the file and the list; OurImport sets both before it starts the
    // importer.
    std::string file;
    std::string target;
    void Message(const std::string& text, ImportIcon) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    ImportAnswer Ask(const std::string&, bool) override { return ImportAnswer::Yes; }
    // Kept so that OurImport can print it after the clock has stopped.
    void Statistics(const std::string& text) override { statistics = text; }
    bool ChooseImportFile(ImportListKind, std::string* path) override
    {
        *path = file;
        return true;
    }
    std::optional<int> ChooseDelimiter(ImportListKind) override { return 0; }
    std::optional<std::string> ChooseTargetList(ImportListKind) override { return target; }
    WizardResult RunWizard(ImportSheet&, char) override { return WizardResult::UseDefaults; }
    bool EditImportedContact(ContactRecord&) override { return false; }
    bool EditImportedRemoveContact(RemoveContactRecord&) override { return false; }
    // Returns when the worker has finished, so the time measured around ImportFile includes the
    // whole import. The progress object is left untouched.
    void RunWorker(const std::function<void()>& worker, ImportProgress&) override { worker(); }
    std::string statistics;
};

void WriteCsv(const std::string& path, long lines, bool withHeader)
{
    // Binary mode, so the \r\n endings are written as they stand on any platform.
    std::ofstream out(path, std::ios::binary);
    if (withHeader)
        out << "FAX_NUMBER,TITLE,NAME,DEPARTMENT,COMPANY,ADDRESS_1,ADDRESS_2,CITY,STATE,ZIP_CODE,PHONE,EMAIL,"
               "NROF_FAX_SENT,SEND_DATE\r\n";
    char line[512];
    for (long i = 0; i < lines; ++i) {
        long n = i % 20 == 19 ? i - 7 : i; // every 20th line repeats an earlier one
        const char* fax = n % 100 == 42 ? "N/A" : nullptr;
        // Zero padding makes the fax number ten digits long: n = 12 gives 5550000012. Past n =
        // 9,999,999 it would grow longer.
        std::snprintf(line, sizeof line,
            "%s%07ld,Mr,Contact %ld,Sales,Company %ld Ltd,%ld Long Street,Building %ld,Springfield,Illinois,%05ld,"
            "555-%07ld,contact%ld@example.com,%ld,24122026\r\n",
            fax ? fax : "555", fax ? 0L : n, n, n % 5000, n % 900, n % 40, n % 99999, n, n, n % 9);
        // Replaces the line just made. It still has 14 columns, with some left empty, and the
        // contact number keeps these lines different from one another.
        if (fax)
            std::snprintf(line, sizeof line, "N/A,Mr,Contact %ld,Sales,Company,Street,,City,State,00000,,,0,\r\n", n);
        out << line;
    }
}

// The database folder is set before the importer is made. Only ImportFile is inside the timing;
// the printing comes after it.
double OurImport(const std::string& folder, const std::string& file, const std::string& list)
{
    theApp.m_szDatabaseFolder = folder;
    DefaultsUi ui;
    ui.file = file;
    ui.target = list;
    double seconds = Seconds([&] { CFaxListImporter(ui).ImportFile(); });
    std::printf("  %s: %.2f s\n  %s", list.c_str(), seconds, ui.statistics.c_str());
    return seconds;
}

// The unique index covers the 14 columns, so SQLite also has to find and refuse the repeated
// lines. The table exists before the import, so --skip 1 is needed to keep the header line from
// becoming a row. Returns -1 when the table cannot be made, which turns the printed ratios
// negative.
double SqliteImport(const std::string& folder, const std::string& file)
{
    const std::string db = folder + "sqlite.db";
    const std::string schema = "CREATE TABLE contacts(fax,title,name,department,company,address1,address2,city,state,"
                               "zip,phone,email,sent,date);"
                               "CREATE UNIQUE INDEX same ON contacts(fax,title,name,department,company,address1,"
                               "address2,city,state,zip,phone,email,sent,date);";
    std::string create = "sqlite3 '" + db + "' '" + schema + "'";
    if (std::system(create.c_str()) != 0)
        return -1;
    std::string import = "sqlite3 '" + db + "' '.import --csv --skip 1 " + file + " contacts' 2>/dev/null";
    // The time includes starting the shell and sqlite3. The exit status is ignored because refused
    // rows are expected here, and their messages go to /dev/null.
    double seconds = Seconds([&] { [[maybe_unused]] int status = std::system(import.c_str()); });
    std::printf("  SQLite .import --csv: %.2f s\n", seconds);
    return seconds;
}

// A high-water mark that never falls, in kilobytes on Linux. RUSAGE_SELF leaves out child
// processes, so the memory of sqlite3 is not in it.
long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    // atol gives 0 for text that is not a number, and the files then hold no records.
    const long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const ScratchFolder scratch("sendwell-bench-import");
    const std::string& root = scratch.Path();
    // Ends in a slash because file names are joined to it directly, as in SqliteImport.
    const std::string folder = root + "/Database/";
    fs::create_directories(folder);
    g_szDataFolder = root;
    if (WriteStarterDatabase(folder) != 0)
        return 1;
    const std::string header = root + "/header.csv";
    const std::string plain = root + "/plain.csv";
    // The two files hold the same records and differ only in the header line, so the two times can
    // be compared.
    WriteCsv(header, lines, true);
    WriteCsv(plain, lines, false);
    std::printf("%ld lines, %.0f MB\n", lines, double(fs::file_size(header)) / 1e6);

    // Read after the files are written and before the first import, so a rise in the second figure
    // comes from the imports.
    long before = PeakKilobytes();
    double headerRoad = OurImport(folder, header, "Header");
    double wizardRoad = OurImport(folder, plain, "Wizard");
    double sqlite = SqliteImport(folder, header);
    std::printf("ratio header road / SQLite: %.2f\nratio wizard road / SQLite: %.2f\n", headerRoad / sqlite,
        wizardRoad / sqlite);
    std::printf("peak memory: %ld KB before the imports, %ld KB after\n", before, PeakKilobytes());
    return 0;
}
