// The program the crash test kills: "prepare <folder> <n>" sets up a saved broadcast of n
// recipients; "run <folder>" reloads the saved broadcasts and sends them over four simulated
// ports until none is left, as the program does after a restart; "run <folder> <k>" kills
// itself right after the k-th result.
#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/SchedulerThreads.h"
#include "outside/faxline/Calyx.h"
#include "outside/faxline/CalyxEventQueue.h"
#include "outside/faxline/LineSettings.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "tests/support/BilevelTiff.h"

namespace {

constexpr int kPorts = 4;

// Twenty virtual seconds pass per round, so retries five minutes apart come quickly.
class SteppingClock final : public BroadcastClock {
public:
    std::time_t now = std::time(nullptr);
    std::time_t Now() override { return now; }
    void Sleep(std::chrono::milliseconds) override { }
};

void Setting(const char* section, const char* key, const std::string& value)
{
    ini::WriteString(theApp.m_szIniFile, section, key, value);
}

void WritePage(const std::string& path)
{
    BilevelTiffLayout layout;
    layout.height = 8;
    WriteBilevelTiff(path, layout);
}

int Prepare(int count, SteppingClock& clock)
{
    auto* b = new CBroadcast;
    b->m_tStart = clock.now;
    b->MakeFolders();
    b->SetFileNames();
    b->AllocateRecipients(count);
    for (int i = 0; i < count; ++i) {
        b->ResetRecipient(i);
        BroadcastRecipient& r = b->m_pRecipients[i];
        const std::string name = "Contact \"" + std::to_string(i) + "\"";
        // One in ten is busy for ever, one in ten never answers.
        const std::string number = (i % 10 == 0 ? "7" : i % 10 == 1 ? "8" : "5") + std::to_string(1000 + i);
        SetRecipientField(r.szName, name.c_str());
        SetRecipientField(r.szCompany, "Co, Ltd");
        SetRecipientField(r.szFaxNumber, number.c_str());
        SetRecipientField(r.szOriginalNumber, number.c_str());
    }
    WritePage(b->m_szDocPagesTif);
    b->m_nDocPages = 1;
    b->m_FaxParam.totalPages = 1;
    b->m_nMaxSendTime = 600;
    b->WriteBroadcastLog();
    b->SaveOriginalLog();
    EnqueueBroadcast(b);
    theApp.SaveBroadcastEntry(b);
    return 0;
}

int Run(SteppingClock& clock, int killAfter)
{
    int results = 0;
    CalyxEventQueue events;
    CalyxInitDriver(0);
    CalyxSetNotifyWindow(&events);
    for (int s = 0; s < kPorts; ++s) {
        theApp.m_pPorts[s] = ConnectPortExt(("COM" + std::to_string(s + 1)).c_str(), "", "");
        ++theApp.m_nOpenPorts;
    }
    theApp.ReloadSavedBroadcasts(nullptr);
    while (g_pCurrentBroadcast.load()) {
        SchedulerTick();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        for (CBroadcast* b = g_pCurrentBroadcast.load();
             b && b->IsBusy() && std::chrono::steady_clock::now() < deadline; b = g_pCurrentBroadcast.load()) {
            events.WaitForEvent(std::chrono::milliseconds(5));
            events.Pump([&](const CalyxEvent& e) {
                if (e.code != CALYX_END_OF_FAX_SEND)
                    return;
                RouteFaxSendEnd(static_cast<TCFaxNormal*>(e.object));
                if (++results == killAfter)
                    ::raise(SIGKILL);
            });
        }
        clock.now += 20;
    }
    CalyxReleaseDriver(1);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    g_szDataFolder = argv[2];
    theApp.m_szIniFile = g_szDataFolder + "/Sendwell.ini";
    Setting("Simulator", "Lines", std::to_string(kPorts));
    Setting("Simulator", "DialSeconds", "0");
    Setting("Simulator", "SecondsPerPage", "0");
    Setting("Simulator", "Busy", "7$");
    Setting("Simulator", "NoAnswer", "8$");
    Setting("Fax", "Header", "0"); // no GUI application here to draw the header band
    Setting("Port Scheduling", "WholeWeekdays", "1");
    Setting("Port Scheduling", "WholeWeekends", "1");
    theApp.LoadPortSchedule();
    theApp.m_bPortsOpenedBySchedule = true;
    SetFaxLineSettings({ theApp.m_szIniFile, g_szDataFolder });
    SteppingClock clock;
    SetClock(&clock);
    if (std::strcmp(argv[1], "prepare") == 0 && argc == 4)
        return Prepare(std::atoi(argv[3]), clock);
    if (std::strcmp(argv[1], "run") == 0)
        return Run(clock, argc == 4 ? std::atoi(argv[3]) : 0);
    return 2;
}
