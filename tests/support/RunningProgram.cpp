/*
 * Starts the whole application inside the test process and gives tests a ready main window and a
 * queued broadcast. StartProgram writes the seed settings and sets the lock folder before
 * InitInstance runs, while a timer answers the dialogs that appear during start-up. StartBroadcast
 * then fills a broadcast by hand and enqueues it. The environment's TearDown closes the window and
 * checks that the shutdown completed.
 */
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/ui/CStatDoc.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/CDlgGettingStarted.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FileDialog.h"
#include "tests/support/BilevelTiff.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

// The simulator timings are 0, and Getting Started is on because StartProgram expects that dialog
// to appear.
const std::string kProgramTestSeed
    = "[Fax]\r\nMaximum Number Of COM Ports=6\r\nNumber Of Auto Ports=4\r\n"
      "[Auto Ports]\r\nPORTNAME0=COM1\r\nPORTNAME1=COM2\r\nPORTNAME2=COM3\r\nPORTNAME3=COM4\r\n"
      "[Simulator]\r\nLines=4\r\nDialSeconds=0\r\nSecondsPerPage=0\r\n"
      "[Port Scheduling]\r\nWholeWeekdays=1\r\nWholeWeekends=1\r\n"
      "[Troubleshoot]\r\nType=2\r\n"
      "[Startup]\r\nGetting Started=1\r\n"
      "[Methods_Settings]\r\nCheck_Size=0\r\nCheck_DPI=0\r\n"
      "[BZOOM]\r\nBASE=100\r\nE_NUM=2\r\nR_NUM=2\r\nE_1=100\r\nE_2=300\r\nR_1=100\r\nR_2=400\r\n";

std::string ProgramSeedPath()
{
    return TestTempRoot() + "/etc-xdg/Sendwell/Sendwell.ini";
}

CMainFrame* StartProgram(const std::string& seed)
{
    // There is one program per process: a later call returns the running window and its seed is
    // ignored.
    if (MainFrame())
        return MainFrame();
    fs::create_directories(fs::path(ProgramSeedPath()).parent_path());
    // Binary mode keeps the seed's CR LF line ends exactly as given.
    std::ofstream(ProgramSeedPath(), std::ios::binary) << seed;
    const std::string lockFolder = TestTempRoot() + "/lock";
    fs::create_directories(lockFolder);
    ::setenv("SENDWELL_LOCK_DIR", lockFolder.c_str(), 1);
    FileDialog::SetTestMode(true);

    bool gettingStartedSeen = false;
    QStringList otherDialogs;
    QTimer closer;
    // InitInstance does not return while a modal dialog is open, but the dialog's own event loop
    // still fires this timer. Getting Started is closed by its button, the splash is left alone,
    // and any other dialog is rejected and its title kept, so that start-up goes on and the test
    // fails with a name.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<CDlgGettingStarted*>(modal)) {
            gettingStartedSeen = true;
            dialog->findChild<QCheckBox*>("doNotShowCheckBox")->setChecked(true);
            QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        } else if (auto* other = qobject_cast<QDialog*>(modal); other && !other->inherits("CDlgSplash")) {
            otherDialogs << other->windowTitle();
            other->reject();
        }
    });
    closer.start(50);
    const bool started = theApp.InitInstance(1, nullptr);
    EXPECT_TRUE(started);
    EXPECT_TRUE(gettingStartedSeen) << "Getting Started shows at start-up";
    EXPECT_TRUE(otherDialogs.isEmpty()) << otherDialogs.join(", ").toStdString();
    return MainFrame();
}

void ProgramEnvironment::TearDown()
{
    CMainFrame* frame = MainFrame();
    // Covers runs where the program was never started or is already closing.
    if (!frame || theApp.m_bClosing)
        return;
    bool finished = false;
    // Connected before close(), because the signal may be emitted during that call.
    QObject::connect(frame, &CMainFrame::ShutDownFinished, [&] { finished = true; });
    frame->close();
    EXPECT_TRUE(finished);
    QApplication::processEvents();
}

CBroadcast* StartBroadcast(const std::vector<std::string>& numbers, std::time_t start)
{
    auto* b = new CBroadcast;
    b->m_tStart = start;
    b->m_nAttempts = 1;
    b->MakeFolders();
    b->SetFileNames();
    b->AllocateRecipients(int(numbers.size()));
    // Each recipient is reset before its fields are set. The number is stored twice, as the one to
    // dial and as the original; names run Name0, Name1 and so on.
    for (size_t i = 0; i < numbers.size(); ++i) {
        b->ResetRecipient(int(i));
        SetRecipientField(b->m_pRecipients[i].szName, ("Name" + std::to_string(i)).c_str());
        SetRecipientField(b->m_pRecipients[i].szFaxNumber, numbers[i].c_str());
        SetRecipientField(b->m_pRecipients[i].szOriginalNumber, numbers[i].c_str());
    }
    BilevelTiffLayout layout;
    // A small page of 16 rows; each 0x0F byte paints four white dots and then four black ones.
    layout.height = 16;
    EXPECT_TRUE(WriteBilevelTiff(b->m_szDocPagesTif, layout,
        [](int, int, std::vector<unsigned char>& row) { std::fill(row.begin(), row.end(), 0x0F); }));
    b->m_nDocPages = 1;
    b->m_FaxParam.totalPages = 1;
    b->m_nMaxSendTime = 600;
    // The status document is optional, so its totals are set only when there is one.
    if (b->m_pStatDoc) {
        b->m_pStatDoc->SetTotalFaxes(b->m_nRecipients);
        b->m_pStatDoc->SetStartTime(b->m_tStart);
    }
    b->WriteBroadcastLog();
    b->RefreshPorts();
    b->SaveOriginalLog();
    // Queued before MakeFirstQueuedCurrent, which picks from the queue. If other broadcasts are
    // already waiting, the first of them may not be this one.
    EXPECT_TRUE(EnqueueBroadcast(b));
    theApp.SaveBroadcastEntry(b);
    MakeFirstQueuedCurrent();
    return b;
}
