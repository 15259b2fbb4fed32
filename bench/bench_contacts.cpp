// The contacts windows at the sizes heavy users reach: the fax-list window opened on 100,000
// contacts until its first rows are painted, the model's memory per row, a heading sort at the
// 10,000 rows where heading clicks stop, a search over 100,000 rows, and the export of
// 1,000,000 contacts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <map>

#include "bench/BenchSupport.h"
#include "bench/ScratchFolder.h"
#include "lists/ListExport.h"
#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "lists/ui/CDlgListContacts.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/CBroadcastApp.h"

namespace {

// The path ends in a slash because callers append file names directly. The folder is declared
// before the string made from it and is removed at program exit.
const std::string& BenchFolder()
{
    static const ScratchFolder scratch("sendwell-bench-contacts");
    static const std::string folder = scratch.Path() + "/";
    return folder;
}

struct Quiet : ListStoreMessages {
    void Warning(const std::string&) override { }
    void Error(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// Multiplying by 7919 spreads the numbers: contact 1 gets 7919, contact 2 gets 15838. For the
// sizes used here each number occurs once. The product is made as long because a million contacts
// exceed an int. The first two digits of the date run from 01 to 28.
void MakeContact(int i, int n, ContactRecord* c)
{
    MakeBenchContact(i, (long(i) * 7919) % n, c);
    c->faxesSent = i % 9;
    Fill(c->lastDateSent, "%02ld032014", 1 + i % 28);
}

// A fax list of n contacts in the bench's database folder, made once per name.
const std::string& FaxListOf(int n)
{
    // References to map elements stay valid when others are added, so a returned name can be kept
    // while further lists are made.
    static std::map<int, std::string> made;
    auto found = made.find(n);
    if (found != made.end())
        return found->second;
    Quiet quiet;
    ListStore store(BenchFolder(), quiet);
    store.CreateMissingTables();
    const std::string name = "List" + std::to_string(n);
    int error = 0;
    DBHANDLE faxLists = FaxListsDatabase_Open((BenchFolder() + kFaxListsFile).c_str(), &error);
    DBHANDLE assignList = AssignList_DatabaseOpen((BenchFolder() + kAssignListFile).c_str(), &error, "A_FAXLIST");
    if (store.CreateFaxList(faxLists, assignList, name, "", kMasterRemoveListName) != ListResult::Done)
        abort();
    // The catalogue is closed before the contacts are added, as only the phone book is needed from
    // here on.
    Database_Close(faxLists, kKindFaxLists);
    Database_Close(assignList, kKindAssignList);
    DBHANDLE book = CL_OpenPhoneBook((BenchFolder() + name).c_str(), &error);
    CL_OptimizeStart(book);
    ContactRecord c;
    for (int i = 0; i < n; ++i) {
        MakeContact(i, n, &c);
        CL_AddItem(book, &c, &error, 0);
        // A list with contacts missing would make every later figure wrong, so the program stops
        // instead.
        if (error != 0)
            abort();
    }
    CL_OptimizeSuspend(book);
    CL_ClosePhoneBook(book);
    // Recorded only now, after the list is complete, so a name in the map stands for a filled
    // list.
    return made[n] = name;
}

// Stands in for the user. AskSearch hands out the request a benchmark has put in search, and
// SelectRows keeps the rows found in selection, where the benchmark reads them. Dialogs for
// editing or choosing a destination count as cancelled.
struct BenchFeedback : ContactsFeedback {
    void Notice(const std::string& text, NoticeIcon) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool Ask(const std::string&) override { return true; }
    std::optional<ContactCells> EditContact(const ContactCells&) override { return std::nullopt; }
    std::optional<SearchRequest> AskSearch() override { return search; }
    std::optional<std::string> ChooseDestination(const char*) override { return std::nullopt; }
    bool ConfirmCopyToRemoveList(const std::string&) override { return false; }
    std::vector<int> SelectedRows() const override { return selection; }
    void SelectRows(const std::vector<int>& rows) override { selection = rows; }
    void ShowRow(int) override { }
    void Start(int) override { }
    void SetPosition(int) override { }
    void Finish() override { }
    void WaitCursor(bool) override { }
    std::optional<SearchRequest> search;
    std::vector<int> selection;
};

// The model is given the feedback by reference, so callers declare the feedback first and it
// outlives the model.
std::unique_ptr<ContactsModel> OpenModel(const std::string& list, BenchFeedback& feedback)
{
    auto model = std::make_unique<ContactsModel>(
        ContactListKind::FaxList, BenchFolder(), list, list + ".PHB", ContactsOwner {}, DisplayForms {}, feedback);
    if (!model->Open())
        abort();
    return model;
}

// Stops the window as soon as its table has painted its first rows.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QDialog* window)
        : m_window(window)
    {
    }
    size_t heapAtFirstPaint = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // A filter sees the event before the table does, so this is the heap with the list
            // loaded, just as the first painting begins.
            heapAtFirstPaint = mallinfo2().uordblks;
            // The window is closed from the event loop, not from here, so the paint in progress
            // finishes first and its time is counted.
            QTimer::singleShot(0, m_window, [this] { m_window->done(QDialog::Accepted); });
        }
        // False passes the event on; true would swallow the paint and the rows would never be
        // drawn.
        return false;
    }

private:
    QDialog* m_window;
    bool m_seen = false;
};

void BM_OpenFaxListWindowFirstRows(benchmark::State& state)
{
    const std::string& list = FaxListOf(int(state.range(0)));
    int error = 0;
    ContactsOwner owner;
    owner.catalogue = FaxListsDatabase_Open((BenchFolder() + kFaxListsFile).c_str(), &error);
    double perRow = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        // A new window in each iteration, so loading the list is timed again each time. exec runs
        // until FirstPaint closes the window.
        CDlgFaxListContacts window(owner, nullptr);
        window.m_strListName = list;
        window.m_strPhoneBookFile = list + ".PHB";
        FirstPaint paint(&window);
        // The table paints its rows on its viewport, so the filter goes there, and before exec, or
        // the first paint could be missed.
        window.findChild<QTableView*>("contactsTableView")->viewport()->installEventFilter(&paint);
        window.exec();
        // A window that painted early but does not hold the full list would give a false time.
        if (window.m_nContactCount != state.range(0))
            abort();
        // Heap growth divided by contacts: 30,000,000 bytes for 100,000 contacts are 300 per row.
        // The value of the last iteration is reported.
        perRow = double(paint.heapAtFirstPaint - before) / double(state.range(0));
    }
    // The whole window's heap while it shows the list, per contact.
    state.counters["bytes_per_row"] = perRow;
    Database_Close(owner.catalogue, kKindFaxLists);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenFaxListWindowFirstRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Measures the model alone, with no window around it, so the distance to the window benchmark's
// figure shows what the window adds.
void BM_ModelMemoryPerRow(benchmark::State& state)
{
    const std::string& list = FaxListOf(int(state.range(0)));
    double perRow = 0;
    for (auto _ : state) {
        BenchFeedback feedback;
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        auto model = OpenModel(list, feedback);
        const size_t after = mallinfo2().uordblks;
        perRow = double(after - before) / double(model->RowCount());
        model->Close();
    }
    state.counters["bytes_per_row"] = perRow;
}
BENCHMARK(BM_ModelMemoryPerRow)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SortByColumn(benchmark::State& state)
{
    BenchFeedback feedback;
    auto model = OpenModel(FaxListOf(int(state.range(0))), feedback);
    int column = 0;
    for (auto _ : state) {
        model->SortByHeader(column); // fax numbers, names, then the count
        // Goes round 0, 2, 12 and back to 0, so from the second sort on the rows arrive in the
        // order of another column, not already sorted by this one.
        column = column == 0 ? 2 : column == 2 ? 12 : 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    model->Close();
}
BENCHMARK(BM_SortByColumn)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SearchPattern(benchmark::State& state)
{
    BenchFeedback feedback;
    auto model = OpenModel(FaxListOf(int(state.range(0))), feedback);
    // With 100,000 contacts the numbers run from 4000000 to 4099999, and the 10,000 from 4010000
    // to 4019999 begin with 401.
    feedback.search = SearchRequest { "+1 (555) 401$", 0 }; // one number in ten
    for (auto _ : state) {
        model->Search();
        // The result reaches the benchmark only through SelectRows; an empty selection means the
        // search found nothing and its time would say little.
        if (feedback.selection.empty())
            abort();
    }
    state.counters["matches"] = double(feedback.selection.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    model->Close();
}
BENCHMARK(BM_SearchPattern)->Arg(100000)->Unit(benchmark::kMillisecond);

// The list is made before the loop, so building a million contacts is not timed. Each iteration
// exports to the same path, and any result other than Written stops the program.
void BM_ExportFaxList(benchmark::State& state)
{
    const std::string& list = FaxListOf(int(state.range(0)));
    const std::string out = BenchFolder() + "export.csv";
    BenchFeedback feedback;
    for (auto _ : state)
        if (ExportList(ContactListKind::FaxList, BenchFolder(), list, out, feedback) != ExportResult::Written)
            abort();
    state.counters["file_MB"] = double(std::filesystem::file_size(out)) / 1e6;
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ExportFaxList)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which chooses its platform when constructed. The last
    // argument 0 keeps a value already set, so the windows can still be shown on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The application's folder and ini file point into the scratch folder before a benchmark opens
    // a window, so the run works on its own files.
    theApp.m_szDatabaseFolder = BenchFolder();
    theApp.m_szIniFile = BenchFolder() + "Sendwell.ini";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
