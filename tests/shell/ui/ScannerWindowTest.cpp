// Scanning from the running program: the source chosen in Select Scanner/Camera, each Acquire
// Image a new untitled document in the fax form, the commands waiting while a scan runs, the
// error text of a source that cannot be opened; then the broadcast setup's mixed-resolution
// notice for the two scans, and the settings commands of the window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>

#include "broadcast/ui/CDlgBroadcastSetup.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/ImageDocuments.h"
#include "outside/scanner/ZelTwain.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgMultipleResolutions.h"
#include "shell/ui/CDlgPreferences.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/WidgetTest.h"

namespace {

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
        WriteIniInt("Methods_Settings", "Fax_Converting", scan); // standard, then fine
        frame->RunCommand(cmd::AcquireImage);
        EXPECT_FALSE(Idle(frame)) << "scan " << scan;
        ASSERT_TRUE(WaitUntil([&] { return Documents(frame) == before + scan && Idle(frame); }, 30)) << scan;
        CImgDoc* doc = ActiveImageDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->m_szPath, "UNTITLED");
        EXPECT_EQ(doc->m_hDIB.Width(), 1728);
        EXPECT_EQ(doc->m_hDIB.BitsPerPixel(), 1);
        EXPECT_EQ(doc->m_hDIB.YDpi(), scan == 1 ? 98 : 196);
    }

    // The two scans sent as one fax have two resolutions: the broadcast setup says so, in
    // the format of the preferences, and the notice's box ends the detection.
    ASSERT_TRUE(WaitUntil([] { return theApp.m_nOpenPorts > 0; }, 30)) << "the simulated ports did not open";
    QString noticeFormat;
    WhenModal<CDlgBroadcastSetup>(&context, [&](CDlgBroadcastSetup* setup) {
        WhenModal<CDlgMultipleResolutions>(&context, [&](CDlgMultipleResolutions* notice) {
            noticeFormat = notice->findChild<QLabel*>("formatLabel")->text();
            ClickIndicator(notice->findChild<QCheckBox*>("doNotShowCheckBox"));
            notice->accept();
        });
        ClickIndicator(setup->findChild<QCheckBox*>("allOpenFilesCheckBox"));
        setup->reject();
    });
    frame->RunCommand(cmd::SendBroadcast);
    EXPECT_EQ(noticeFormat, "The fax format has changed to black&white fine resolution.");
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Convert_Before_Sending", 1), 0);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());

    ZELTWAINSetSource("test:7");
    frame->RunCommand(cmd::AcquireImage);
    // The commands come back with the end of the scan; the error's box comes with its report.
    QStringList shown;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shown += MessageBox::TakeShownTexts();
            return !shown.isEmpty() && Idle(frame);
        },
        30));
    EXPECT_EQ(shown,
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
