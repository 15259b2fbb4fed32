// Preparing a broadcast from a fax list filtered by a master remove list of half its size
// (100,000 / 50,000 and 1,000,000 / 500,000): the copy into a temporary phone book, the
// write-back of the counts, the copy into the recipients, the page file and the logs. The
// lists are built once per size, outside the timing.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/ScratchFolder.h"
#include "broadcast/NoProgressPreparationUi.h"
#include "broadcast/BroadcastPreparation.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/FaxFormat.h"
#include "lists/ListFiles.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "outside/platform/TextCodec.h"
#include "shell/CBroadcastApp.h"

namespace {

// Answers every question with no and prints errors, so a preparation that fails tells why on
// stderr while nothing waits for a user.
class QuietUi final : public NoProgressPreparationUi {
public:
    void Information(const std::string&) override { }
    void Error(const std::string& t) override { std::fprintf(stderr, "error: %s\n", t.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
    void SetWaitCursor(bool) override { }
    void ProcessEvents() override { }
};

class QuietMessages final : public ListStoreMessages {
public:
    void Warning(const std::string&) override { }
    void Error(const std::string&) override { }
};

// Distinct for each index below 10,000,000: contact 123456 gets (555) 012-3456.
std::string FaxOf(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "(555) %03d-%04d", i / 10000, i % 10000);
    return text;
}

// The order of the members matters. root is initialized from scratch, and scratch, declared first,
// is destroyed last, so the folder goes only after the destructor has closed the databases in it.
struct Fixture {
    ScratchFolder scratch { "sendwell-bench-prep" };
    std::string root = scratch.Path();
    DBHANDLE faxLists = nullptr;
    DBHANDLE assignList = nullptr;
    int list = 0;
    imaging::PageImage page;

    explicit Fixture(int contacts)
    {
        g_szDataFolder = root;
        theApp.m_szIniFile = root + "/Sendwell.ini";
        theApp.m_szDatabaseFolder = root + "/Database/";
        ::mkdir(theApp.m_szDatabaseFolder.c_str(), 0755);
        QuietMessages messages;
        ListStore store(theApp.m_szDatabaseFolder, messages);
        // The tables have to exist before the opens below, which expect their files in this
        // folder.
        store.CreateMissingTables();
        int error = 0;
        faxLists = FaxListsDatabase_Open((theApp.m_szDatabaseFolder + kFaxListsFile).c_str(), &error);
        assignList
            = AssignList_DatabaseOpen((theApp.m_szDatabaseFolder + kAssignListFile).c_str(), &error, "A_FAXLIST");
        store.CreateFaxList(faxLists, assignList, "Big", "", "MASTERREMOVELIST");
        // The list is found again by its name, because its entry leads to the path of the phone
        // book that the contacts go into.
        list = FaxLists_SearchListName(faxLists, "Big");
        FaxListEntry entry {};
        FaxLists_GetItem(faxLists, list, &entry);
        std::string path;
        PhoneBookPathOf(theApp.m_szDatabaseFolder, entry, &path);
        // The phone book is opened by its path without the extension, hence the cut at the last
        // full stop.
        DBHANDLE book = CL_OpenPhoneBook(CutAtLastFullStop(path).c_str(), &error);
        CL_OptimizeStart(book);
        for (int i = 0; i < contacts; ++i) {
            ContactRecord r {};
            text::CopyToFixed(r.name, sizeof r.name, "Contact " + std::to_string(i));
            text::CopyToFixed(r.company, sizeof r.company, "Company " + std::to_string(i % 977));
            text::CopyToFixed(r.faxNumber, sizeof r.faxNumber, FaxOf(i));
            text::CopyToFixed(r.city, sizeof r.city, "Springfield");
            CL_AddItem(book, &r, &error, 0);
        }
        CL_OptimizeSuspend(book);
        CL_ClosePhoneBook(book);
        DBHANDLE master
            = Remove_DatabaseOpen((theApp.m_szDatabaseFolder + kMasterRemoveListFile).c_str(), &error, "RMV_PHONE");
        Remove_OptimizeStart(master);
        // Covers the even-numbered contacts exactly once: entry 1 takes contact 2 and stores
        // 5550000002 for (555) 000-0002. The odd half finds no match, so both the removing and the
        // keeping path get equal work.
        for (int i = 0; i < contacts / 2; ++i) {
            RemoveContactRecord r {};
            // Every other contact, written without punctuation (compared by digits).
            std::string fax;
            for (char c : FaxOf(2 * i))
                if (c >= '0' && c <= '9')
                    fax += c;
            text::CopyToFixed(r.faxNumber, sizeof r.faxNumber, fax);
            Remove_AddItem(master, &r, &error);
        }
        Remove_OptimizeSuspend(master);
        Database_Close(master, kKindRemoveList);
        // A one-bit page at the standard fax resolution: 1728 dots at 204 per inch are about 8.5
        // inches, 1100 rows at 98 about 11.2.
        page = imaging::PageImage::Create(1728, 1100, 1);
        page.SetDpi(204, 98);
    }
    ~Fixture()
    {
        Database_Close(faxLists, kKindFaxLists);
        Database_Close(assignList, kKindAssignList);
    }
};

// Times PrepareRecipients on a new broadcast in each iteration, against the same lists and the
// same input. The fixture comes first and so outlives everything that refers to it.
void BM_PrepareFilteredList(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    PreparationInput in;
    in.faxLists = fixture.faxLists;
    in.assignList = fixture.assignList;
    in.listEntries = 1;
    in.selectedLists = { fixture.list };
    in.filter = RemoveFilter::Master;
    in.start = std::time(nullptr);
    in.pages.faxFormat = kFaxFormatStandard;
    DocumentPages doc;
    doc.pages = 1;
    // Only a pointer to the fixture's page; moving doc into the input leaves it valid.
    doc.current = &fixture.page;
    in.documents.push_back(std::move(doc));
    QuietUi ui;
    int recipients = 0;
    for (auto _ : state) {
        auto b = std::make_unique<CBroadcast>();
        if (!PrepareRecipients(*b, in, ui)) {
            // SkipWithError does not leave the loop by itself, so the break has to follow.
            state.SkipWithError("preparation failed");
            break;
        }
        recipients = b->m_nRecipients;
        // Deleting the broadcast's folder and object is not part of preparing it, so the timer
        // stands still. The deletion also keeps the iterations from piling up files for a million
        // recipients each.
        state.PauseTiming();
        std::filesystem::remove_all(b->m_strFolder);
        b.reset();
        state.ResumeTiming();
    }
    state.counters["recipients"] = recipients;
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // KiB turned into MiB. The peak covers the whole process, so building the lists counts in it
    // although it is not timed.
    state.counters["max_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PrepareFilteredList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
