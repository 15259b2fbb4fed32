// Office and PDF files opened in the running program come back from the fax printer as fax
// pages, and a broadcast of them goes out over the simulated line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "broadcast/ui/CDlgBroadcastSetup.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FaxPrinterLink.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"

namespace fs = std::filesystem;

namespace {

// A printout takes LibreOffice or Ghostscript a few seconds, many more on a loaded machine.
constexpr int kPrintoutPatienceMs = 120000;

std::string MakeDocuments()
{
    const std::string folder = TestTempRoot() + "/documents";
    fs::create_directories(folder);
    std::ofstream(folder + "/offer.ps") << "%!PS\n/Helvetica findfont 40 scalefont setfont\n"
                                           "72 700 moveto (Offer, page 1) show showpage\n"
                                           "72 700 moveto (Offer, page 2) show showpage\n";
    std::system(("ps2pdf " + folder + "/offer.ps " + folder + "/offer.pdf").c_str());
    std::ofstream(folder + "/letter.html") << "<html><body><h1>Letter</h1><p>One page.</p></body></html>";
    std::system(("cd " + folder + " && soffice -env:UserInstallation=file://" + folder
        + "/profile --headless --convert-to docx:'MS Word 2007 XML' letter.html >/dev/null 2>&1")
                    .c_str());
    return folder;
}

// The document windows (a broadcast's port statistics window is none).
int Documents(CMainFrame* frame)
{
    const QList<QMdiSubWindow*> windows = frame->MdiArea()->subWindowList();
    return int(std::count_if(
        windows.begin(), windows.end(), [](QMdiSubWindow* w) { return !w->property("hidesOnClose").toBool(); }));
}

TEST(FaxPrinterWindow, OpenedDocumentsBecomeFaxPagesThatABroadcastSends)
{
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitUntil([] { return theApp.m_nOpenPorts > 0; }, 30)) << "the simulated ports did not open";
    const std::string folder = MakeDocuments();
    ASSERT_TRUE(fs::exists(folder + "/offer.pdf"));
    ASSERT_TRUE(fs::exists(folder + "/letter.docx"));
    MessageBox::TakeShownTexts();
    const std::string outbox
        = ini::ReadString(theApp.m_szIniFile, "Simulator", "Outbox", g_szDataFolder + "/SimulatedFaxes");

    // The PDF: its pages open as one document and the setup dialog sends them to a number.
    QObject context;
    bool sent = false;
    WhenModal<CDlgBroadcastSetup>(
        &context,
        [&](CDlgBroadcastSetup* setup) {
            QTest::keyClicks(setup->findChild<QLineEdit*>("typedNumberEdit"), "5551234");
            QTest::mouseClick(setup->findChild<QPushButton*>("sendButton"), Qt::LeftButton);
            sent = true;
        },
        kPrintoutPatienceMs);
    const int before = Documents(frame);
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(folder + "/offer.pdf"), 1 });
    frame->RunCommand(cmd::FileOpen);
    EXPECT_FALSE(frame->isEnabled()) << "the window waits for the printout";
    ASSERT_TRUE(WaitUntil([&] { return sent; }, 60)) << MessageBox::TakeShownTexts().join("; ").toStdString();
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(Documents(frame), before + 1);
    EXPECT_EQ(theApp.m_hConvertingWnd, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return FileText(outbox + "/received.log").find("5551234") != std::string::npos; }, 60))
        << "no fax reached the outbox " << outbox;

    // The word-processor document: its pages open too; this time no broadcast is sent.
    WhenModal<CDlgBroadcastSetup>(
        &context, [&](CDlgBroadcastSetup* setup) { setup->reject(); }, kPrintoutPatienceMs);
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(folder + "/letter.docx"), 1 });
    frame->RunCommand(cmd::FileOpen);
    EXPECT_TRUE(WaitUntil([&] { return Documents(frame) == before + 2 && frame->isEnabled(); }, 90));
}

TEST(FaxPrinterWindow, AGroupFileOutsideTheSpoolIsRefused)
{
    CMainFrame* frame = StartProgram();
    const std::string folder = TestTempRoot() + "/elsewhere";
    fs::create_directories(folder);
    std::ofstream(folder + "/group.ini") << "[Page 1]\nFileName=" << folder << "/page.tif\n";
    const int before = Documents(frame);
    OpenGroupFilePages(folder + "/group.ini");
    EXPECT_EQ(Documents(frame), before);
}

} // namespace
