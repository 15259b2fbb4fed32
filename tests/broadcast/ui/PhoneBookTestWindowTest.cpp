// The phone-book test from the running program's menu, over the simulated lines: one number
// answers with a fax machine, one never answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/ParseLogLine.h"
#include "broadcast/ui/CDlgTestPhoneBook.h"
#include "broadcast/ui/CDlgTestProgress.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"
#include "tests/broadcast/PrepTestSupport.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"

// Runs the whole path from the menu command through the settings dialog and the progress window to
// the log. Two modal windows are nested here, so the steps for the second are set up from inside
// the first.
TEST(PhoneBookTestWindow, ASmallListIsTestedAndItsWrongNumberRemoved)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    // The simulated lines open in the background, and the numbers can be dialled only once they
    // are there, hence the wait of up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_nOpenPorts == 4; }, 10000)) << theApp.m_nOpenPorts;
    ASSERT_EQ(theApp.m_szDatabaseFolder, g_szDataFolder + "/Database/");
    // Without retries the silent number is settled after a single call, which keeps the run inside
    // the time allowed below.
    WriteIniString("Broadcast", "Number of retries", "0");
    // This is Bob's number, 555-0299, written without its dash.
    WriteIniString("Simulator", "NoAnswer", "5550299");
    {
        // The inner block closes the database again before the program works with the lists.
        TestListDatabase db(g_szDataFolder);
        db.AddRemoveList("Tested out", {});
        db.AddFaxList("Tested", { { "Ann", "Acme", "555-0201" }, { "Bob", "Bolt", "555-0299" } }, "Tested out");
    }
    MessageBox::TakeShownTexts();
    QObject context;
    bool closedByItself = false, started = false;
    WhenModal<CDlgTestPhoneBook>(&context, [&](CDlgTestPhoneBook* dialog) {
        auto* lists = dialog->findChild<QListWidget*>("faxListsListWidget");
        // Any preselection is dropped, so the run covers just the two numbers of "Tested", as the
        // total in the progress window confirms.
        lists->clearSelection();
        const QList<QListWidgetItem*> tested = lists->findItems(QStringLiteral("Tested"), Qt::MatchExactly);
        ASSERT_EQ(tested.size(), 1);
        tested.first()->setSelected(true);
        ClickIndicator(dialog->findChild<QCheckBox*>("removeBadNumbersCheckBox"));
        auto* timeout = dialog->findChild<QLineEdit*>("dialTimeoutEdit");
        auto* start = dialog->findChild<QPushButton*>("startButton");
        // 9 is one below the lowest accepted value. The refusal leaves the dialog open, and 10,
        // the limit itself, then lets the run start.
        timeout->setText(QStringLiteral("9"));
        QTest::mouseClick(start, Qt::LeftButton);
        EXPECT_EQ(MessageBox::TakeShownTexts().value(0),
            QStringLiteral("Value of the Dial timeout has to be between 10 and 120!"));
        timeout->setText(QStringLiteral("10"));
        WhenModal<CDlgTestProgress>(&context, [&](CDlgTestProgress* progress) {
            started = true;
            EXPECT_EQ(progress->m_nTotal, 2);
            // Stopped by the operator only when it has not ended by itself in time.
            QTimer::singleShot(20000, progress, [progress] { progress->accept(); });
            // The window also finishes when the timer above stops it, so the count of 2 is what
            // tells a completed run from a stopped one.
            QObject::connect(progress, &QDialog::finished, [&, progress] { closedByItself = progress->m_nCount == 2; });
        });
        QTest::mouseClick(start, Qt::LeftButton);
    });
    frame->RunCommand(cmd::TestPhoneBook);
    ASSERT_TRUE(started);
    EXPECT_TRUE(closedByItself);
    // The progress window can be gone before the broadcast behind it has ended, so the log is read
    // only after the current broadcast is cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_pCurrentBroadcast.load() == nullptr; }, 10000));
    EXPECT_FALSE(theApp.m_bTestRunning);

    std::ifstream in(g_szDataFolder + "/TestPhoneBook/TestPhoneBook.log", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Ann's number was answered and leaves no line; only the wrong number is logged.
    ASSERT_EQ(lines.size(), 1u);
    LogFields f;
    ASSERT_EQ(ParseLogLine(lines[0], f), 14);
    EXPECT_EQ(f.field[0], "Bob");
    EXPECT_EQ(f.field[11], "Wrong Fax Number");
    WriteIniString("Simulator", "NoAnswer", "");
}
