/*
 * Runs a three-recipient broadcast through the scheduler and checks the status that a busy, an
 * unanswered and a broken call leave behind. The fixture prepares the line, then the test opens
 * the port, queues the broadcast and alternates scheduler ticks with waits for the fax events. The
 * scheduler's clock is moved by hand, while the calls themselves run in real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/SchedulerThreads.h"
#include "outside/faxline/CalyxEventQueue.h"
#include "outside/faxline/LineSettings.h"
#include "outside/faxline/PortBackend.h"
#include "outside/faxline/modem/ClassOneBackend.h"
#include "tests/broadcast/SimLineTest.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"
#include "tests/outside/faxline/modem/VirtualModem.h"

using namespace std::chrono_literals;

namespace {

// A broadcast sent by the engine through COM1, mapped to the virtual modem; the fax results
// reach the engine as the main frame routes them.
class BroadcastOverModem : public SimLineTest {
protected:
    // The mapping and the backend have to be in place before the test body opens COM1 by name.
    void ConfigureLines() override
    {
        modem = std::make_unique<VirtualModem>(folder + "/received.tif");
        SetIni("Port Devices", "COM1", modem->devicePath());
        InstallDeviceBackend(std::make_unique<ClassOneBackend>());
    }

    void AwaitResults() override { WaitForResults(); }

    // The base class is torn down first, while the backend and the modem still exist.
    void TearDown() override
    {
        SimLineTest::TearDown();
        InstallDeviceBackend(nullptr);
    }

    // A real call takes real seconds: results are awaited on the wall clock.
    void WaitForResults()
    {
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (std::chrono::steady_clock::now() < deadline) {
            host.ProcessEvents();
            CBroadcast* b = g_pCurrentBroadcast.load();
            // Both conditions are needed: an idle broadcast may still have events in the queue
            // that change a recipient. A null current broadcast counts as idle.
            if ((!b || !b->IsBusy()) && events.Pending() == 0)
                return;
            events.WaitForEvent(10ms);
        }
        // ADD_FAILURE does not end the test, so the caller's loop goes on after a timeout.
        ADD_FAILURE() << "fax results did not arrive";
    }

    std::unique_ptr<VirtualModem> modem;
};

TEST_F(BroadcastOverModem, BusyNoAnswerAndHangUpReachTheResultHandler)
{
    modem->setAnswerFor("5550000", VirtualModem::Answer::Busy);
    modem->setAnswerFor("5550001", VirtualModem::Answer::NoAnswer);
    modem->setAnswerFor("5550002", VirtualModem::Answer::HangUpMidPage);
    theApp.m_pPorts[0] = ConnectPortExt("COM1", "", "");
    ASSERT_NE(theApp.m_pPorts[0], nullptr);
    theApp.m_nOpenPorts = 1;

    CBroadcast* b = MakeBroadcast(3, clock.now);
    WriteTestPages(b->m_szDocPagesTif, 2, 1728, 1100);
    b->m_nDocPages = 2;
    b->m_FaxParam.totalPages = 2;
    b->m_nMaxSendTime = 2 * 600;
    b->WriteBroadcastLog();
    b->RefreshPorts();
    b->SaveOriginalLog();
    ASSERT_TRUE(EnqueueBroadcast(b));
    theApp.SaveBroadcastEntry(b);
    MakeFirstQueuedCurrent();

    // Status 1 marks a recipient whose attempt has not ended yet, so the loop below runs until
    // none has it, or for 200 ticks at most.
    auto allTried = [&] {
        for (int i = 0; i < 3; ++i)
            if (b->m_pRecipients[i].nStatus == 1)
                return false;
        return true;
    };
    for (int tick = 0; tick < 200 && !allTried(); ++tick) {
        SchedulerTick();
        WaitForResults();
        clock.now += 1;
    }
    ASSERT_TRUE(allTried());
    EXPECT_EQ(b->m_pRecipients[0].nStatus, 6); // The remote station is BUSY
    EXPECT_EQ(b->m_pRecipients[1].nStatus, 9); // No Answer
    EXPECT_EQ(b->m_pRecipients[2].nStatus, 5); // No carrier detected
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b->m_pRecipients[i].bDone, 0);
    }
    // The busy and unanswered calls deliver nothing, so this count comes from the third call
    // alone, one page out of its two.
    EXPECT_EQ(modem->received().pages, 1); // the far end kept the first page
}

} // namespace
