// One broadcast over 618 simulated ports with zero-time faxes, of as many recipients as the
// argument says (100,000 and 1,000,000): 5 % of the numbers are busy on their first two
// attempts, 2 % never answer. Ticks run back to back on a virtual clock; the send interval
// and the port rest are virtual seconds. Every byte written to broadcast.log, its record of
// results and success.log is counted, against what those files hold at the end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "bench/ScratchFolder.h"
#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/RecordFile.h"
#include "broadcast/SchedulerThreads.h"
#include "outside/faxline/Calyx.h"
#include "outside/faxline/CalyxEventQueue.h"
#include "outside/faxline/LineSettings.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "tests/support/BilevelTiff.h"

namespace {

using Steady = std::chrono::steady_clock;

// The counter names further down spell out 618, so they have to change together with this value.
constexpr int kPorts = 618;

// Time stands still here until the benchmark loop moves now forward, and Sleep returns at once, so
// waits cost no real time.
class VirtualClock final : public BroadcastClock {
public:
    std::time_t now = 1767225600;
    std::time_t Now() override { return now; }
    void Sleep(std::chrono::milliseconds) override { }
};

double Ms(Steady::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The processor time of this thread: on a loaded machine a tick's wall time also holds the
// time other programs had the processor.
double ThreadCpuMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What the kernel counted for this thread: the switches it waited in (voluntary) and was
// pushed off its processor in (involuntary), and the page faults it took.
struct ThreadCounts {
    // Kept as double so that differences go straight into the vectors Percentile takes.
    double waits = 0, preempted = 0, faults = 0;
};

ThreadCounts ThreadCountsNow()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return { static_cast<double>(usage.ru_nvcsw), static_cast<double>(usage.ru_nivcsw),
        static_cast<double>(usage.ru_minflt + usage.ru_majflt) };
}

// Takes the vector by value, so the caller's samples keep their order in time, which
// tick_free_max_at depends on. The index is cut down, not rounded or interpolated: with 10 samples
// and p 0.99, 0.99 * 9 = 8.91 picks index 8, the second largest. No samples give 0.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void WritePage(const std::string& path)
{
    BilevelTiffLayout layout;
    layout.height = 8;
    WriteBilevelTiff(path, layout);
}

// A file that cannot be examined counts as 0 bytes, so the sum of the log sizes still works when
// one of them does not exist.
long long FileSize(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// Sets up the settings, driver and ports once, then runs a whole broadcast from building its
// recipients to its last result. Each pass of the inner loop is one virtual second: a scheduler
// tick, perhaps a second tick with all ports taken, then the routing of the results.
void BM_Broadcast(benchmark::State& state)
{
    const int recipients = static_cast<int>(state.range(0));
    const ScratchFolder scratch("sendwell-bench");
    const std::string& root = scratch.Path();
    g_szDataFolder = root;
    // The settings below go into this ini file before the schedule is loaded and before the fax
    // line is told of the file, so both come after the values are in place.
    theApp.m_szIniFile = root + "/Sendwell.ini";
    const auto set = [&](const char* section, const char* key, const std::string& value) {
        ini::WriteString(theApp.m_szIniFile, section, key, value);
    };
    set("Simulator", "Lines", std::to_string(kPorts));
    set("Simulator", "DialSeconds", "0");
    set("Simulator", "SecondsPerPage", "0");
    set("Simulator", "Busy", "7$");
    set("Simulator", "NoAnswer", "8$");
    set("Simulator", "Outbox", root + "/outbox");
    set("Port Scheduling", "WholeWeekdays", "1");
    set("Port Scheduling", "WholeWeekends", "1");
    set("Fax", "Header", "0");
    theApp.LoadPortSchedule();
    theApp.m_bPortsOpenedBySchedule = true;
    SetFaxLineSettings({ theApp.m_szIniFile, root });
    CalyxEventQueue events;
    CalyxInitDriver(0);
    CalyxSetNotifyWindow(&events);
    for (int s = 0; s < kPorts; ++s) {
        theApp.m_pPorts[s] = ConnectPortExt(("COM" + std::to_string(s + 1)).c_str(), "", "");
        ++theApp.m_nOpenPorts;
    }
    VirtualClock clock;
    // The scheduler now holds the address of a local object, which is why SetClock(nullptr) has to
    // run before this function returns.
    SetClock(&clock);

    for (auto _ : state) {
        // Taken before the recipients are made, so wall_s also covers building them and writing
        // the first log, not just the ticks.
        const auto wallStart = Steady::now();
        auto* b = new CBroadcast;
        b->m_tStart = clock.now;
        b->MakeFolders();
        b->SetFileNames();
        b->AllocateRecipients(recipients);
        for (int i = 0; i < recipients; ++i) {
            b->ResetRecipient(i);
            BroadcastRecipient& r = b->m_pRecipients[i];
            // 5 % start with 7 (busy twice), 2 % with 8 (never answer), duplicates in punctuation.
            const char lead = i % 100 < 5 ? '7' : (i % 100 < 7 ? '8' : '5');
            char number[32];
            // Every tenth contact takes half its own index and other punctuation, so it can repeat
            // an earlier number. Contact 29 gets 5(000) 0014, the same digits as contact 14 with
            // 5000-0014.
            std::snprintf(number, sizeof number, i % 10 == 9 ? "%c(%03d) %04d" : "%c%03d-%04d", lead, i / 10000 % 1000,
                i % 10000 / (i % 10 == 9 ? 2 : 1));
            SetRecipientField(r.szFaxNumber, number);
            SetRecipientField(r.szOriginalNumber, number);
            std::snprintf(number, sizeof number, "Contact %d", i);
            SetRecipientField(r.szName, number);
        }
        WritePage(b->m_szDocPagesTif);
        b->m_nDocPages = 1;
        b->m_FaxParam.totalPages = 1;
        b->m_nMaxSendTime = 600;
        // LogBytesWritten is a running total, so only differences from this value belong to this
        // broadcast.
        const std::uint64_t bytesBefore = LogBytesWritten();
        b->WriteBroadcastLog();
        // The cost of writing the full log once, kept apart so that the later counters can show
        // what the updates during sending add to it.
        const std::uint64_t firstWrite = LogBytesWritten() - bytesBefore;
        b->RefreshPorts();
        EnqueueBroadcast(b);
        MakeFirstQueuedCurrent();
        const std::time_t started = clock.now;
        // Both paths are copied now because the code after the loop measures the files without
        // touching b again.
        const std::string logPath = b->m_strLogFile;
        const std::string successPath = b->m_strSuccessLog;

        std::vector<double> freeTicks, busyTicks, results, idleTicks, fullStartTicks, fullStartTicksCpu;
        std::vector<double> fullStartWaits, fullStartPreempted, fullStartFaults, fullStartCycles;
        long long faxesStarted = 0;
        double startingTickMs = 0;
        // Makes the change of the Busy setting happen once; without the flag the ini file would be
        // written again on every pass after 480 virtual seconds.
        bool busyRuleOn = true;
        int results_ = 0;
        // Ends when the scheduler no longer has a current broadcast. The pointer is loaded again
        // after each step that could clear it.
        while (g_pCurrentBroadcast.load()) {
            // After every busy number's second attempt the line answers them.
            if (busyRuleOn && clock.now - started > 480) {
                set("Simulator", "Busy", "");
                busyRuleOn = false;
            }
            CBroadcast* current = g_pCurrentBroadcast.load();
            const int inProgressBefore = current ? current->m_nInProgress : 0;
            // Kept separately from t0, which is used again for the second tick, because the cycle
            // time counts from here.
            const auto tickStart = Steady::now();
            auto t0 = tickStart;
            const double cpu0 = ThreadCpuMs();
            const ThreadCounts counts0 = ThreadCountsNow();
            SchedulerTick();
            const double tickMs = Ms(Steady::now() - t0);
            const double tickCpuMs = ThreadCpuMs() - cpu0;
            const ThreadCounts counts = ThreadCountsNow();
            freeTicks.push_back(tickMs);
            // The tick may have ended the broadcast. A null pointer then gives 0 started faxes,
            // and the tick is counted among those without a start.
            current = g_pCurrentBroadcast.load();
            // This count of faxes hides the outer started, which is the virtual start time. The
            // 480 second test above stands before this declaration and so still reads the outer
            // one.
            const int started = current ? current->m_nInProgress - inProgressBefore : 0;
            if (started > 0) {
                faxesStarted += started;
                startingTickMs += tickMs;
                // Only ticks that start a fax on all 618 ports enter these samples, so they
                // compare equal amounts of work. Smaller starts still count in the average per
                // fax.
                if (started == kPorts) {
                    fullStartTicks.push_back(tickMs);
                    fullStartTicksCpu.push_back(tickCpuMs);
                    fullStartWaits.push_back(counts.waits - counts0.waits);
                    fullStartPreempted.push_back(counts.preempted - counts0.preempted);
                    fullStartFaults.push_back(counts.faults - counts0.faults);
                }
            } else {
                idleTicks.push_back(tickMs);
            }
            if (current && current->m_nInProgress >= current->m_nPorts) {
                // With no port left, a second tick at the same virtual second measures what a tick
                // costs when it finds no free port. Its time is also part of the full start's
                // cycle, which runs on from tickStart.
                t0 = Steady::now();
                SchedulerTick();
                busyTicks.push_back(Ms(Steady::now() - t0));
            }
            // Zero-time faxes: every result arrives at once; route them as the main frame would.
            while ((current = g_pCurrentBroadcast.load()) && current->IsBusy()) {
                // Waits at most 50 ms and then looks at the broadcast again, so the loop cannot
                // hang on one event that does not come.
                events.WaitForEvent(std::chrono::milliseconds(50));
                events.Pump([&](const CalyxEvent& e) {
                    if (e.code != CALYX_END_OF_FAX_SEND)
                        return;
                    // Times the routing of a single result alone, without the wait for its event
                    // or the pumping around it.
                    const auto r0 = Steady::now();
                    RouteFaxSendEnd(static_cast<TCFaxNormal*>(e.object));
                    results.push_back(Ms(Steady::now() - r0));
                    ++results_;
                });
            }
            // A full start's cycle: the tick and the wait for all its faxes' results.
            if (started == kPorts)
                fullStartCycles.push_back(Ms(Steady::now() - tickStart));
            // The one place where virtual time advances. Send intervals, port rests and retry
            // delays come due through this step, so without it the broadcast would not get past
            // its first wait.
            clock.now += 1;
        }
        const double wall = std::chrono::duration<double>(Steady::now() - wallStart).count();
        const double written = static_cast<double>(LogBytesWritten() - bytesBefore);
        const double finalLogs = static_cast<double>(FileSize(logPath) + FileSize(successPath));
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["tick_free_p50_ms"] = Percentile(freeTicks, 0.5);
        state.counters["tick_free_p99_ms"] = Percentile(freeTicks, 0.99);
        state.counters["tick_free_max_ms"] = Percentile(freeTicks, 1.0);
        // A position, not a duration: each pass adds one sample and one second, so index 480 is
        // the tick at 480 virtual seconds after the start. Of equal maxima the first is reported.
        state.counters["tick_free_max_at"]
            = static_cast<double>(std::max_element(freeTicks.begin(), freeTicks.end()) - freeTicks.begin());
        state.counters["tick_nostart_p50_ms"] = Percentile(idleTicks, 0.5);
        state.counters["tick_nostart_max_ms"] = Percentile(idleTicks, 1.0);
        // Divides the whole time of the starting ticks by the faxes they started: 2 ms for a tick
        // with 618 starts is about 0.003 ms each.
        state.counters["tick_ms_per_fax_started"]
            = faxesStarted ? startingTickMs / static_cast<double>(faxesStarted) : 0;
        state.counters["tick_618_starts_p50_ms"] = Percentile(fullStartTicks, 0.5);
        state.counters["tick_618_starts_max_ms"] = Percentile(fullStartTicks, 1.0);
        state.counters["tick_618_starts_cpu_p50_ms"] = Percentile(fullStartTicksCpu, 0.5);
        state.counters["cycle_618_starts_p50_ms"] = Percentile(fullStartCycles, 0.5);
        state.counters["tick_618_starts_waits_p50"] = Percentile(fullStartWaits, 0.5);
        state.counters["tick_618_starts_preempted_p50"] = Percentile(fullStartPreempted, 0.5);
        state.counters["tick_618_starts_faults_p50"] = Percentile(fullStartFaults, 0.5);
        state.counters["tick_busy_p50_ms"] = Percentile(busyTicks, 0.5);
        state.counters["tick_busy_max_ms"] = Percentile(busyTicks, 1.0);
        state.counters["result_p50_ms"] = Percentile(results, 0.5);
        state.counters["result_p99_ms"] = Percentile(results, 0.99);
        state.counters["result_max_ms"] = Percentile(results, 1.0);
        double sum = 0;
        for (double r : results)
            sum += r;
        state.counters["result_mean_ms"] = results.empty() ? 0 : sum / static_cast<double>(results.size());
        state.counters["results"] = results_;
        state.counters["virtual_s"] = static_cast<double>(clock.now - started);
        state.counters["log_MB_written"] = written / 1e6;
        state.counters["log_MB_first_write"] = static_cast<double>(firstWrite) / 1e6;
        state.counters["final_logs_MB"] = finalLogs / 1e6;
        // How many bytes were written for each byte that remains: 300 MB written for 100 MB of
        // final logs gives 3. The next counter leaves out the first full write.
        state.counters["written_per_final"] = finalLogs > 0 ? written / finalLogs : 0;
        state.counters["written_after_first_per_final"]
            = finalLogs > 0 ? (written - static_cast<double>(firstWrite)) / finalLogs : 0;
        // Linux reports this peak in KiB. It belongs to the whole process and never falls, so a
        // small run after a large one would show the large one's peak.
        state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["wall_s"] = wall;
    }
    // The clock and the event queue are locals, so the scheduler lets go of the one and the driver
    // is released before both are destroyed.
    SetClock(nullptr);
    CalyxReleaseDriver(1);
}

// One iteration per size, because a single one is already a complete broadcast with thousands of
// ticks to take percentiles from.
BENCHMARK(BM_Broadcast)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// The fax layer's share of starting one fax: the fax object and its page, as the engine
// assembles them for every recipient (no port, no engine code).
void BM_FaxLayerAssembly(benchmark::State& state)
{
    const ScratchFolder scratch("sendwell-bench");
    const std::string page = scratch.Path() + "/docpages.tif";
    WritePage(page);
    TSFaxParam param {};
    param.totalPages = 1;
    param.compression = 1;
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "5551234");
    for (auto _ : state) {
        TCFaxNormal* fax = CreateSendFax('N', &param);
        // The page file is written once before the loop, so an iteration covers creating the
        // object, attaching the page and clearing the object. DoNotOptimize keeps the result in
        // use.
        benchmark::DoNotOptimize(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G3_1D, page.c_str(), 0));
        ClearFaxObj(fax);
    }
}

BENCHMARK(BM_FaxLayerAssembly)->Unit(benchmark::kMicrosecond);

} // namespace

// The Qt application object has to exist while the benchmarks run, and Initialize takes its own
// flags out of the arguments before they start.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
