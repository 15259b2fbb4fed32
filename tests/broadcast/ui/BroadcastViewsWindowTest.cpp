// The broadcast views from the running program's menus: the log viewer on the last
// broadcast's log (sorting, Delete, Save As) and log merging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/ui/CDlgBroadcastLog.h"
#include "broadcast/ui/CDlgBroadcastStatistics.h"
#include "broadcast/ui/CDlgMergeLogs.h"
#include "broadcast/ui/CStatDoc.h"
#include "broadcast/ui/LogTableModel.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/BilevelTiff.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"

namespace {

std::string Line14(const std::string& name, const std::string& status)
{
    // Builds one log line of 14 quoted fields: three fixed ones, eight empty ones, the status as
    // the 12th, then two more. The line ends in CRLF, so calls can be chained to make a whole log
    // file.
    std::string line = "\"" + name + "\",\"Acme\",\"5551234\"";
    for (int i = 0; i < 8; ++i)
        line += ",\"\"";
    return line + ",\"" + status + "\",\"2\",\"5551234\"\r\n";
}

QString CellText(QTableView* table, int row, int column)
{
    // Reads through the model the view is showing, so the row number follows what is on screen
    // after a sort, not the order in the file.
    return table->model()->index(row, column).data().toString();
}

} // namespace

TEST(BroadcastViewsWindow, LastBroadcastLogShowsSortsDeletesAndSaves)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    const std::string folder = g_szDataFolder + "/Broadcasts/03_04_2026_09_05_00";
    std::filesystem::create_directories(folder);
    const std::string log = Line14("zed", "Busy") + Line14("Ann", "No answer") + Line14("bob", "Waiting to send");
    std::ofstream(folder + "/broadcast.log", std::ios::binary) << log;
    // Throws away texts left by earlier tests, because the exact comparison below must see only
    // what this command shows.
    MessageBox::TakeShownTexts();
    // With no folder saved, the command has no log to open and shows a message instead of the
    // viewer.
    WriteIniString("Saved Last Broadcasts", "Save", "");
    frame->RunCommand(cmd::LoadLastLog);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "The Broadcast.log file does not exist!" });

    WriteIniString("Saved Last Broadcasts", "Save", folder);
    const std::string saved = TestTempRoot() + "/saved.log";
    // The answer must be queued before the command runs. The Save As click happens inside the
    // viewer's modal loop, where the file dialog takes the answer at once.
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(saved), 1 });
    QObject context;
    bool seen = false;
    // Registered before RunCommand, which returns only when the viewer is closed. The steps in the
    // lambda run while the viewer is open, and its last click closes it.
    WhenModal<CDlgBroadcastLog>(&context, [&](CDlgBroadcastLog* viewer) {
        seen = true;
        EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Broadcast Log (Number of Items: 3)"));
        auto* table = viewer->findChild<QTableView*>("logTable");
        EXPECT_EQ(table->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Error"));
        EXPECT_FALSE(viewer->findChild<QPushButton*>("sendAgainButton")->isVisible());
        // A click on the Name header sorts without regard to case.
        QHeaderView* header = table->horizontalHeader();
        // The click goes to the header's viewport, 10 pixels into column 0 and at half height. The
        // section position is asked for rather than assumed, so scrolling or column widths don't
        // matter.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        // The file holds zed, Ann, bob in that order, so Ann in the first row shows that the click
        // really sorted the rows.
        EXPECT_EQ(CellText(table, 0, 0), QStringLiteral("Ann"));
        EXPECT_EQ(CellText(table, 1, 0), QStringLiteral("bob"));
        EXPECT_EQ(CellText(table, 2, 0), QStringLiteral("zed"));
        // Row 1 is bob after the sort but Ann in the file. Deleting it therefore also checks that
        // the viewer maps the selected row to the right record.
        table->selectRow(1);
        QTest::mouseClick(viewer->findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
        EXPECT_EQ(table->model()->rowCount(), 2);
        QTest::mouseClick(viewer->findChild<QPushButton*>("saveAsButton"), Qt::LeftButton);
        QTest::mouseClick(viewer->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    });
    frame->RunCommand(cmd::LoadLastLog);
    EXPECT_TRUE(seen);
    // The saved file follows the screen: sorted order, without bob, and with four columns instead
    // of the 14 in the log. Its lines end in a plain line feed.
    EXPECT_EQ(FileText(saved), "\"Ann\",\"Acme\",\"5551234\",\"No answer\"\n\"zed\",\"Acme\",\"5551234\",\"Busy\"\n");
    EXPECT_EQ(FileText(folder + "/broadcast.log"), log); // the log itself stays
}

TEST(BroadcastViewsWindow, MergeRefusesAMissingSourceThenMerges)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    const std::string folder = g_szDataFolder + "/Broadcasts/merge";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/a.log", std::ios::binary) << Line14("Ann", "Busy");
    std::ofstream(folder + "/b.log", std::ios::binary) << Line14("Bob", "Busy");
    // Kept without its extension, as it is given to the file dialog. The program adds ".log"
    // itself, which is why the existing file is written and read under that longer name.
    const std::string destination = TestTempRoot() + "/merged";
    std::ofstream(destination + ".log", std::ios::binary) << Line14("Old", "Busy");
    MessageBox::TakeShownTexts();
    // Empties the list of recorded dialogs, so that requests[0] at the end is the first one this
    // test opens.
    FileDialog::TakeRequests();
    const auto answer = [](const std::string& path) { return FileDialog::Answer { QString::fromStdString(path), 1 }; };
    QObject context;
    bool merged = false;
    WhenModal<CDlgMergeLogs>(&context, [&](CDlgMergeLogs* dialog) {
        auto* merge = dialog->findChild<QPushButton*>("mergeButton");
        // Merging with no destination chosen must be refused with a message, and the dialog must
        // stay usable for the steps that follow.
        QTest::mouseClick(merge, Qt::LeftButton);
        EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "You must specify the destination log file." });
        // The destination exists: Yes appends to it.
        FileDialog::QueueAnswer(answer(destination));
        // Both answers are queued before the one click that uses them: Browse first takes the
        // path, then asks about the existing file.
        MessageBox::QueueAnswer(QMessageBox::Yes);
        QTest::mouseClick(dialog->findChild<QPushButton*>("browseButton"), Qt::LeftButton);
        EXPECT_EQ(dialog->m_bAppend, 1);
        ASSERT_EQ(MessageBox::TakeShownTexts().size(), 1);
        // The sources are added as b, gone, a. New entries go to the top, so the list reads a,
        // gone, b, and the row numbers below depend on that.
        FileDialog::QueueAnswer(answer(folder + "/b.log"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("addButton"), Qt::LeftButton);
        FileDialog::QueueAnswer(answer(folder + "/gone.log"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("addButton"), Qt::LeftButton);
        FileDialog::QueueAnswer(answer(folder + "/a.log"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("addButton"), Qt::LeftButton);
        auto* list = dialog->findChild<QListWidget*>("sourceList");
        ASSERT_EQ(list->count(), 3);
        // A source inside the Broadcasts folder is listed relative to it, so the full path of
        // a.log shows as ./merge/a.log.
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("./merge/a.log"));
        QTest::mouseClick(merge, Qt::LeftButton);
        // One missing source stops the whole merge before anything is written: the dialog stays
        // open and the destination still holds only the Old line, although a.log comes first in
        // the list and exists.
        EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "The [./merge/gone.log] Log file does not exist." });
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(FileText(destination + ".log"), Line14("Old", "Busy"));
        // Row 1 is gone.log. The Delete key takes it out of the list, which leaves a.log and b.log
        // to merge.
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Delete);
        ASSERT_EQ(list->count(), 2);
        // A failed ASSERT inside the lambda leaves only the lambda, not the test. This flag tells
        // the code after RunCommand that the steps got as far as the final merge.
        merged = true;
        QTest::mouseClick(merge, Qt::LeftButton);
    });
    frame->RunCommand(cmd::MergeLogs);
    ASSERT_TRUE(merged);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList {});
    // Append keeps the old content first, then adds the sources in list order. Ann comes before
    // Bob although b.log was added first.
    EXPECT_EQ(FileText(destination + ".log"), Line14("Old", "Busy") + Line14("Ann", "Busy") + Line14("Bob", "Busy"));
    const QList<FileDialog::Request> requests = FileDialog::TakeRequests();
    // Request 0 comes from Browse and request 1 from the first Add, which starts in the Broadcasts
    // folder.
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[0].title, QStringLiteral("Select the Destination Log File"));
    EXPECT_EQ(requests[1].initialFolder, QString::fromStdString(g_szDataFolder + "/Broadcasts"));
}

TEST(BroadcastViewsWindow, PortStatisticsWindowFillsWhileABroadcastRuns)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    // The ports open after the program starts, so the test waits up to 10 seconds for all four.
    // The port count checked later depends on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_nOpenPorts == 4; }, 10000)) << theApp.m_nOpenPorts;
    // Makes the third recipient's number busy, which gives the broadcast one failure beside two
    // successes.
    WriteIniString("Simulator", "Busy", "5550203");
    const int windowsBefore = int(frame->MdiArea()->subWindowList().size());
    // Must be set before the broadcast starts, because the statistics window is expected to exist
    // as soon as StartBroadcast returns.
    theApp.m_bPortStatsVisible = true;
    // A start time one second in the past makes the broadcast due at once.
    CBroadcast* b = StartBroadcast({ "5550201", "5550202", "5550203" }, std::time(nullptr) - 1);
    auto* doc = dynamic_cast<CStatDoc*>(b->m_pStatDoc);
    ASSERT_NE(doc, nullptr);
    const QString successLog = QString::fromStdString(b->m_strSuccessLog); // b ends with its broadcast
    // The current broadcast is empty also before the scheduler first takes this one: its own
    // end is waited for.
    const std::shared_ptr<ManualResetEvent> done = b->m_hDoneEvent;
    EXPECT_EQ(int(frame->MdiArea()->subWindowList().size()), windowsBefore + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(doc->Frame()->isVisible()); }, 5000));
    EXPECT_TRUE(doc->Frame()->windowTitle().startsWith(QStringLiteral("Port Statistics - [")));
    // The shared pointer taken above keeps the event alive, so it can still be asked after the
    // broadcast itself is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(done->isSet()); }, 20000));
    // The document outlives its broadcast, with the counts of every port it sent through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->Data().succeededTotal + doc->Data().failedTotal == 3; }, 5000)) << doc->Data().succeededTotal + doc->Data().failedTotal;
    EXPECT_EQ(doc->Data().succeededTotal, 2);
    EXPECT_EQ(doc->Data().failedTotal, 1);
    EXPECT_EQ(doc->Data().portCount, 4);
    // Which port sends which fax is not fixed, so single bars are not checked. Only their sum is:
    // two sent and one failed make 3 over the four bars.
    int counted = 0;
    for (int bar = 0; bar < 4; ++bar)
        counted += doc->Data().SucceededOnBar(bar) + doc->Data().FailedOnBar(bar);
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(doc->View()->Scales().baseHeight, 2);
    // The screenshot shows green and red bars on white.
    const QImage shot = doc->View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shot.save(QString::fromStdString(TestTempRoot() + "/port-statistics.png")));
    int red = 0, green = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // Masks off the alpha byte, so that a pixel compares equal to a plain RGB value:
            // opaque red 0xFFFF0000 becomes 0xFF0000.
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
            red += p == 0xFF0000;
            green += p == 0x00FF00;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, red); // two faxes succeeded, one failed
    // Closing the window only hides it, and the command's check mark goes with it.
    doc->Frame()->close();
    EXPECT_FALSE(doc->Frame()->isVisible());
    EXPECT_FALSE(theApp.m_bPortStatsVisible);
    EXPECT_NE(doc->Frame(), nullptr);
    // Takes back the busy number, so that it doesn't affect later broadcasts.
    WriteIniString("Simulator", "Busy", "");

    // The Statistics commands show the logs of the broadcast that just ran: broadcast.log keeps
    // the recipient that was given up, success.log the two faxes sent.
    QObject context;
    QStringList broadcastRows, successRows;
    QString broadcastTitle, successTitle;
    // Copies the title and rows out while the viewer is still open, since the checks run after it
    // has closed. Each row becomes one text of columns 0, 2 and 3, and reject() then lets
    // RunCommand return.
    const auto rowsOf = [](CDlgBroadcastLog* viewer, QString* title, QStringList* rows) {
        *title = viewer->windowTitle();
        auto* table = viewer->findChild<QTableView*>("logTable");
        for (int row = 0; row < table->model()->rowCount(); ++row)
            *rows << CellText(table, row, 0) + QLatin1Char('|') + CellText(table, row, 2) + QLatin1Char('|')
                    + CellText(table, row, 3);
        viewer->reject();
    };
    WhenModal<CDlgBroadcastLog>(
        &context, [&](CDlgBroadcastLog* viewer) { rowsOf(viewer, &broadcastTitle, &broadcastRows); });
    frame->RunCommand(cmd::LoadLastLog);
    // The start time stands between the two parts and differs on each run, so only the beginning
    // and the end of the title are compared.
    EXPECT_TRUE(broadcastTitle.startsWith(QStringLiteral("Broadcast Log started "))) << broadcastTitle.toStdString();
    EXPECT_TRUE(broadcastTitle.endsWith(QStringLiteral(" (Number of Items: 1)"))) << broadcastTitle.toStdString();
    EXPECT_EQ(broadcastRows.join(QLatin1Char('\n')).toStdString(), "Name2|5550203|The remote station is BUSY");

    // This command asks for a file. The answer is the success log's path, copied while the
    // broadcast still existed.
    FileDialog::QueueAnswer(FileDialog::Answer { successLog, 1 });
    WhenModal<CDlgBroadcastLog>(
        &context, [&](CDlgBroadcastLog* viewer) { rowsOf(viewer, &successTitle, &successRows); });
    frame->RunCommand(cmd::LoadLog);
    EXPECT_TRUE(successTitle.startsWith(QStringLiteral("Success Log started "))) << successTitle.toStdString();
    ASSERT_EQ(successRows.size(), 2);
    // The two faxes may be logged in either order, so the rows are sorted before they are compared
    // by position.
    successRows.sort();
    EXPECT_TRUE(successRows[0].startsWith(QStringLiteral("Name0|5550201|Start: "))) << successRows[0].toStdString();
    EXPECT_TRUE(successRows[1].startsWith(QStringLiteral("Name1|5550202|Start: "))) << successRows[1].toStdString();
}

TEST(BroadcastViewsWindow, BroadcastStatisticsCountsEveryFolderAndOpensItsLog)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    const std::string folder = g_szDataFolder + "/Broadcasts/stats_one";
    std::filesystem::create_directories(folder);
    // Both times are -1, which the list shows as N/A for the start and Not Finished for the end.
    // The folder has no success.log, hence 0 sent, and its two log lines give 2 failed.
    std::ofstream(folder + "/config.dat", std::ios::binary)
        << "[Config]\r\nSendTime=-1\r\nStopTime=-1\r\nGroupNames=Statistics list\r\n";
    std::ofstream(folder + "/broadcast.log", std::ios::binary) << Line14("Ann", "Busy") << Line14("Bob", "Busy");
    MessageBox::TakeShownTexts();
    QObject context;
    bool seen = false, logSeen = false;
    WhenModal<CDlgBroadcastStatistics>(&context, [&](CDlgBroadcastStatistics* dialog) {
        seen = true;
        // Counting goes on after the dialog has opened, so the figures are read only once every
        // folder is counted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dialog->AllCounted()); }, 5000));
        auto* list = dialog->findChild<QTreeWidget*>("statisticsList");
        // Undated, so after every dated row.
        QTreeWidgetItem* row = list->topLevelItem(list->topLevelItemCount() - 1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(0), QStringLiteral("N/A"));
        EXPECT_EQ(row->text(1), QStringLiteral("Not Finished"));
        EXPECT_EQ(row->text(2), QStringLiteral("0"));
        EXPECT_EQ(row->text(3), QStringLiteral("2"));
        EXPECT_EQ(row->text(4), QStringLiteral("Statistics list"));
        // Opening a log with nothing selected must give a message, so any selection the list
        // started with is removed first.
        list->clearSelection();
        QTest::mouseClick(dialog->findChild<QPushButton*>("openLogButton"), Qt::LeftButton);
        EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "You have to select an item from the list first." });
        list->setCurrentItem(row);
        // Registered before the click, because that click opens the viewer inside the dialog. The
        // lambda ends both: the viewer first, then the dialog, without which RunCommand would not
        // return.
        WhenModal<CDlgBroadcastLog>(&context, [&](CDlgBroadcastLog* viewer) {
            logSeen = true;
            EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Broadcast Log (Number of Items: 2)"));
            viewer->reject();
            dialog->accept();
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>("openLogButton"), Qt::LeftButton);
    });
    frame->RunCommand(cmd::Statistics);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(logSeen);
}
