// The running program polls a real mailbox on its e-mail timer: a request becomes a broadcast
// that reaches the simulated line, and a dead server only costs a log line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <optional>

#include "broadcast/BroadcastQueue.h"
#include "outside/platform/IniFile.h"
#include "ports/TroubleshootingLog.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/CMainFrame.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"

namespace {

bool LogHas(const std::string& text)
{
    for (const std::string& line : theApp.m_pTroubleshootLog->Lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(EmailWindow, TheTimerPollsTheMailboxAndTheRequestIsSent)
{
    std::optional<DovecotServer> dovecot(std::in_place, "fax", "pw-7f3a");
    DovecotServer& server = *dovecot;
    ASSERT_TRUE(server.Running()) << server.Log();
    CMainFrame* frame = StartProgram(kProgramTestSeed + "[Broadcast]\r\nEnable Email Broadcast=1\r\nUsername=fax\r\n"
        + "Password=pw-7f3a\r\nMailserver=" + server.Address() + "\r\nCheck Interval=1\r\n");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsEmailTimerRunning());
    ASSERT_TRUE(WaitUntil([] { return theApp.m_nOpenPorts > 0; }, 30)) << "the simulated ports did not open";
    EXPECT_TRUE(std::filesystem::is_directory(g_szDataFolder + "/EMAIL"));
    const std::string outbox
        = ini::ReadString(theApp.m_szIniFile, "Simulator", "Outbox", g_szDataFolder + "/SimulatedFaxes");

    server.Deliver("From: sales@example.com\r\nSubject: Offer [f=555-0199]\r\n\r\nThe spring offer.\r\n");
    frame->OnEmailTimer();
    EXPECT_TRUE(g_bEmailBusy);
    frame->OnEmailTimer(); // skipped: the request is still being handled
    ASSERT_TRUE(WaitUntil([] { return !g_bEmailBusy; }, 60));
    EXPECT_TRUE(LogHas("E-mail request from sales@example.com: Offer [f=555-0199]"));
    EXPECT_EQ(server.MessageCount(), 0);
    EXPECT_TRUE(WaitUntil([&] { return FileText(outbox + "/received.log").find("0199") != std::string::npos; }, 60))
        << "no fax reached the outbox " << outbox << "\n"
        << testing::PrintToString(theApp.m_pTroubleshootLog->Lines());
    ASSERT_TRUE(WaitUntil([] { return g_pCurrentBroadcast.load() == nullptr; }, 60));

    // The mail server goes away: the tick is logged and the next one polls again.
    dovecot.reset();
    for (int tick = 0; tick < 2; ++tick) {
        frame->OnEmailTimer();
        EXPECT_TRUE(g_bEmailBusy) << tick;
        ASSERT_TRUE(WaitUntil([] { return !g_bEmailBusy; }, 60));
    }
    EXPECT_TRUE(LogHas("E-mail: no connection to the mail server"));
    EXPECT_FALSE(LogHas("pw-7f3a"));
}

} // namespace
