// Scanning from the running program: the source chosen in Select Scanner/Camera, each Acquire
// Image a new untitled document in the fax form, the commands waiting while a scan runs, and
// the error text of a source that cannot be opened; the settings commands of the window.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMdiArea>

#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/ImageDocuments.h"
#include "outside/scanner/ZelTwain.h"
#include "shell/CommandIds.h"
#include "shell/ui/CDlgPreferences.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/WidgetTest.h"

namespace {

bool WaitUntil(const std::function<bool()>& done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

int Documents(CMainFrame* frame)
{
    return int(frame->MdiArea()->subWindowList().size());
}

bool Idle(CMainFrame* frame)
{
    frame->UpdateCommandStates();
    return frame->Action(cmd::AcquireImage)->isEnabled() && frame->Action(cmd::SelectScanner)->isEnabled();
}

TEST(ScannerWindow, ScansOpenAsUntitledFaxPagesAndErrorsSayWhy)
{
    UseSaneTestDevice("Default", true); // slow reads: the scan lasts long enough to be seen
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    MessageBox::TakeShownTexts();

    QObject context;
    WhenModal<QDialog>(&context, [](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>("sourceList");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_TRUE(list->item(0)->text().startsWith("test:0"));
        list->setCurrentRow(1);
        dialog->accept();
    });
    frame->RunCommand(cmd::SelectScanner);
    EXPECT_EQ(ZELTWAINSelectedSource(), "test:1");

    // Two scans, two documents; neither command can start another scan meanwhile.
    const int before = Documents(frame);
    for (int scan = 1; scan <= 2; ++scan) {
        frame->RunCommand(cmd::AcquireImage);
        EXPECT_FALSE(Idle(frame)) << "scan " << scan;
        ASSERT_TRUE(WaitUntil([&] { return Documents(frame) == before + scan && Idle(frame); }, 30)) << scan;
        CImgDoc* doc = ActiveImageDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->m_szPath, "UNTITLED");
        EXPECT_EQ(doc->m_hDIB.Width(), 1728);
        EXPECT_EQ(doc->m_hDIB.BitsPerPixel(), 1);
    }
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());

    ZELTWAINSetSource("test:7");
    frame->RunCommand(cmd::AcquireImage);
    ASSERT_TRUE(WaitUntil([&] { return Idle(frame); }, 30));
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { "Twain Source could not be opened. Possible errors:\n1. Scanner is not attached.\n2. Scanner "
                      "driver is not installed properly." });
    EXPECT_EQ(Documents(frame), before + 2);

    // The Preferences and the printer set-up are always there, and run from the window.
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(cmd::Preferences)->isEnabled());
    EXPECT_TRUE(frame->Action(cmd::PrintSetup)->isEnabled());
    bool preferencesShown = false;
    WhenModal<CDlgPreferences>(&context, [&](CDlgPreferences* dialog) {
        preferencesShown = true;
        dialog->reject();
    });
    frame->RunCommand(cmd::Preferences);
    EXPECT_TRUE(preferencesShown);

    // The scans are new pages that were never saved: they go without the question.
    for (CImgDoc* doc : OpenImageDocuments())
        if (doc->m_szPath == "UNTITLED")
            CloseImageDocument(doc);
}

} // namespace
