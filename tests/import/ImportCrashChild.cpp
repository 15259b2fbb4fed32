// Imports a header file into a new fax list and nothing else: the crash test kills it while
// it runs. Arguments: database folder, data folder, import file, list name.
#include <chrono>
#include <cstdio>
#include <thread>

#include "import/ListImporter.h"
#include "shell/CBroadcastApp.h"
#include "tests/import/ScriptedImportUi.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s database-folder data-folder file list\n", argv[0]);
        return 2;
    }
    theApp.m_szDatabaseFolder = argv[1];
    g_szDataFolder = argv[2];
    ScriptedImportUi ui;
    ui.file = argv[3];
    ui.targets.push_back(argv[4]);
    // The lines done, for the test to choose its moment.
    ui.duringRun = [](ImportProgress& progress) {
        while (!progress.stop) {
            std::printf("%lld\n", static_cast<long long>(progress.linesDone.load()));
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    CFaxListImporter(ui).ImportFile();
    return 0;
}
