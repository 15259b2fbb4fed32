/*
 * Checks the shell's small dialogs by driving their widgets and reading back what they stored,
 * opened or reported. The fixture gives each test its own ini file and program folder and replaces
 * the help opener with one that records the URL, so no outside program starts. Links are followed
 * by emitting the label's signal instead of clicking on its text. Message boxes are read back as
 * texts, and taking them empties the list, so a check sees only what was shown since the previous
 * one.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgAbout.h"
#include "shell/ui/CDlgCentered.h"
#include "shell/ui/CDlgGettingStarted.h"
#include "shell/ui/CDlgSplash.h"
#include "shell/ui/CDlgSystemInfo.h"
#include "shell/ui/CDlgWarning.h"
#include "shell/ui/HelpTopic.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"

namespace fs = std::filesystem;

namespace {

using form::Child;

// The opener reads m_openerWorks at the moment of the call, so a test can switch between success
// and failure while a dialog is open.
class CommonDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name becomes its folder, so no ini value or help file carries over
        // from one test to another. The application's ini path and program folder are process-wide
        // and are set afresh for each test.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = TestTempRoot() + "/" + info->name();
        // Creates the missing parents as well, including m_folder itself. The help folder starts
        // empty, so help counts as missing until a test writes index.html.
        fs::create_directories(m_folder + "/program/help");
        theApp.m_szIniFile = m_folder + "/Sendwell.ini";
        g_szProgramFolder = m_folder + "/program";
        MessageBox::TakeShownTexts();
        // The URL is recorded before the result is returned, so failed attempts are in m_opened
        // too.
        SetHelpOpener([this](const QUrl& url) {
            m_opened << url;
            return m_openerWorks;
        });
    }
    void TearDown() override
    {
        // The opener from SetUp captures `this`, and the fixture is destroyed after each test, so
        // it must not stay installed.
        SetHelpOpener([](const QUrl&) { return false; });
    }
    // Replaces existing content but creates no folders. The temporary stream closes at the end of
    // the statement, so the file is complete on return.
    void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    std::string m_folder;
    QList<QUrl> m_opened;
    bool m_openerWorks = true;
};

TEST_F(CommonDialogsTest, WarningWritesZeroWhenTickedAndOneWhenCleared)
{
    // Differs from the application's ini file, which shows that the dialog writes to the path it
    // was given.
    const std::string ini = m_folder + "/other.ini";
    for (bool tick : { true, false }) {
        SCOPED_TRACE(tick);
        CDlgWarning dlg("Methods_Settings", "Check_Size", ini, QStringLiteral("Incorrect Width Detected"));
        dlg.SetMessageText(QStringLiteral("The page is too wide."));
        EXPECT_EQ(dlg.windowTitle(), "Incorrect Width Detected");
        EXPECT_EQ(Child<QLabel>(dlg, "messageLabel")->text(), "The page is too wide.");
        dlg.show();
        auto* box = Child<QCheckBox>(dlg, "doNotShowCheckBox");
        EXPECT_EQ(box->text(), "Do Not Show This Message Again");
        // In the second round the box is left alone, and the expected 1 must replace the 0 from
        // the first. This holds only if the box starts cleared whatever is stored.
        if (tick)
            ClickIndicator(box);
        QTest::mouseClick(Child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // The value says whether to show the message, the reverse of the tick. The "?" default
        // makes a key that was not written fail in both rounds.
        EXPECT_EQ(ini::ReadString(ini, "Methods_Settings", "Check_Size", "?"), tick ? "0" : "1");
    }
    CDlgWarning own("Methods_Settings", "Check_DPI", ini, QString());
    EXPECT_EQ(own.windowTitle(), "Warning Dialog");
}

TEST_F(CommonDialogsTest, CentringGoesNegativeForADialogLargerThanTheDesktop)
{
    // Halves are cut toward zero: (1024 - 401) / 2 = 311.5 gives 311, and below (800 - 1001) / 2 =
    // -100.5 gives -100. The third case adds the desktop's own origin: 100 + 300 = 400 and 50 +
    // 250 = 300.
    EXPECT_EQ(CDlgCentered::CentredTopLeft(QRect(0, 0, 1024, 768), QSize(401, 300)), QPoint(311, 234));
    EXPECT_EQ(CDlgCentered::CentredTopLeft(QRect(0, 0, 800, 600), QSize(1001, 700)), QPoint(-100, -50));
    EXPECT_EQ(CDlgCentered::CentredTopLeft(QRect(100, 50, 800, 600), QSize(200, 100)), QPoint(400, 300));

    CDlgCentered dlg;
    dlg.resize(300, 200);
    dlg.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame's size is used, so the title bar and borders count in the centring.
    EXPECT_EQ(dlg.frameGeometry().topLeft(), CDlgCentered::CentredTopLeft(screen, dlg.frameGeometry().size()));
}

TEST_F(CommonDialogsTest, GettingStartedCloseStoresTheBoxEscapeStoresNothing)
{
    // A stored 0 means do not show, so the box comes up ticked.
    WriteIniInt("Startup", "Getting Started", 0);
    {
        CDlgGettingStarted dlg;
        EXPECT_EQ(dlg.windowTitle(), "Getting Started");
        EXPECT_TRUE(Child<QCheckBox>(dlg, "doNotShowCheckBox")->isChecked());
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // The default of 7 cannot be mistaken for either stored value, so a missing key would be
        // noticed.
        EXPECT_EQ(ReadIniInt("Startup", "Getting Started", 7), 0);
    }
    CDlgGettingStarted dlg;
    dlg.show();
    // The box starts ticked because 0 is still stored; this click clears it, and closing writes 1.
    ClickIndicator(Child<QCheckBox>(dlg, "doNotShowCheckBox"));
    QTest::mouseClick(Child<QPushButton>(dlg, "closeButton"), Qt::LeftButton);
    EXPECT_EQ(ReadIniInt("Startup", "Getting Started", 7), 1);
}

TEST_F(CommonDialogsTest, GettingStartedLinksOpenTheirTopics)
{
    // Help counts as present only if index.html exists, so it is needed besides the topic itself.
    WriteFile(g_szProgramFolder + "/help/index.html", "<html></html>");
    WriteFile(g_szProgramFolder + "/help/Creating_Fax_Pieces.htm", "<html></html>");
    CDlgGettingStarted dlg;
    Q_EMIT Child<QLabel>(dlg, "creatingFaxPiecesLink")->linkActivated(QStringLiteral("link"));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].fileName(), "Creating_Fax_Pieces.htm");
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());

    // The help is there but no program can show it: that is said, with the file to open.
    m_openerWorks = false;
    Q_EMIT Child<QLabel>(dlg, "creatingFaxPiecesLink")->linkActivated(QStringLiteral("link"));
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { QString::fromStdString("There is no application associated with the given filename extension.\n\n"
            + g_szProgramFolder + "/help/Creating_Fax_Pieces.htm") });
    m_openerWorks = true;

    // Without the help folder's index the help counts as missing.
    fs::remove(g_szProgramFolder + "/help/index.html");
    Q_EMIT Child<QLabel>(dlg, "openingPortsLink")->linkActivated(QStringLiteral("link"));
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Cannot find the help file (Sendwell.chm)." });

    // The quick-start page is missing too.
    Q_EMIT Child<QLabel>(dlg, "quickstartLink")->linkActivated(QStringLiteral("link"));
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { QString::fromStdString(
            "The specified file was not found.\n\n" + g_szProgramFolder + "/Quillon_Broadcast_QuickStart.htm") });
    WriteFile(g_szProgramFolder + "/Quillon_Broadcast_QuickStart.htm", "<html></html>");
    // Holds two entries by now, the successful opening and the refused one, so it is emptied
    // before the size is checked again.
    m_opened.clear();
    Q_EMIT Child<QLabel>(dlg, "quickstartLink")->linkActivated(QStringLiteral("link"));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].fileName(), "Quillon_Broadcast_QuickStart.htm");
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

TEST_F(CommonDialogsTest, AboutShowsTheVersionAndReportsAFailedLink)
{
    CDlgAbout dlg;
    EXPECT_EQ(dlg.windowTitle(), "About");
    EXPECT_EQ(Child<QLabel>(dlg, "versionLabel")->text(), "Quillon Sendwell 6.79");
    Q_EMIT Child<QLabel>(dlg, "salesLinkLabel")->linkActivated(QStringLiteral("link"));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].toString(), "mailto:sales@quillon-sendwell.example");
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    m_openerWorks = false;
    Q_EMIT Child<QLabel>(dlg, "webLinkLabel")->linkActivated(QStringLiteral("link"));
    // The sales link is already the first entry, so the latest one is looked at.
    EXPECT_EQ(m_opened.last().scheme(), "https");
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { "There is no application associated with the given file name extension. This error will "
                      "also be returned if you attempt to print a file that is not printable." });
}

TEST_F(CommonDialogsTest, SystemInformationFillsEveryVersion)
{
    CDlgSystemInfo dlg;
    EXPECT_EQ(dlg.windowTitle(), "System Information");
    for (const char* name : { "zelImageVersionLabel", "zelTiffVersionLabel", "zelTgaVersionLabel",
             "zelAnnoVersionLabel", "calyxVersionLabel", "zelGifVersionLabel", "zelPcxVersionLabel" }) {
        const QString text = Child<QLabel>(dlg, name)->text();
        EXPECT_FALSE(text.isEmpty()) << name;
        // The limit is 20 bytes of UTF-8, not 20 characters.
        EXPECT_LE(text.toUtf8().size(), 20) << name;
    }
}

TEST_F(CommonDialogsTest, SplashStepsOnceThroughItsPicturesAndClosesAfterThreeSeconds)
{
    CDlgSplash splash;
    QList<int> seen;
    QTimer sampler;
    // Runs inside the event loop of exec() and notes a picture only when it differs from the last
    // one noted, so repeated samples collapse into the sequence of changes.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != splash.CurrentPicture())
            seen << splash.CurrentPicture();
    });
    // Five pictures share about three seconds, so sampling every 20 ms is frequent enough to catch
    // each step.
    sampler.start(20);
    QElapsedTimer clock;
    clock.start();
    const int result = splash.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    // The lower bound leaves 100 ms for timers that fire slightly early, the upper one 1.5 seconds
    // for a busy machine.
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_LT(clock.elapsed(), 4500);
    EXPECT_EQ(seen, (QList<int> { 0, 1, 2, 1, 0 }));
}

} // namespace
