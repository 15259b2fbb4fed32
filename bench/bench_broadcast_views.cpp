// The broadcast views at scale: the log viewer on a 100,000-line broadcast.log (read, shown
// in the table model, sorted by a column), merging ten 100,000-line logs, and the Broadcast
// Statistics counts of 200 folders of 10,000-line logs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/ScratchFolder.h"
#include "broadcast/BroadcastStatistics.h"
#include "broadcast/LogMerge.h"
#include "broadcast/LogTable.h"
#include "broadcast/ui/LogTableModel.h"

namespace fs = std::filesystem;

namespace {

// The folder is made at the first call and lives until the program ends, so the benchmarks share
// the files they put in it.
const std::string& Root()
{
    static const ScratchFolder scratch("sendwell-bench-views");
    return scratch.Path();
}

void WriteLog(const std::string& path, int lines)
{
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i)
        out << "\"Name " << (i * 7919) % lines << "\",\"Company " << i % 977 << "\",\"555" << 1000000 + i
            << "\",\"Dr\",\"12345\",\"1 Main "
               "St\",\"\",\"555-0000\",\"Sales\",\"Springfield\",\"IL\",\"Busy\",\"2\",\"555-"
            << i << "\"\r\n";
}

// The lambda runs only at the first call; later calls return the path of the same file.
const std::string& BigLog()
{
    static const std::string path = [] {
        const std::string p = Root() + "/broadcast.log";
        WriteLog(p, 100000);
        return p;
    }();
    return path;
}

void BM_ViewerShowsRows(benchmark::State& state)
{
    for (auto _ : state) {
        const LogTable table = ReadLogTable(BigLog());
        LogTableModel model(table.rows, table.successLog, nullptr);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ViewerShowsRows)->Unit(benchmark::kMillisecond);

void BM_ViewerSortsByName(benchmark::State& state)
{
    // Read once outside the loop, so that only the sort is timed.
    const LogTable table = ReadLogTable(BigLog());
    for (auto _ : state) {
        // Each iteration needs a new model with the rows in file order; a model used again would
        // already be sorted. Building it is kept out of the time.
        state.PauseTiming();
        LogTableModel model(table.rows, table.successLog, nullptr);
        state.ResumeTiming();
        model.sort(0, Qt::AscendingOrder);
        benchmark::DoNotOptimize(model.Rows().front());
    }
}
BENCHMARK(BM_ViewerSortsByName)->Unit(benchmark::kMillisecond);

void BM_MergeTenLogs(benchmark::State& state)
{
    LogMergeRequest request;
    request.destination = Root() + "/merged.log";
    for (int i = 0; i < 10; ++i) {
        const std::string source = Root() + "/source" + std::to_string(i) + ".log";
        // The library may call this function several times while it settles on an iteration count,
        // and copy_file fails on an existing target, so copies already made are kept.
        if (!fs::exists(source))
            fs::copy_file(BigLog(), source);
        request.sources.push_back(source);
        request.shownSources.push_back(source);
    }
    for (auto _ : state) {
        const LogMergeResult result = MergeLogFiles(request);
        if (!result.error.empty())
            state.SkipWithError(result.error.c_str());
    }
    // All ten sources have the size of the big log, so the bytes read per iteration are ten times
    // that size.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 10 * std::int64_t(fs::file_size(BigLog())));
}
BENCHMARK(BM_MergeTenLogs)->Unit(benchmark::kMillisecond);

void BM_StatisticsOf200Folders(benchmark::State& state)
{
    const std::string data = Root() + "/data";
    // The 200 folders are built once and kept for later calls.
    if (!fs::exists(data + "/Broadcasts")) {
        const std::string small = Root() + "/small.log";
        WriteLog(small, 10000);
        for (int i = 0; i < 200; ++i) {
            const std::string folder = data + "/Broadcasts/b" + std::to_string(i);
            fs::create_directories(folder);
            // The temporary stream is closed at the end of this statement, so the file is complete
            // by then. The send times lie 3600 seconds apart, so no two folders share one.
            std::ofstream(folder + "/config.dat", std::ios::binary)
                << "[Config]\r\nSendTime=" << 1767225600 + i * 3600 << "\r\nGroupNames=Clients\r\n";
            fs::copy_file(small, folder + "/broadcast.log");
        }
    }
    // Measures listing the folders and then counting the log of each, as one figure.
    for (auto _ : state) {
        const std::vector<BroadcastFolderRow> rows = ListBroadcastFolders(data);
        long long lines = 0;
        for (const BroadcastFolderRow& row : rows)
            lines += CountBroadcastFolder(row).errors;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_StatisticsOf200Folders)->Unit(benchmark::kMillisecond);

// Lists the folders that BM_StatisticsOf200Folders made, so that benchmark has to run before it in
// the same process. The difference between the two times is the cost of counting the logs.
void BM_StatisticsRowsOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ListBroadcastFolders(Root() + "/data").size());
}
BENCHMARK(BM_StatisticsRowsOnly)->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of BENCHMARK_MAIN() to keep a Qt application object alive around the runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
