// The list windows' bulk operations at the size heavy users reach, against SQLite doing the
// same work (one transaction each, an index on the fax number) in the same program: combine
// into a new list, subtract in place, filter in place by a remove list, and the duplicate
// pass without prompts. A 1,000,000-contact list; a 500,000-entry remove list holding half of
// its numbers written with other punctuation; a second fax list holding those same contacts.
// Prints the times and the ratios (ours / SQLite).
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/ScratchFolder.h"
#include "lists/ListFiles.h"
#include "lists/ListOperations.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "lists/StarterDatabase.h"

namespace fs = std::filesystem;

namespace {

// The remove list and the second list each take half of these, so they hold 500,000 records.
constexpr int kContacts = 1000000;
constexpr int kDistinctNumbers = 900000; // 100,000 numbers are shared by two contacts

struct Quiet : ListStoreMessages {
    void Warning(const std::string& text) override { fprintf(stderr, "warning: %s\n", text.c_str()); }
    void Error(const std::string& text) override { fprintf(stderr, "error: %s\n", text.c_str()); }
};

// Spreads the numbers so that their order is not the order of adding. 7919 shares no factor with
// 900,000, so contacts 0 to 899,999 each get a different number, and contact i + 900,000 gets the
// number of contact i again: contacts 1 and 900,001 both get 7919, and contact 114 gets 902,766 -
// 900,000 = 2766. The product passes 7 billion, so it must be computed in a 64-bit long.
long NumberOf(int i)
{
    return (long(i % kDistinctNumbers) * 7919) % kDistinctNumbers;
}

void MakeContact(int i, ContactRecord* c)
{
    MakeBenchContact(i, NumberOf(i), c);
}

// The remove list and the second list hold the even contacts.
bool InSecondHalf(int i)
{
    // Two contacts that share a number are 900,000 apart and so both even or both odd. The 500,000
    // even contacts therefore carry 450,000 different numbers, and no odd contact shares a number
    // with them.
    return i % 2 == 0;
}

void MakeRemoved(int i, RemoveContactRecord* r)
{
    // The callers reuse one record for the whole loop, so whatever the two Fill calls do not set
    // is cleared here.
    memset(r, 0, sizeof *r);
    Fill(r->name, "Person %ld", i);
    Fill(r->faxNumber, "1-555-4%06ld", NumberOf(i)); // the same digits, other punctuation
}

// Ends the run at the first failure, since a time for work that was not done would mean nothing.
// The operations being timed are called inside its argument, so it must stay a function that
// evaluates that argument in every build.
void Check(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        exit(1);
    }
}

// ---- ours ------------------------------------------------------------------------------

struct Ours {
    // Ends with a slash, because file and list names are appended to it directly.
    std::string folder;
    // Declared before the store, which is constructed with it, so that it is destroyed after the
    // store.
    Quiet messages;
    std::unique_ptr<ListStore> store;

    explicit Ours(std::string f)
        : folder(std::move(f))
    {
        // The starter files have to exist before the three databases below are opened from the
        // same folder.
        Check(WriteStarterDatabase(folder) == 0, "starter database");
        store = std::make_unique<ListStore>(folder, messages);
        int error = 0;
        DBHANDLE faxLists = FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &error);
        DBHANDLE assignList = AssignList_DatabaseOpen((folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
        DBHANDLE removeLists = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
        // All the lists are created through the store here; CopySourceTo later only replaces the
        // files of those that are changed in place.
        for (const char* name : { "Source", "Second", "Combined", "Subtracted", "Filtered", "Deduplicated" })
            Check(store->CreateFaxList(faxLists, assignList, name, "", "MASTERREMOVELIST") == ListResult::Done, name);
        Check(store->CreateRemoveList(removeLists, "Stop") == ListResult::Done, "remove list");
        Database_Close(faxLists, kKindFaxLists);
        Database_Close(assignList, kKindAssignList);
        Database_Close(removeLists, kKindRemoveLists);
    }

    // Fills the three input lists in one pass over the contacts. It must finish before
    // CopySourceTo is used, which copies the files of the closed source list.
    void Build()
    {
        int error = 0;
        DBHANDLE source = CL_OpenPhoneBook((folder + "Source").c_str(), &error);
        DBHANDLE second = CL_OpenPhoneBook((folder + "Second").c_str(), &error);
        DBHANDLE stop = Remove_DatabaseOpen((folder + "Stop.DBF").c_str(), &error, "RMV_PHONE");
        CL_OptimizeStart(source);
        CL_OptimizeStart(second);
        Remove_OptimizeStart(stop);
        ContactRecord c;
        RemoveContactRecord r;
        for (int i = 0; i < kContacts; ++i) {
            MakeContact(i, &c);
            CL_AddItem(source, &c, &error, 0);
            Check(error == 0, "add");
            if (InSecondHalf(i)) {
                CL_AddItem(second, &c, &error, 0);
                MakeRemoved(i, &r);
                Remove_AddItem(stop, &r, &error);
            }
        }
        // Each bulk add begun with an OptimizeStart call is ended here, before its list is closed.
        CL_OptimizeSuspend(source);
        CL_OptimizeSuspend(second);
        Remove_OptimizeSuspend(stop);
        CL_ClosePhoneBook(source);
        CL_ClosePhoneBook(second);
        Database_Close(stop, kKindRemoveList);
    }

    // A fresh copy of the source list under a list's name, before the list is first opened.
    void CopySourceTo(const std::string& name)
    {
        fs::copy_file(folder + "Source.PHB", folder + name + ".PHB", fs::copy_options::overwrite_existing);
        // The index file goes along with the table, so the timed operation starts from the same
        // saved state as the source list.
        fs::copy_file(folder + "Source_P.MDX", folder + name + "_P.MDX", fs::copy_options::overwrite_existing);
    }

    int CountOf(const std::string& name)
    {
        // The count starts at -1, so a count that was never filled in shows in the printed table
        // and is not taken for an empty list.
        int error = 0, count = -1;
        DBHANDLE book = CL_OpenPhoneBook((folder + name).c_str(), &error);
        CL_GetRecCount(book, &count);
        CL_ClosePhoneBook(book);
        return count;
    }
};

// ---- SQLite ----------------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql)
{
    // sqlite3_exec runs every statement in the string and stops at the first that fails. The
    // message is not freed because the process exits right after printing it.
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        exit(1);
    }
}

// The SQL function digits(text): keeps the characters 0 to 9 and drops the rest, so
// "1-555-4015838" becomes "15554015838" and numbers with different punctuation compare equal. A
// NULL value gives an empty string.
void DigitsOf(sqlite3_context* context, int, sqlite3_value** values)
{
    const unsigned char* text = sqlite3_value_text(values[0]);
    std::string digits;
    for (; text && *text; ++text)
        if (*text >= '0' && *text <= '9')
            digits += char(*text);
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the string is gone when
    // this function returns.
    sqlite3_result_text(context, digits.c_str(), int(digits.size()), SQLITE_TRANSIENT);
}

// The order matters: BuildSqlite binds its values by position, twelve texts and then sent and
// sentdate, and the combine statement copies rows with SELECT *.
constexpr const char* kColumns = "name TEXT, company TEXT, department TEXT, fax TEXT, title TEXT, phone TEXT,"
                                 " address TEXT, address2 TEXT, city TEXT, state TEXT, zip TEXT, email TEXT,"
                                 " sent INTEGER, sentdate TEXT";
// A statement that uses this must name its two tables x and y. The fields sent and sentdate are
// left out, so contacts that differ only in those count as the same.
constexpr const char* kSameContact = "x.name = y.name AND x.company = y.company AND x.department = y.department"
                                     " AND x.fax = y.fax AND x.title = y.title AND x.phone = y.phone"
                                     " AND x.address = y.address AND x.address2 = y.address2 AND x.city = y.city"
                                     " AND x.state = y.state AND x.zip = y.zip AND x.email = y.email";

sqlite3* OpenSqlite(const std::string& path)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
    // SQLite keeps such functions per connection, not in the database file, so every open has to
    // register it again before the remove list insert or the filter statement can use it.
    sqlite3_create_function(db, "digits", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DigitsOf, nullptr, nullptr);
    return db;
}

void BuildSqlite(const std::string& path)
{
    // A file left at this path would make the CREATE TABLE statements fail; removing one that does
    // not exist is no error.
    fs::remove(path);
    sqlite3* db = OpenSqlite(path);
    std::string schema = std::string("CREATE TABLE source (") + kColumns + "); CREATE TABLE second (" + kColumns
        + "); CREATE TABLE stop (name TEXT, fax TEXT, digits TEXT);";
    Exec(db, schema.c_str());
    // One transaction covers all the rows and the indexes; otherwise each insert would be
    // committed by itself.
    Exec(db, "BEGIN");
    sqlite3_stmt* insert[2] = {};
    sqlite3_prepare_v2(db, "INSERT INTO source VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert[0], nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO second VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert[1], nullptr);
    sqlite3_stmt* removed = nullptr;
    // The two plain marks are parameters 1 and 2, and ?2 uses the second again, so the digits are
    // derived from the same fax number that is stored beside them.
    sqlite3_prepare_v2(db, "INSERT INTO stop VALUES (?, ?, digits(?2))", -1, &removed, nullptr);
    ContactRecord c;
    RemoveContactRecord r;
    for (int i = 0; i < kContacts; ++i) {
        MakeContact(i, &c);
        // These point into the one record that MakeContact refills. SQLITE_STATIC tells SQLite not
        // to copy the texts, which holds because each row is stepped before the record changes.
        const char* texts[] = { c.name, c.company, c.department, c.faxNumber, c.title, c.phoneNumber, c.address,
            c.address2, c.city, c.state, c.zipCode, c.email };
        // An even contact goes into source and second, an odd one into source alone.
        for (int table = 0; table < (InSecondHalf(i) ? 2 : 1); ++table) {
            for (int f = 0; f < 12; ++f)
                sqlite3_bind_text(insert[table], f + 1, texts[f], -1, SQLITE_STATIC);
            sqlite3_bind_int(insert[table], 13, 0);
            sqlite3_bind_text(insert[table], 14, "", -1, SQLITE_STATIC);
            Check(sqlite3_step(insert[table]) == SQLITE_DONE, "sqlite insert");
            // A stepped statement must be reset before values can be bound to it again.
            sqlite3_reset(insert[table]);
        }
        if (InSecondHalf(i)) {
            MakeRemoved(i, &r);
            sqlite3_bind_text(removed, 1, r.name, -1, SQLITE_STATIC);
            sqlite3_bind_text(removed, 2, r.faxNumber, -1, SQLITE_STATIC);
            Check(sqlite3_step(removed) == SQLITE_DONE, "sqlite remove insert");
            sqlite3_reset(removed);
        }
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (sqlite3_stmt* s : { insert[0], insert[1], removed })
        sqlite3_finalize(s);
    // The indexes are built after the rows are in, which costs less than updating them on every
    // insert. The one on stop.digits serves the filter statement.
    Exec(db,
        "CREATE INDEX source_fax ON source (fax); CREATE INDEX second_fax ON second (fax);"
        " CREATE INDEX stop_digits ON stop (digits)");
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// Runs one statement list on a fresh copy of the built database, in one transaction.
double TimeSqlite(const std::string& built, const std::string& copy, const std::string& sql)
{
    // Every operation starts from the same built database, since the statements change or extend
    // its tables. Copying, opening and closing stay outside the timing, while the commit is inside
    // it.
    fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
    sqlite3* db = OpenSqlite(copy);
    double seconds = Seconds([&] {
        Exec(db, "BEGIN");
        Exec(db, sql.c_str());
        Exec(db, "COMMIT");
    });
    sqlite3_close(db);
    fs::remove(copy);
    return seconds;
}

} // namespace

int main()
{
    const ScratchFolder scratch("sendwell-bench-listops");
    const std::string root = scratch.Path() + "/";
    Ours ours(root + "lists/");
    printf("building the lists (%d contacts, %d remove entries)...\n", kContacts, kContacts / 2);
    // The build takes a while, so the line is pushed out first even when the output is buffered.
    fflush(stdout);
    double built = Seconds([&] { ours.Build(); });
    const std::string sqliteBuilt = root + "built.sqlite";
    double sqliteBuild = Seconds([&] { BuildSqlite(sqliteBuilt); });
    printf("built in %.1f s (SQLite %.1f s)\n", built, sqliteBuild);

    ListOperations operations(*ours.store, ours.messages, nullptr);
    struct Result {
        const char* name;
        double ours;
        double sqlite;
        int count;
    } results[4];

    // Makes the callback that answers with the new list's name. It captures only the pointer, so
    // the name must outlive the callback; string literals do.
    auto named = [](const char* name) {
        return [name]() -> std::optional<NewListRequest> { return NewListRequest { name, "", "MASTERREMOVELIST" }; };
    };
    // Combine into a new list: the result must not exist yet.
    {
        DBHANDLE faxLists = nullptr, assignList = nullptr;
        int error = 0;
        faxLists = FaxListsDatabase_Open((ours.folder + kFaxListsFile).c_str(), &error);
        assignList = AssignList_DatabaseOpen((ours.folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
        bool deleted = false;
        // The constructor of Ours created this list along with the others, so it is taken out
        // again through the store, before the timing starts.
        ours.store->DeleteFaxList(faxLists, assignList, "Combined", &deleted);
        Database_Close(faxLists, kKindFaxLists);
        Database_Close(assignList, kKindAssignList);
    }
    double t = Seconds([&] {
        Check(operations.Combine({ "Source", "Second", true, false, false }, named("Combined"), nullptr).result
                == ListResult::Done,
            "combine");
    });
    // Second holds nothing that source lacks, so SQLite's second INSERT adds no rows and its
    // combined table ends at 1,000,000. The count printed beside the times comes from our list,
    // not from SQLite.
    results[0] = { "combine into a new list", t,
        TimeSqlite(sqliteBuilt, root + "op.sqlite",
            std::string("CREATE TABLE combined (") + kColumns
                + "); CREATE INDEX combined_fax ON combined (fax);"
                  " INSERT INTO combined SELECT * FROM source;"
                  " INSERT INTO combined SELECT * FROM second AS x WHERE NOT EXISTS"
                  " (SELECT 1 FROM combined AS y WHERE "
                + kSameContact + ")"),
        ours.CountOf("Combined") };

    ours.CopySourceTo("Subtracted");
    t = Seconds([&] {
        Check(operations.Subtract({ "Subtracted", "Second", false }, named("unused")).result == ListResult::Done,
            "subtract");
    });
    // SQLite deletes the 500,000 even contacts from source, which leaves the 500,000 odd ones.
    results[1] = { "subtract in place", t,
        TimeSqlite(sqliteBuilt, root + "op.sqlite",
            std::string("DELETE FROM source AS y WHERE EXISTS (SELECT 1 FROM second AS x WHERE ") + kSameContact + ")"),
        ours.CountOf("Subtracted") };

    ours.CopySourceTo("Filtered");
    {
        int error = 0;
        // Both databases are opened before the timing and closed after it, so only the filter
        // itself is measured.
        DBHANDLE faxLists = FaxListsDatabase_Open((ours.folder + kFaxListsFile).c_str(), &error);
        DBHANDLE assignList = AssignList_DatabaseOpen((ours.folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
        t = Seconds([&] {
            Check(operations.Filter(faxLists, assignList, { "Filtered", "Stop", false }, named("unused")).result
                    == ListResult::Done,
                "filter");
        });
        Database_Close(faxLists, kKindFaxLists);
        Database_Close(assignList, kKindAssignList);
    }
    // Both sides are reduced to digits: the stop entries when they were inserted, the source
    // numbers during the statement, so the time includes a call of digits for the source rows.
    results[2] = { "filter in place", t,
        TimeSqlite(sqliteBuilt, root + "op.sqlite",
            "DELETE FROM source WHERE EXISTS (SELECT 1 FROM stop WHERE stop.digits = digits(source.fax))"),
        ours.CountOf("Filtered") };

    ours.CopySourceTo("Deduplicated");
    {
        int error = 0;
        DBHANDLE faxLists = FaxListsDatabase_Open((ours.folder + kFaxListsFile).c_str(), &error);
        t = Seconds([&] {
            Check(
                operations.RemoveFaxListDuplicates(faxLists, "Deduplicated", false, nullptr).result == ListResult::Done,
                "duplicates");
        });
        Database_Close(faxLists, kKindFaxLists);
    }
    // SQLite keeps the lowest rowid of each fax number, which is the contact added first. Contacts
    // 900,000 to 999,999 repeat earlier numbers and go, leaving 900,000 rows.
    results[3] = { "duplicate pass, no prompts", t,
        TimeSqlite(sqliteBuilt, root + "op.sqlite",
            "DELETE FROM source WHERE rowid NOT IN (SELECT MIN(rowid) FROM source GROUP BY fax)"),
        ours.CountOf("Deduplicated") };

    // A ratio below 1 means ours was faster: 2 seconds against 4 prints 0.50.
    printf("%-28s %10s %10s %7s %10s\n", "operation", "ours (s)", "SQLite (s)", "ratio", "records");
    for (const Result& r : results)
        printf("%-28s %10.2f %10.2f %7.2f %10d\n", r.name, r.ours, r.sqlite, r.ours / r.sqlite, r.count);
    return 0;
}
