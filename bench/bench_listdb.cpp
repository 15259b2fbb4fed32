// The list database at the size heavy users reach: one phone book of 1,000,000 contacts.
// Bulk add with the same-contact test, its look-ups saved in the index file at the end (and
// the same add through SQLite for comparison: one transaction, the same look-ups as ours, a
// unique index over the same-contact fields and an index on the fax number), open and count,
// an open that finds a stale header count, the first find by fax number after opening (ours
// and SQLite's), a first find that builds the look-ups of 100,000 contacts sharing one fax
// number, find by fax number, enumeration by PRS_PHONE, and pack after deleting every other
// record.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/ScratchFolder.h"
#include "outside/listdb/ListDatabase.h"

namespace {

constexpr int kContacts = 1000000;

const std::string& BenchFolder()
{
    static const ScratchFolder scratch("sendwell-bench-listdb");
    static const std::string folder = scratch.Path() + "/";
    return folder;
}

// Contact i; the fax numbers are spread so that their order is not the order of adding.
void MakeContact(int i, ContactRecord* c)
{
    MakeBenchContact(i, (long(i) * 7919) % kContacts, c);
}

std::string BuildPhoneBook(const std::string& name, bool oneFaxNumber = false, int contacts = kContacts)
{
    std::string path = BenchFolder() + name;
    CL_DeletePhoneBook(path.c_str());
    CL_CreatePhoneBook(path.c_str());
    int error = 0;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    CL_OptimizeStart(book);
    ContactRecord c;
    for (int i = 0; i < contacts; ++i) {
        MakeContact(i, &c);
        if (oneFaxNumber)
            Fill(c.faxNumber, "+1 (555) 4%06ld", 0);
        CL_AddItem(book, &c, &error, 0);
        if (error != 0)
            abort();
    }
    CL_OptimizeSuspend(book);
    CL_ClosePhoneBook(book);
    return path;
}

// The phone book the read benchmarks share, built once.
const std::string& SharedPhoneBook()
{
    static const std::string path = BuildPhoneBook("Shared");
    return path;
}

void BM_ListDbBulkAdd(benchmark::State& state)
{
    for (auto _ : state)
        BuildPhoneBook("BulkAdd");
    state.SetItemsProcessed(int64_t(state.iterations()) * kContacts);
    CL_DeletePhoneBook((BenchFolder() + "BulkAdd").c_str());
}
BENCHMARK(BM_ListDbBulkAdd)->Unit(benchmark::kMillisecond)->Iterations(3);

void BuildSqlite(const std::string& path)
{
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
        "CREATE TABLE contacts (name TEXT, company TEXT, department TEXT, fax TEXT, title TEXT, phone TEXT,"
        " address TEXT, address2 TEXT, city TEXT, state TEXT, zip TEXT, email TEXT, sent INTEGER, sentdate TEXT);"
        "CREATE UNIQUE INDEX same_contact ON contacts (name, company, department, fax, title, phone, address,"
        " address2, city, state, zip, email);"
        "CREATE INDEX by_fax ON contacts (fax);",
        nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO contacts VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    ContactRecord c;
    for (int i = 0; i < kContacts; ++i) {
        MakeContact(i, &c);
        const char* texts[] = { c.name, c.company, c.department, c.faxNumber, c.title, c.phoneNumber, c.address,
            c.address2, c.city, c.state, c.zipCode, c.email };
        for (int f = 0; f < 12; ++f)
            sqlite3_bind_text(insert, f + 1, texts[f], -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 13, c.faxesSent);
        sqlite3_bind_text(insert, 14, c.lastDateSent, -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            abort();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_SqliteBulkAdd(benchmark::State& state)
{
    std::string path = BenchFolder() + "bulk.sqlite";
    for (auto _ : state)
        BuildSqlite(path);
    state.SetItemsProcessed(int64_t(state.iterations()) * kContacts);
    std::filesystem::remove(path);
}
BENCHMARK(BM_SqliteBulkAdd)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration opens the phone book, counts it and closes it again.
void OpenAndCountEach(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        int error = 0;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        int count = 0;
        CL_GetRecCount(book, &count);
        CL_ClosePhoneBook(book);
        if (count != kContacts)
            abort();
    }
}

void BM_OpenAndCount(benchmark::State& state)
{
    const std::string& path = SharedPhoneBook();
    OpenAndCountEach(state, path);
}
BENCHMARK(BM_OpenAndCount)->Unit(benchmark::kMicrosecond);

// A header count left stale by another program: the records past it are counted in large
// reads, and the table, opened only to be read, is left as it is.
void BM_OpenWithStaleHeaderCount(benchmark::State& state)
{
    static const std::string path = [] {
        std::string stale = BenchFolder() + "Stale";
        std::filesystem::copy_file(
            SharedPhoneBook() + ".PHB", stale + ".PHB", std::filesystem::copy_options::overwrite_existing);
        FILE* file = fopen((stale + ".PHB").c_str(), "r+b");
        const unsigned char zero[4] = {};
        fseek(file, 4, SEEK_SET);
        fwrite(zero, 1, sizeof zero, file);
        fclose(file);
        return stale;
    }();
    OpenAndCountEach(state, path);
}
BENCHMARK(BM_OpenWithStaleHeaderCount)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first keyed call after opening: the look-ups come from the index file.
void BM_FirstFindByFaxNumber(benchmark::State& state)
{
    const std::string& path = SharedPhoneBook();
    ContactRecord probe;
    MakeContact(123456, &probe);
    for (auto _ : state) {
        int error = 0;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        benchmark::DoNotOptimize(CL_VerifyIfDuplicated(book, &probe, 0));
        CL_ClosePhoneBook(book);
    }
}
BENCHMARK(BM_FirstFindByFaxNumber)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteFirstFindByFaxNumber(benchmark::State& state)
{
    static const std::string path = [] {
        std::string p = BenchFolder() + "shared.sqlite";
        BuildSqlite(p);
        return p;
    }();
    ContactRecord probe;
    MakeContact(123456, &probe);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid FROM contacts WHERE fax = ? LIMIT 1", -1, &find, nullptr);
        sqlite3_bind_text(find, 1, probe.faxNumber, -1, SQLITE_STATIC);
        if (sqlite3_step(find) != SQLITE_ROW)
            abort();
        benchmark::DoNotOptimize(sqlite3_column_int64(find, 0));
        sqlite3_finalize(find);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteFirstFindByFaxNumber)->Unit(benchmark::kMillisecond)->Iterations(3);

// Without an index file (another program wrote the table): the look-ups are built from the
// table by the first keyed call, in one pass, however many contacts share a fax number.
void BM_FirstFindBuildsLookUpsOfOneSharedFaxNumber(benchmark::State& state)
{
    constexpr int kSharing = 100000;
    static const std::string path = BuildPhoneBook("OneNumber", true, kSharing);
    ContactRecord probe;
    MakeContact(kSharing / 2, &probe);
    Fill(probe.faxNumber, "+1 (555) 4%06ld", 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path + "_P.MDX");
        state.ResumeTiming();
        int error = 0;
        DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
        if (CL_VerifyIfDuplicated(book, &probe, 1) != 2 || CL_VerifyIfExists(book, &probe, 1) != kSharing / 2 + 1)
            abort();
        state.PauseTiming();
        CL_ClosePhoneBook(book); // saves the index file, outside the timing
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFindBuildsLookUpsOfOneSharedFaxNumber)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindByFaxNumber(benchmark::State& state)
{
    int error = 0;
    DBHANDLE book = CL_OpenPhoneBook(SharedPhoneBook().c_str(), &error);
    ContactRecord probe;
    MakeContact(0, &probe);
    CL_VerifyIfDuplicated(book, &probe, 0);
    int i = 0;
    for (auto _ : state) {
        MakeContact(i, &probe);
        i = (i + 7777) % kContacts;
        if (CL_VerifyIfDuplicated(book, &probe, 0) == 0)
            abort();
    }
    CL_ClosePhoneBook(book);
}
BENCHMARK(BM_FindByFaxNumber);

int CountRecord(int, void* context)
{
    ++*static_cast<int*>(context);
    return 1;
}

void BM_EnumerateByFaxNumber(benchmark::State& state)
{
    int error = 0;
    DBHANDLE book = CL_OpenPhoneBook(SharedPhoneBook().c_str(), &error);
    for (auto _ : state) {
        int visited = 0;
        if (CL_EnumItems(book, "PRS_PHONE", CountRecord, &visited) != 0 || visited != kContacts)
            abort();
    }
    CL_ClosePhoneBook(book);
    state.SetItemsProcessed(int64_t(state.iterations()) * kContacts);
}
BENCHMARK(BM_EnumerateByFaxNumber)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PackAfterDeletingEveryOther(benchmark::State& state)
{
    std::string copy = BenchFolder() + "Pack";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(
            SharedPhoneBook() + ".PHB", copy + ".PHB", std::filesystem::copy_options::overwrite_existing);
        int error = 0;
        DBHANDLE book = CL_OpenPhoneBook(copy.c_str(), &error);
        for (int recno = 1; recno <= kContacts; recno += 2)
            CL_DeleteItem(book, recno);
        state.ResumeTiming();
        if (CL_Pack(book) != 0)
            abort();
        state.PauseTiming();
        int count = 0;
        CL_GetRecCount(book, &count);
        CL_ClosePhoneBook(book);
        if (count != kContacts / 2)
            abort();
        state.ResumeTiming();
    }
    CL_DeletePhoneBook(copy.c_str());
}
BENCHMARK(BM_PackAfterDeletingEveryOther)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
