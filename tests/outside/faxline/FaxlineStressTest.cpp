// Many faxes through every port from several threads at once, with aborts in between:
// each started fax ends in exactly one END OF FAX SEND, and no object is used after it was
// freed (the sanitizer build of this test checks the second part).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <regex>
#include <thread>
#include <unordered_map>

#include "outside/faxline/Calyx.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"

namespace {

constexpr int kPorts = 618;
constexpr int kFaxes = 10000;
constexpr int kSenders = 3;

TEST(FaxlineStress, EveryFaxEndsExactlyOnce)
{
    FaxlineFixture env("Lines=" + std::to_string(kPorts) + "\nDialSeconds=0\nSecondsPerPage=0\nBusy=$3\n");
    const std::string page = env.folder + "/page.tif";
    WriteTestPages(page, 1, 1728, 16);

    std::vector<TCCommPure*> ports;
    for (int n = 1; n <= kPorts; ++n) {
        TCCommPure* port = ConnectPortExt(("COM" + std::to_string(n)).c_str(), nullptr, nullptr);
        ASSERT_NE(port, nullptr) << n;
        ports.push_back(port);
    }

    std::atomic<int> nextId { 0 };
    std::atomic<int> started { 0 };
    std::atomic<bool> stop { false };
    auto sender = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (;;) {
            const int id = nextId++;
            if (id >= kFaxes)
                return;
            TSFaxParam param;
            param.totalPages = id % 5 == 0 ? 0 : 1; // some only dial
            std::snprintf(param.dialNumber, sizeof param.dialNumber, "555%04d", id);
            TCFaxNormal* fax = CreateSendFax('N', &param);
            ASSERT_NE(fax, nullptr);
            fax->userTag = id;
            if (param.totalPages) {
                ASSERT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, page.c_str(), 0), 0);
            }
            for (size_t at = random() % ports.size();; at = (at + 1) % ports.size()) {
                const int result = CalyxSendFax(ports[at], fax, 0);
                if (result == 0)
                    break;
                ASSERT_EQ(result, FAXERR_PORT_IN_USE);
                if (at % 64 == 0)
                    std::this_thread::yield();
            }
            ++started;
            // Cleared at once: the layer keeps it until its END was handled.
            ASSERT_EQ(ClearFaxObj(fax), 0);
        }
    };
    auto watchdog = [&] {
        std::mt19937 random(7);
        while (!stop)
            CalyxAbortFax(ports[random() % ports.size()]);
    };

    std::unordered_map<int, int> ends;
    int received = 0; // faxes with a page that the far end took
    env.onEvent = [&](const CalyxEvent& e) {
        if (e.code == CALYX_END_OF_FAX_SEND) {
            auto* fax = static_cast<TCFaxNormal*>(e.object);
            ++ends[fax->userTag];
            TSSessionParameters session;
            fax->GetSessionParam(&session);
            received += session.terminationStatus == TS_SENT && session.pagesSent == 1 ? 1 : 0;
        } else if (e.code == CALYX_TERMINATE)
            CalyxAbortFax(static_cast<TCCommPure*>(e.object)); // the phone-book test's answer
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kSenders; ++t)
        threads.emplace_back(sender, 100u + t);
    std::thread abortThread(watchdog);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (ends.size() < static_cast<size_t>(kFaxes) && std::chrono::steady_clock::now() < deadline)
        env.PumpFor(std::chrono::milliseconds(20));
    for (auto& t : threads)
        t.join();
    stop = true;
    abortThread.join();
    env.PumpFor(std::chrono::milliseconds(200)); // a second END would arrive by now

    EXPECT_EQ(started.load(), kFaxes);
    ASSERT_EQ(ends.size(), static_cast<size_t>(kFaxes));
    for (const auto& [id, count] : ends)
        ASSERT_EQ(count, 1) << "fax " << id;
    // The far end's log has one whole line per fax it took, though the ports write at once.
    std::ifstream log(env.outbox + "/received.log");
    const std::regex whole(R"re("[-0-9: ]+","COM[0-9]+","555[0-9]{4}",1,0)re");
    int lines = 0;
    for (std::string line; std::getline(log, line); ++lines)
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
    EXPECT_EQ(lines, received);
    EXPECT_GT(received, kFaxes / 10); // enough of them written at the same time
    // Every port is free again once its last END was handled.
    for (TCCommPure* port : ports) {
        TSPortStatus status;
        ASSERT_EQ(GetPortStatus(port, &status), 0);
        EXPECT_EQ(status.faxAssigned, 0);
    }
}

} // namespace
