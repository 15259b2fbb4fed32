/*
 * Drives the running program through its main window and checks what an operator or the disk would
 * show: documents, menus, tool bars, ini values, ports, faxes and shut-down. The fixture's SetUp
 * starts the program and then empties the recorded message boxes, file dialog requests and
 * conversions, so a case sees what it caused itself. Dialogs are answered in advance: an answer is
 * queued, or a WhenModal callback registered, before the command that blocks on the dialog is run.
 * State is shared through theApp, the ini files and globals such as g_pCurrentBroadcast, which is
 * why several cases put back what they changed. Work that finishes on other threads is awaited
 * with qWaitFor, which keeps the event loop turning.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "imaging/DisplayZoom.h"
#include "outside/platform/IniFile.h"
#include "ports/ui/CDlgAbortFax.h"
#include "ports/ui/CDlgClosePort.h"
#include "ports/ui/CDlgEnablePort.h"
#include "ports/ui/CDlgTroubleshooting.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgFaxConfig.h"
#include "shell/ui/CDlgGettingStarted.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/DocumentConverter.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/HelpTopic.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/BilevelTiff.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WidgetTest.h"
#include "tests/support/WindowTexts.h"

namespace fs = std::filesystem;

namespace {

// The start-up test uses these names twice: each file must exist in the program's Database folder,
// and its copy in the data folder must have the same contents.
const char* const kStarterFiles[] = { "AssignList.dbf", "AssignList.mdx", "FaxLists.dbf", "FaxLists.mdx",
    "MASTERREMOVELIST.dbf", "MASTERREMOVELIST.mdx", "RmvLists.dbf", "RmvLists.mdx" };

// Paths handed to the converter, in the order of the calls. The recorder has no object to hold
// them, so they live here and SetUp clears them between cases.
QStringList g_converted;

// A small picture file of the test's own.
std::string MakePicture(const std::string& name)
{
    // The folder is made on demand because a case may be the first to need it; create_directories
    // accepts one that is already there. A repeated name gives the same path and overwrites the
    // picture.
    const std::string folder = TestTempRoot() + "/docs";
    fs::create_directories(folder);
    QImage page(64, 48, QImage::Format_RGB32);
    page.fill(Qt::white);
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(page.save(QString::fromStdString(path), "PNG"));
    return path;
}

// Counts document windows. Cases take this number first and compare with it later, because
// start-up may already have opened the sample image.
int DocumentCount()
{
    return int(MainFrame()->MdiArea()->subWindowList().size());
}

// A one-page bilevel document for a broadcast.
void WriteFaxPage(const std::string& path)
{
    BilevelTiffLayout layout;
    layout.height = 16;
    // The byte 0x0F is four 0 bits followed by four 1 bits, so a row is made of runs of four
    // pixels and the page is not blank. The ASSERT leaves just this helper when it fails; the
    // calling test goes on.
    ASSERT_TRUE(WriteBilevelTiff(
        path, layout, [](int, int, std::vector<unsigned char>& row) { std::fill(row.begin(), row.end(), 0x0F); }));
}

// Reads the texts from the dialog's list widget, so a test sees what the operator would. Reported
// lines reach the list with a delay, so callers looking for a certain line poll this through
// qWaitFor.
QStringList TroubleshootingLines()
{
    QStringList lines;
    auto* list = theApp.m_pTroubleshootingDlg->findChild<QListWidget*>("linesListWidget");
    // The pointer is tested before count(), so a dialog without the list gives an empty result and
    // not a crash.
    for (int i = 0; list && i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// The program's own fax printer link is replaced by a recorder of what it would print.
CMainFrame* StartProgramWithConverter(const std::string& seed = kProgramTestSeed)
{
    // The recorder goes in after StartProgram has returned, so g_converted starts with what is
    // converted from here on.
    CMainFrame* frame = StartProgram(seed);
    SetDocumentConverter([](const QString& path) { g_converted << path; });
    return frame;
}

// A fatal failure in SetUp keeps GoogleTest from running the test body, so the cases use m_frame
// without testing it for null.
class MainFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = StartProgramWithConverter();
        ASSERT_NE(m_frame, nullptr);
        // The results are thrown away on purpose: taking the records empties them, so messages and
        // file dialogs of the start-up are not counted against the case that follows.
        MessageBox::TakeShownTexts();
        FileDialog::TakeRequests();
        g_converted.clear();
    }
    // Borrowed from the program; the fixture does not delete it.
    CMainFrame* m_frame = nullptr;
};

TEST_F(MainFrameTest, StartUpMakesTheFoldersSeedsTheIniAndCopiesTheStarterDatabase)
{
    const std::string data = TestTempRoot() + "/data/Sendwell";
    EXPECT_EQ(g_szDataFolder, data);
    EXPECT_EQ(theApp.m_szIniFile, data + "/Sendwell.ini");
    // The seed was copied; the Getting Started dialog then stored its box.
    EXPECT_EQ(ini::ReadInt(theApp.m_szIniFile, "Fax", "Maximum Number Of COM Ports", 0), 6);
    // The fallback 9 differs from the expected 0, so an absent key cannot pass for a stored one.
    // The same trick is used wherever a test reads the ini file with an unlikely default.
    EXPECT_EQ(ini::ReadInt(theApp.m_szIniFile, "Startup", "Getting Started", 9), 0);
    EXPECT_EQ(theApp.m_nMaxComPorts, 6);
    EXPECT_EQ(theApp.m_szDatabaseFolder, data + "/Database/");
    // The test environment has to set this variable beforehand, since a std::string cannot be
    // built from the null pointer that getenv returns for an unset one.
    const std::string program = std::getenv("SENDWELL_PROGRAM_DATA_DIR");
    for (const char* name : kStarterFiles) {
        // Existence is asserted before the contents are compared, so the comparison has a real
        // source file to work from and a wrong folder is reported by name.
        ASSERT_TRUE(fs::exists(program + "/Database/" + name)) << name;
        EXPECT_EQ(FileText(theApp.m_szDatabaseFolder + name), FileText(program + "/Database/" + name)) << name;
    }
    EXPECT_EQ(g_szProgramFolder, program);
    // The number the next paste will take: the count is 1 before the first paste, which therefore
    // uses up Untitled1.
    EXPECT_EQ(theApp.m_nUntitledCount, 1);
    EXPECT_EQ(theApp.m_nTroubleshootType, 2);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(m_frame->isMaximized()) << "no stored place: maximized";
    // The stored zoom steps replaced the display's own.
    EXPECT_EQ(display::GetZoomSteps().enlarge, (std::vector<int> { 100, 300 }));
    EXPECT_EQ(display::GetZoomSteps().reduce, (std::vector<int> { 100, 400 }));
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

TEST_F(MainFrameTest, StartUpOpensTheSampleImage)
{
    // The sample lies in the program folder; the first start opened it (the opener was in place).
    const std::string sample = std::string(std::getenv("SENDWELL_PROGRAM_DATA_DIR")) + "/color broadcast sample.jpg";
    ASSERT_TRUE(fs::exists(sample));
    const auto children = m_frame->MdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins with"
    // and anything else is npos. The title continues after the path with text such as the page and
    // scale, which is not compared here.
    EXPECT_EQ(children[0]->windowTitle().toStdString().rfind(sample, 0), 0u);
    EXPECT_EQ(m_frame->windowTitle().toStdString().rfind("Quillon Sendwell - " + sample, 0), 0u);
}

// Starts the real binary as a separate process while this one is running. It gets the same
// environment, so it looks for the lock in the same place and finds it held.
TEST_F(MainFrameTest, SecondInstanceEndsSilently)
{
    QProcess second;
    second.setProgram(QStringLiteral(SENDWELL_BINARY));
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    second.start();
    // The process must have ended before its exit status and output are read. The ten seconds are
    // an upper limit, and waitForFinished returns as soon as it ends.
    ASSERT_TRUE(second.waitForFinished(10000)) << "a second instance must end at once";
    // Checked apart from the exit code, because the code means something only if the process did
    // not crash.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
}

TEST_F(MainFrameTest, ToolBarMenusAndStatusPanesAreLaidOut)
{
    QToolBar* bar = m_frame->MainToolBar();
    // Asserted, not just expected, because the loop below indexes the actions from 0 to 34.
    ASSERT_EQ(bar->actions().size(), 35);
    EXPECT_EQ(bar->windowTitle(), "General tools");
    for (int i = 0; i < 35; ++i) {
        QAction* action = bar->actions()[i];
        // In the table a 0 stands for a separator; another value is the command id that the action
        // must carry in its data.
        if (kMainToolBar[i] == 0)
            EXPECT_TRUE(action->isSeparator()) << i;
        else
            EXPECT_EQ(action->data().toInt(), kMainToolBar[i]) << i;
    }
    QStringList menus;
    for (QAction* menu : m_frame->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus,
        (QStringList { "&File", "&Edit", "Fa&x", "Fax &List Management", "&Statistics", "&View", "&Image",
            "&Annotation", "&Window", "&Help" }));
    auto* number = m_frame->statusBar()->findChild<QLabel*>("pageNumberPane");
    auto* count = m_frame->statusBar()->findChild<QLabel*>("pageCountPane");
    ASSERT_TRUE(number && count);
    // The widths are read before the texts are set: the panes have a fixed size and do not follow
    // their contents.
    EXPECT_EQ(number->width(), 30);
    EXPECT_EQ(count->width(), 30);
    m_frame->SetPaneText(kPanePageNumber, QStringLiteral("2"));
    m_frame->SetPaneText(kPanePageCount, QStringLiteral("5"));
    EXPECT_EQ(number->text(), "2");
    EXPECT_EQ(count->text(), "5");
}

TEST_F(MainFrameTest, AnnotationToolBarsShowOneAtATimeByObjectKind)
{
    const CAnnoToolBars& bars = m_frame->AnnotationToolBars();
    ASSERT_EQ(bars.Count(), 6);
    // Asks the bars themselves which of them show and does not rely on Current(). Two bars showing
    // at once would give a list of two indexes and fail the comparisons below.
    auto visibleBars = [&] {
        QList<int> shown;
        for (int i = 0; i < bars.Count(); ++i)
            if (bars.Bar(i)->isVisible())
                shown << i;
        return shown;
    };
    EXPECT_EQ(bars.Current(), 0);
    EXPECT_EQ(visibleBars(), QList<int> { 0 });
    for (int i = 0; i < bars.Count(); ++i)
        EXPECT_EQ(bars.Bar(i)->windowTitle(), "Annotation tools");
    // Looks a command up by the id in the action's data, so the test does not depend on button
    // order or texts.
    auto barHas = [&](int bar, int id) {
        for (QAction* action : bars.Bar(bar)->actions())
            if (action->data().toInt() == id)
                return true;
        return false;
    };
    EXPECT_TRUE(barHas(2, cmd::AnnoLineWidth) && barHas(2, cmd::AnnoArrow) && barHas(2, cmd::AnnoRed));
    EXPECT_FALSE(barHas(0, cmd::AnnoRed));
    EXPECT_TRUE(barHas(3, cmd::AnnoFont));
    EXPECT_TRUE(barHas(5, cmd::AnnoStampImage));

    // Pairs of object kind and expected bar. Kind 2 must bring up bar 3, kinds 6 and 7 share bar
    // 4, and kinds 1 and 21 both lead to bar 0. The last two pairs also leave bar 0 current for
    // the View command checks after the loop.
    const struct {
        int kind;
        int bar;
    } kinds[] = { { 2, 3 }, { 3, 5 }, { 4, 1 }, { 5, 2 }, { 6, 4 }, { 7, 4 }, { 1, 0 }, { 21, 0 } };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        m_frame->ShowAnnotationToolBar(k.kind);
        EXPECT_EQ(bars.Current(), k.bar);
        EXPECT_EQ(visibleBars(), QList<int> { k.bar });
    }
    // The View command hides and shows the current bar and marks whether it shows.
    m_frame->RunCommand(cmd::AnnotationToolBar);
    // The loop ended on bar 0, so hiding must leave an empty list, and the second run of the
    // command must bring back bar 0 itself.
    EXPECT_TRUE(visibleBars().isEmpty());
    EXPECT_FALSE(m_frame->Action(cmd::AnnotationToolBar)->isChecked());
    m_frame->RunCommand(cmd::AnnotationToolBar);
    EXPECT_EQ(visibleBars(), QList<int> { 0 });
    EXPECT_TRUE(m_frame->Action(cmd::AnnotationToolBar)->isChecked());
}

TEST_F(MainFrameTest, CommandsFollowTheirEnableRules)
{
    // The states are refreshed before the flag is read, because the clipboard, the documents and
    // the flags in theApp change between the calls and the action would still show the earlier
    // state.
    auto enabled = [this](int id) {
        m_frame->UpdateCommandStates();
        return m_frame->Action(id)->isEnabled();
    };
    // The clipboard may hold an image from the desktop or an earlier case, so the disabled state
    // is provoked first and the enabled one after it.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(enabled(cmd::EditPaste));
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    QApplication::clipboard()->setImage(page);
    EXPECT_TRUE(enabled(cmd::EditPaste));

    for (int id : { cmd::FileOpen, cmd::Exit, cmd::About, cmd::GettingStarted, cmd::Help, cmd::FaxNumberSettings })
        EXPECT_TRUE(enabled(id)) << id;
    // Never enabled (the port commands' own rules are tested with the port windows).
    for (int id : { cmd::OpenBicom, cmd::OpenCommetrex, cmd::PortSetup })
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(enabled(cmd::BrooktroutDebug)) << "no Brooktrout board here";

    // The image window's commands follow the active document (the one-page sample).
    ASSERT_NE(m_frame->MdiArea()->activeSubWindow(), nullptr);
    EXPECT_TRUE(enabled(cmd::FilePrint));
    EXPECT_TRUE(enabled(cmd::EditCopy));
    EXPECT_TRUE(enabled(cmd::FitIntoWindow));
    EXPECT_FALSE(enabled(cmd::NextPage)) << "one page only";
    EXPECT_FALSE(enabled(cmd::PreviousPage));
    // Qt matches shortcuts against the active window, so the main window is made active before the
    // key is sent to the document's widget.
    QApplication::setActiveWindow(m_frame);
    QTest::keyClick(m_frame->MdiArea()->activeSubWindow()->widget(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bool(m_frame->MdiArea()->subWindowList().isEmpty()); }, 3000)); // Ctrl+F4 closes it
    EXPECT_FALSE(enabled(cmd::FilePrint));
    EXPECT_FALSE(enabled(cmd::FitIntoWindow));

    EXPECT_EQ(m_frame->Action(cmd::FaxManager)->text(), "&Hide fax manager");
    // The flag is set by hand, which shows that the menu text is derived from it in
    // UpdateCommandStates: true gives "Hide", false gives "Show". It goes back to true at the end
    // for the cases that follow.
    theApp.m_bFaxManagerVisible = false;
    m_frame->UpdateCommandStates();
    EXPECT_EQ(m_frame->Action(cmd::FaxManager)->text(), "&Show fax manager");
    theApp.m_bFaxManagerVisible = true;
}

TEST_F(MainFrameTest, CtrlOOpensTheOpenFileDialogOnItsFirstFilter)
{
    const int before = DocumentCount();
    const std::string picture = MakePicture("page.png");
    // The answer has to be queued before the key press, because the dialog asks for it while the
    // key is being handled. The file need not exist: the recorder just notes its path. Its
    // extension is in upper case and must still lead to conversion.
    FileDialog::QueueAnswer(FileDialog::Answer { QStringLiteral("/tmp/Report.PDF"), 3 });
    QApplication::setActiveWindow(m_frame);
    QTest::keyClick(m_frame->MdiArea(), Qt::Key_O, Qt::ControlModifier);
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(picture), 1 });
    m_frame->RunCommand(cmd::FileOpen);
    // A nullopt answer stands for Cancel. The dialog is still counted as a request, but no
    // document and no conversion may come of it.
    FileDialog::QueueAnswer(std::nullopt);
    m_frame->RunCommand(cmd::FileOpen);

    const QList<FileDialog::Request> requests = FileDialog::TakeRequests();
    ASSERT_EQ(requests.size(), 3);
    // The first answer chose filter 3, yet the two later requests must start at filter 1 again:
    // the operator's choice is not carried over.
    for (const FileDialog::Request& r : requests) {
        EXPECT_EQ(r.title, "Open Image File");
        EXPECT_EQ(r.filterIndex, 1) << "always the first filter";
        EXPECT_TRUE(r.filters.startsWith("All Supported Files ("));
        EXPECT_TRUE(r.mustExist);
    }
    EXPECT_EQ(g_converted, QStringList { "/tmp/Report.PDF" });
    // Three dialogs give one new window: the first answer went to conversion, the second was the
    // picture, the third was cancelled.
    EXPECT_EQ(DocumentCount(), before + 1) << "the picture opened, the office file went to conversion";
    EXPECT_EQ(m_frame->windowTitle().toStdString().rfind("Quillon Sendwell - " + picture, 0), 0u);
}

TEST_F(MainFrameTest, DroppingOneFileOpensOrConvertsItTwoAreRefused)
{
    const int before = DocumentCount();
    // Two files dropped on the window the way the desktop drops them.
    QMimeData twoFiles;
    twoFiles.setUrls(
        { QUrl::fromLocalFile(QStringLiteral("/tmp/a.tif")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.tif")) });
    // Qt hands a drop only to a widget that accepted the drag when it entered. The window
    // therefore accepts two files here and refuses them with a message at the drop.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &twoFiles, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &twoFiles, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_frame, &drop);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "You can drag and drop only one file at the same time." });
    EXPECT_EQ(DocumentCount(), before);

    // The single-file cases call the handler directly, without building drag events. An office
    // file goes to the recorder, so its path need not exist.
    m_frame->OnDropFiles({ QStringLiteral("/tmp/sheet.xls") });
    EXPECT_EQ(g_converted, QStringList { "/tmp/sheet.xls" });

    m_frame->OnDropFiles({ QString::fromStdString(MakePicture("dropped.png")) });
    EXPECT_EQ(DocumentCount(), before + 1);

    // A dropped file of no known format is reported by the document, which sees the drop.
    const std::string junk = TestTempRoot() + "/docs/junk.bin";
    const char bytes[] = "\x00\x01\x02\xfe\xff\x00\x13\x37 no known format";
    // The length is passed explicitly because the bytes begin with a zero: built from the pointer
    // alone, the string would be empty. The 1 taken off is the terminator of the literal.
    std::ofstream(junk, std::ios::binary) << std::string(bytes, sizeof bytes - 1);
    MessageBox::TakeShownTexts();
    m_frame->OnDropFiles({ QString::fromStdString(junk) });
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { QString::fromStdString("Cannot determine the file format of '" + junk + "'.") });
    // The flag must be down again although the document could not be opened, and the failed drop
    // must not leave a window behind.
    EXPECT_FALSE(g_bDroppingFile);
    EXPECT_EQ(DocumentCount(), before + 1);
}

TEST_F(MainFrameTest, PastesAreNumberedAndAFailedPasteUsesItsNumber)
{
    const int before = DocumentCount();
    QApplication::clipboard()->clear();
    // With no image on the clipboard the menu command is disabled, so the handler is called
    // directly to reach its failing path.
    m_frame->OnEditPaste();
    EXPECT_EQ(theApp.m_nUntitledCount, 2) << "the failed paste used up Untitled1";
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    QApplication::clipboard()->setImage(page);
    m_frame->RunCommand(cmd::EditPaste);
    ASSERT_EQ(DocumentCount(), before + 1);
    // Untitled1 was spent on the failed paste, so the first pasted document is Untitled2 and the
    // count moves on from 2 to 3.
    EXPECT_EQ(m_frame->MdiArea()->activeSubWindow()->windowTitle().toStdString().rfind("Untitled2", 0), 0u);
    EXPECT_EQ(theApp.m_nUntitledCount, 3);
    const std::string profile = g_szDataFolder + "/profile.ini";
    // A pasted document has no file that could be opened again, so its name must stay out of the
    // recent files.
    EXPECT_NE(ini::ReadString(profile, "Recent File List", "File1", ""), "Untitled2");
}

TEST_F(MainFrameTest, OpenedFilesBecomeRecentFilesNewestFirst)
{
    std::vector<std::string> paths;
    // Opens one.png and then two.png. The newest comes first, so File1 must be two.png (paths[1])
    // and File2 one.png (paths[0]).
    for (const char* name : { "one.png", "two.png" }) {
        paths.push_back(MakePicture(name));
        FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(paths.back()), 1 });
        m_frame->RunCommand(cmd::FileOpen);
    }
    const std::string profile = g_szDataFolder + "/profile.ini";
    EXPECT_EQ(ini::ReadString(profile, "Recent File List", "File1", ""), paths[1]);
    EXPECT_EQ(ini::ReadString(profile, "Recent File List", "File2", ""), paths[0]);
    QAction* first = m_frame->Action(cmd::RecentFile1);
    EXPECT_TRUE(first->isVisible());
    // The entry's text is its number with a mnemonic marker, followed by the full path.
    EXPECT_EQ(first->text(), QString::fromStdString("&1 " + paths[1]));

    const int before = DocumentCount();
    // The ids of the recent files follow each other, so one past the first is the second entry,
    // one.png. It is already open, but choosing it adds another window all the same.
    m_frame->Action(cmd::RecentFile1 + 1)->trigger();
    EXPECT_EQ(DocumentCount(), before + 1);
    EXPECT_EQ(m_frame->MdiArea()->activeSubWindow()->windowTitle().toStdString().rfind(paths[0], 0), 0u);
}

TEST_F(MainFrameTest, EmailTimerStopsAndRestartsFromTheSchedulerThread)
{
    // A broadcast that ends on the scheduler thread restarts the poll timer from there.
    static std::atomic<bool> wrongThread = false;
    // The message handler is a plain function pointer, so the lambda cannot capture and
    // wrongThread has to be static. Qt does not throw when a timer is touched from the wrong
    // thread: it prints a warning with the words looked for here.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains(QStringLiteral("another thread")))
            wrongThread = true;
    });
    m_frame->SetEmailPoll([] {});
    ASSERT_TRUE(m_frame->RestartEmailTimer());
    // Written on the scheduler thread and read on this one, hence atomic.
    std::atomic<bool> stopped = false, restarted = false, done = false;
    std::thread scheduler([&] {
        stopped = Host().StopEmailTimer();
        restarted = Host().RestartEmailTimer();
        done = true;
    });
    // Events are processed while waiting, since a call that the other thread passes to this one
    // can run only while this loop turns. Joining straight away could leave both threads waiting
    // for each other.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    scheduler.join();
    // Put back after the join, so a warning from the scheduler thread cannot slip past the
    // handler.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(restarted);
    EXPECT_FALSE(wrongThread);
    EXPECT_TRUE(m_frame->IsEmailTimerRunning());
    m_frame->StopEmailTimer();
    m_frame->SetEmailPoll(nullptr);
}

TEST_F(MainFrameTest, EmailTimerTicksAreSkippedWhileARequestIsHandled)
{
    int polls = 0;
    m_frame->SetEmailPoll([&] { ++polls; });
    // The tick is called directly, so the case does not wait for the timer. The first tick polls
    // and raises g_bEmailBusy, the second finds it raised and does nothing.
    m_frame->OnEmailTimer();
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(g_bEmailBusy);
    m_frame->OnEmailTimer();
    EXPECT_EQ(polls, 1) << "the previous request is still being handled";
    // Lowered by hand in place of the code that would finish the request; the next tick polls
    // again, from 1 to 2.
    g_bEmailBusy = false;
    m_frame->OnEmailTimer();
    EXPECT_EQ(polls, 2);
    g_bEmailBusy = false;
    // The poll refers to the local counter, so it has to be taken away before the counter goes out
    // of scope.
    m_frame->SetEmailPoll(nullptr);
}

TEST_F(MainFrameTest, FaxConfigSheetHoldsTheEmailTimerWhileOpen)
{
    m_frame->SetEmailPoll([] {});
    ASSERT_TRUE(m_frame->RestartEmailTimer());
    // The menu command opens the sheet modal on its first page; a current broadcast disables it.
    m_frame->UpdateCommandStates();
    ASSERT_TRUE(m_frame->Action(cmd::FaxConfig)->isEnabled());
    EXPECT_EQ(m_frame->Action(cmd::FaxConfig)->text(), "Co&nfig...");
    // The rule is asked directly with a made-up state, which covers the disabled case without
    // starting a broadcast.
    EXPECT_EQ(FrameCommandEnabled(cmd::FaxConfig, FrameState { .broadcastCurrent = true }), false);
    bool shown = false;
    // Registered before the trigger, because triggering the command does not return until the
    // sheet is closed. If the callback did not run, the checks inside it would pass unnoticed; the
    // shown flag rules that out.
    WhenModal<CDlgFaxConfig>(m_frame, [&](CDlgFaxConfig* sheet) {
        shown = true;
        EXPECT_EQ(sheet->windowTitle(), "Fax Configuration");
        EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
        EXPECT_FALSE(m_frame->IsEmailTimerRunning());
        // Ends the modal loop; without it the trigger below would not come back.
        sheet->reject();
    });
    m_frame->Action(cmd::FaxConfig)->trigger();
    EXPECT_TRUE(shown);
    {
        // Making the sheet is enough to stop the timer, even before it is shown. The block
        // destroys the sheet before the timer is looked at again.
        CDlgFaxConfig sheet(m_frame, m_frame);
        EXPECT_FALSE(m_frame->IsEmailTimerRunning());
        sheet.reject();
    }
    EXPECT_TRUE(m_frame->IsEmailTimerRunning()) << "Cancel restarts what the sheet stopped";
    {
        CDlgFaxConfig sheet(m_frame, m_frame);
        // OK does not simply restart the timer as Cancel does: the timer follows the settings just
        // accepted.
        sheet.accept(); // e-mail broadcasting is off
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(m_frame->IsEmailTimerRunning());
    m_frame->SetEmailPoll(nullptr);
}

TEST_F(MainFrameTest, AutomaticPortsOpenOnTheSimulatedLines)
{
    // The ports are opened after the main window is up, so the count is polled. Slots 0 to 3
    // belong to the four simulated lines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_nOpenPorts == 4; }, 10000)) << theApp.m_nOpenPorts;
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_NE(theApp.m_pPorts[slot], nullptr) << slot;
    EXPECT_TRUE(CMainFrame::AnyPortReady(true, true));
    // The progress window went away after the last port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(m_frame->OpeningPortsDialog() == nullptr); }, 5000));
    // The line about the last port is awaited separately, because the port count does not tell
    // whether the window has received its lines yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(TroubleshootingLines().filter("COM4:").size() > 0); }, 5000));
}

TEST_F(MainFrameTest, FaxResultsReachTheBroadcastAndTheTroubleshootingWindow)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_nOpenPorts == 4; }, 10000)) << theApp.m_nOpenPorts;
    // A start time one second in the past makes the broadcast due at once. The pointer must not be
    // used after the wait below.
    CBroadcast* b = StartBroadcast({ "5550101", "5550102" }, std::time(nullptr) - 1);
    // The scheduler dispatches, the simulated lines send, and END OF FAX SEND comes back to the
    // main window, which hands it to the result handler; the finished broadcast leaves the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(g_pCurrentBroadcast.load() == nullptr); }, 20000));
    (void)b; // deleted by the engine when it finished
    const std::string success = TestTempRoot() + "/data/Sendwell/Broadcasts";
    int successLines = 0;
    // Walks the whole tree and adds up the lines of the success.log files it finds. Two recipients
    // with one line each make 2, which holds as long as no earlier broadcast has left lines under
    // this folder.
    for (const auto& entry : fs::recursive_directory_iterator(success))
        if (entry.path().filename() == "success.log") {
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                ++successLines;
        }
    EXPECT_EQ(successLines, 2) << "both recipients were marked done by their results";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bool(TroubleshootingLines().filter("Operation in progress: END OF FAX SEND").size() >= 2); },
        5000));
    // At least one DIAL line for each of the two recipients; further lines would do no harm.
    EXPECT_GE(TroubleshootingLines().filter("Operation in progress: DIAL").size(), 2);
}

// One call of one page on the port. (A call without pages only dials, and ends when the
// program aborts it or a minute later.)
TCFaxNormal* DialOn(TCCommPure* port, const char* number)
{
    // Sending returns before the call has ended, and the result arrives later through the main
    // window. The returned fax belongs to the caller, who releases it with ClearFaxObj once the
    // outcome has been seen. The page file is written anew by each call, at the same path.
    const std::string page = TestTempRoot() + "/dial-page.tif";
    WriteFaxPage(page);
    TSFaxParam param;
    param.totalPages = 1;
    param.compression = 4;
    // snprintf keeps a number that is too long within the field and still terminates it.
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "%s", number);
    TCFaxNormal* fax = CreateSendFax('N', &param);
    EXPECT_NE(fax, nullptr);
    EXPECT_EQ(SetFaxImagePage(fax, 0, FAXIMG_TIFF_G4, page.c_str(), 0), 0);
    EXPECT_EQ(CalyxSendFax(port, fax, 0), 0);
    return fax;
}

TEST_F(MainFrameTest, NoDialToneClosesThePortOnlyWhenSetAndSaysSo)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_nOpenPorts == 4; }, 10000)) << theApp.m_nOpenPorts;
    WriteIniString("Simulator", "NoDialtonePorts", "COM2");
    // Slots count from 0 and the simulated ports from COM1, so COM2 sits in slot 1.
    TCCommPure* com2 = theApp.m_pPorts[1];
    ASSERT_NE(com2, nullptr);

    // Not asked to close: the port stays and the flag waits for the next result.
    WriteIniInt("Methods_Settings", "Close_Port_When_No_Dialtone", 0);
    TCFaxNormal* first = DialOn(com2, "5550101");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(m_frame->IsNoDialtone()); }, 5000));
    // That something does not happen cannot be polled for, so the port gets a fixed time in which
    // it could have been closed.
    QTest::qWait(200);
    EXPECT_EQ(theApp.m_pPorts[1], com2);
    EXPECT_EQ(theApp.m_nOpenPorts, 4);
    // Released before the second call is placed on the same port.
    ClearFaxObj(first);

    WriteIniInt("Methods_Settings", "Close_Port_When_No_Dialtone", 1);
    // Shortens how long the notice stays, so the test can watch it go away within its own time
    // limit.
    CMainFrame::s_noDialtoneNoticeMs = 400;
    TCFaxNormal* second = DialOn(com2, "5550102");
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_nOpenPorts == 3; }, 5000)) << theApp.m_nOpenPorts;
    EXPECT_EQ(theApp.m_pPorts[1], nullptr);
    EXPECT_FALSE(theApp.m_bAutoOpened[1]);
    // The first call left this flag up because the port stayed open. Closing the port uses the
    // flag up and lowers it.
    EXPECT_FALSE(m_frame->IsNoDialtone());
    CDlgNoShowMessage* notice = m_frame->NoDialtoneNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(
        notice->MessageText(), "Quillon Sendwell has detected that there is no dialtone on COM2 and has closed COM2..");
    // When its time is over the notice is hidden and not destroyed, so the same pointer is shown
    // again below to get at its check box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!notice->isVisible()); }, 3000)); // it closes itself
    ClearFaxObj(second);

    // Its box writes the setting at once.
    notice->ShowFor(5000);
    ClickIndicator(notice->findChild<QCheckBox*>("doNotShowCheckBox"));
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Show_MSG_When_No_Dialtone", 1), 0);
    // Gives COM2 its dial tone back for the cases that follow.
    WriteIniString("Simulator", "NoDialtonePorts", "");
}

TEST_F(MainFrameTest, TroubleshootingWindowSetsTheLevelClearsAndSaves)
{
    CDlgTroubleshooting* log = theApp.m_pTroubleshootingDlg;
    theApp.ReportPortStatus(-1, "first line");
    // The reported line does not appear within the call, so the list is polled. The case needs the
    // line there before it saves the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(TroubleshootingLines().filter("first line").size() == 1); }, 3000));
    log->show();
    ClickIndicator(log->findChild<QRadioButton*>("errorsOnlyRadioButton"));
    // One click has to reach both the value in memory and the ini file.
    EXPECT_EQ(theApp.m_nTroubleshootType, 1);
    EXPECT_EQ(ReadIniInt("Troubleshoot", "Type", -1), 1);

    const std::string saved = TestTempRoot() + "/events";
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(saved), 1 });
    QTest::mouseClick(log->findChild<QPushButton*>("saveLogButton"), Qt::LeftButton);
    ASSERT_EQ(FileDialog::TakeRequests().first().title, "Save Event Log As");
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "List was saved successfully." });
    // The answer was given without an extension, so the name on disk is the answer plus ".txt".
    // Lines in the file end with a carriage return and a line feed.
    EXPECT_NE(FileText(saved + ".txt").find("first line\r\n"), std::string::npos);

    // The folder does not exist, so the file cannot be created, and the operator must be told so
    // and not get the success message.
    FileDialog::QueueAnswer(FileDialog::Answer { QStringLiteral("/no/such/folder/events.txt"), 1 });
    QTest::mouseClick(log->findChild<QPushButton*>("saveLogButton"), Qt::LeftButton);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Error opening file!" });

    QTest::mouseClick(log->findChild<QPushButton*>("clearAllButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(TroubleshootingLines().isEmpty()); }, 3000));
}

TEST_F(MainFrameTest, TroubleshootingWindowFollowsTheNewestLineUntilScrolledUpAndShowsLongLinesWhole)
{
    CDlgTroubleshooting* log = theApp.m_pTroubleshootingDlg;
    auto* list = log->findChild<QListWidget*>("linesListWidget");
    QTest::mouseClick(log->findChild<QPushButton*>("clearAllButton"), Qt::LeftButton);
    // Sixty lines are meant to overfill the list, so that it matters where the list is scrolled
    // to. They are reported before this case shows the window.
    for (int i = 0; i < 60; ++i)
        theApp.ReportPortStatus(-1, ("early line " + std::to_string(i)).c_str());
    log->show();
    auto arrived = [list](const char* text) {
        return QTest::qWaitFor([&] { return !list->findItems(text, Qt::MatchContains).isEmpty(); }, 3000);
    };
    ASSERT_TRUE(arrived("early line 59"));
    // Lines a hidden window took are there to see when it opens: the newest at the bottom.
    auto newestInSight = [list] {
        // The rectangle is in viewport coordinates: an item scrolled off the top has a negative
        // top, one below the edge has a bottom at or past the viewport's height. The last item
        // must lie fully between the two.
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        return last.top() >= 0 && last.bottom() < list->viewport()->height();
    };
    EXPECT_TRUE(QTest::qWaitFor(newestInSight, 2000));

    // The closing " END" lets the test find the line by its tail, so a text cut short would not be
    // found.
    const std::string longText = "a long line " + std::string(300, 'x') + " END";
    theApp.ReportPortStatus(-1, longText.c_str());
    ASSERT_TRUE(arrived(" END"));
    EXPECT_TRUE(QTest::qWaitFor(newestInSight, 2000)) << "the window follows the newest line";
    QListWidgetItem* longLine = list->findItems(" END", Qt::MatchContains).first();
    // Compares the laid-out width with the width of the full text. A line shortened with dots
    // would take less room and would leave nothing to scroll sideways.
    EXPECT_GE(list->visualItemRect(longLine).width(), QFontMetrics(list->font()).horizontalAdvance(longLine->text()))
        << "the long line is laid out whole";
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0) << "and can be scrolled to sideways";

    // Scrolled up to read: new lines leave the place alone.
    list->verticalScrollBar()->setValue(0);
    theApp.ReportPortStatus(-1, "later line");
    ASSERT_TRUE(arrived("later line"));
    // Gives a delayed scroll time to happen before the test claims that the list stayed at the
    // top.
    QTest::qWait(50);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(newestInSight());
    // Back at the bottom, it follows again.
    list->scrollToBottom();
    // Whether the list follows depends on where it stands when a line arrives, so no setting is
    // needed to make it follow again.
    theApp.ReportPortStatus(-1, "last line");
    ASSERT_TRUE(arrived("last line"));
    EXPECT_TRUE(QTest::qWaitFor(newestInSight, 2000));
    log->reject();
}

TEST_F(MainFrameTest, TitleFollowsTheDocumentWindowsPageAndScale)
{
    const std::string path = TestTempRoot() + "/docs/three.tif";
    fs::create_directories(fs::path(path).parent_path());
    BilevelTiffLayout layout;
    // Three pages, so that there is a next page to go to and the title has a page number to
    // change.
    layout.pages = 3;
    layout.height = 200;
    ASSERT_TRUE(WriteBilevelTiff(path, layout));
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(path), 1 });
    m_frame->RunCommand(cmd::FileOpen);
    QMdiSubWindow* child = m_frame->MdiArea()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    const QString before = child->windowTitle();
    EXPECT_EQ(m_frame->windowTitle(), "Quillon Sendwell - " + before);
    // Both commands must change the document's title, and the frame's title must match straight
    // after the command, with no events processed in between.
    for (int id : { cmd::NextPage, cmd::ZoomOut }) {
        SCOPED_TRACE(id);
        const QString shown = child->windowTitle();
        m_frame->RunCommand(id);
        EXPECT_NE(child->windowTitle(), shown) << "the document window's title changed";
        EXPECT_EQ(m_frame->windowTitle(), "Quillon Sendwell - " + child->windowTitle());
    }
    // Going from page 1 to the next gave 2 of 3, and the zoom that ran after it must not have
    // changed the page.
    EXPECT_TRUE(child->windowTitle().contains("2 of 3")) << child->windowTitle().toStdString();
}

// The screenshot shows a picture on every tool bar button: each button's part of it holds
// more than the bar's own background, and the picture is the command's icon, not a text.
TEST_F(MainFrameTest, ScreenshotShowsAnIconOnEveryToolBarButton)
{
    const CAnnoToolBars& anno = m_frame->AnnotationToolBars();
    // The pairs of the annotation bar test read the other way round: the index is the bar, the
    // value a kind that brings it up. For example, bar 3 comes with kind 2, and bar 5 with kind 3.
    const int kObjectKindOfBar[] = { 1, 4, 5, 2, 6, 3 };
    ASSERT_EQ(anno.Count(), 6);
    int checked = 0;
    for (int i = 0; i < anno.Count(); ++i) {
        SCOPED_TRACE(i);
        m_frame->ShowAnnotationToolBar(kObjectKindOfBar[i]);
        ASSERT_EQ(anno.Current(), i);
        // The new bar has to be laid out and painted before the window is grabbed; otherwise the
        // button rectangles would not match the picture.
        QApplication::processEvents();
        const QImage shot = m_frame->grab().toImage();
        if (i == 2) { // the longest bar, kept for a look
            ASSERT_TRUE(
                shot.save(QStringLiteral(SENDWELL_TEST_OUTPUT_DIR) + QStringLiteral("/sendwell-tool-bars.png")));
        }
        // The main bar is looked at again for each annotation bar, because a change of bars could
        // disturb its layout. Its buttons therefore count six times in the total.
        for (QToolBar* bar : { m_frame->MainToolBar(), anno.Bar(i) }) {
            ASSERT_TRUE(bar->isVisible());
            for (QAction* action : bar->actions()) {
                if (action->isSeparator())
                    continue;
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                ASSERT_NE(button, nullptr);
                const std::string name = action->text().toStdString();
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
                // The icon is tested by itself as well as in the screenshot, which tells an empty
                // icon from a button that is not drawn.
                const QImage icon = action->icon().pixmap(bar->iconSize()).toImage();
                ASSERT_FALSE(icon.isNull()) << name << " has no icon";
                int opaque = 0;
                // Counts the pixels that are more than half opaque; a transparent or nearly empty
                // icon stays at or below the limit of 12.
                for (int y = 0; y < icon.height(); ++y)
                    for (int x = 0; x < icon.width(); ++x)
                        opaque += qAlpha(icon.pixel(x, y)) > 128;
                EXPECT_GT(opaque, 12) << name << "'s icon is all but empty";
                // The screenshot is of the whole frame, so the button's corner is translated into
                // the frame's coordinates before its part is cut out.
                const QRect place(button->mapTo(m_frame, QPoint(0, 0)), button->size());
                const QImage part = shot.copy(place);
                // The top left pixel of the button is taken as the background. A button of one
                // flat colour then counts 0 drawn pixels, while a picture gives well over 20.
                const QRgb background = part.pixel(0, 0);
                int drawn = 0;
                for (int y = 0; y < part.height(); ++y)
                    for (int x = 0; x < part.width(); ++x)
                        drawn += part.pixel(x, y) != background;
                EXPECT_GT(drawn, 20) << name << "'s button shows no picture";
                ++checked;
            }
        }
    }
    // Guards against loops that found next to nothing to check and so passed.
    EXPECT_GT(checked, 100);
}

// The commands an operator reaches: every entry of the menus (and their submenus) and every
// tool bar button, as the program has them now, so that new commands are walked too.
QList<QAction*> OperatorCommands(CMainFrame* frame)
{
    // A command that sits in a menu and on a bar can be the same QAction. The contains tests keep
    // it in the list once, at its first place, so it is not run twice.
    QList<QAction*> commands;
    // A std::function, because the lambda calls itself for submenus and so needs a name it can
    // capture.
    std::function<void(QMenu*)> addMenu = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            // An entry that opens a submenu is not a command itself; its place is taken by the
            // entries below it.
            if (action->menu())
                addMenu(action->menu());
            else if (!action->isSeparator() && !commands.contains(action))
                commands << action;
        }
    };
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu())
            addMenu(top->menu());
    // findChildren goes by type and not by visibility, so the annotation bars that are hidden at
    // the moment are included too.
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && !commands.contains(action))
                commands << action;
    return commands;
}

// Every window the commands open shows its texts without a stray mnemonic marker ("&Date:"
// on a label that has nothing to jump to). Each modal window is checked, then cancelled.
TEST_F(MainFrameTest, NoWindowAnyCommandOpensShowsAStrayAmpersand)
{
    SetHelpOpener([](const QUrl&) { return true; }); // help and web pages open nowhere
    // A picture of the test's own in place of the sample, so that nothing can change the sample.
    m_frame->MdiArea()->closeAllSubWindows();
    FileDialog::QueueAnswer(FileDialog::Answer { QString::fromStdString(MakePicture("walk.png")), 1 });
    m_frame->RunCommand(cmd::FileOpen);
    ASSERT_EQ(DocumentCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return theApp.m_nOpenPorts == 4; }, 10000)) << "the port commands need open ports";

    // Commands that would write files or change the page; Exit ends the program.
    const QSet<int> neverRun { cmd::Exit, cmd::FileSave, cmd::Rotate90, cmd::FlipHorizontal, cmd::FlipVertical,
        cmd::Invert, cmd::AnnoSave, cmd::AnnoBurnIn };
    QStringList strays, seen;
    int ran = 0;
    for (QAction* action : OperatorCommands(m_frame)) {
        const int id = action->data().toInt();
        // The recent file entries are left out because they would open whatever files the list
        // holds at that moment.
        if (neverRun.contains(id) || (id >= cmd::RecentFile1 && id <= cmd::RecentFile4))
            continue;
        // The command before may have opened or closed something, so the states are worked out
        // anew for each action, and the disabled ones are passed over.
        m_frame->UpdateCommandStates();
        if (!action->isEnabled())
            continue;
        SCOPED_TRACE(action->text().toStdString());
        const bool wasChecked = action->isChecked();
        // The trigger runs inside the checker because a modal window holds it until that window is
        // cancelled. Texts with a stray marker are added to strays, and the windows met to seen.
        CheckWindowsWhile([action] { action->trigger(); }, strays, seen);
        if (action->isCheckable() && action->isChecked() != wasChecked) // put back as it was
            CheckWindowsWhile([action] { action->trigger(); }, strays, seen);
        ++ran;
        // Emptied after each command, so the records of the whole walk do not pile up and reach a
        // later check.
        MessageBox::TakeShownTexts();
        FileDialog::TakeRequests();
    }
    strays.removeDuplicates();
    EXPECT_TRUE(strays.isEmpty()) << strays.join("\n").toStdString();
    // The count and the titles below prove that the walk really opened windows; without them a
    // walk that ran nothing would find no strays and pass.
    EXPECT_GT(ran, 20);
    for (const char* title : { "About", "Getting Started", "Troubleshooting", "Quillon Sendwell" })
        EXPECT_TRUE(seen.contains(QLatin1String(title))) << title << " was not among " << seen.join(", ").toStdString();
}

TEST_F(MainFrameTest, PromptFileNameStartsInTheWorkFolderAndKeepsTheNewOne)
{
    WriteIniString("StartUp", "WorkDir", "/srv/faxes");
    FileDialog::QueueAnswer(FileDialog::Answer { QStringLiteral("/home/op/out/page.tif"), 2 });
    // Goes in as the suggested name and comes back as the full path the operator chose. The filter
    // index is passed both ways in the same manner.
    std::string name = "page.tif";
    int filterIndex = 1;
    // Returns 1 when a name was chosen and 0 on Cancel. The false asks for a save dialog, which
    // must then warn before it overwrites a file.
    EXPECT_EQ(theApp.PromptFileName(name, "Save Image As", "TIFF files (*.tif)|*.tif;*.tiff|All files (*.*)|*.*||", 0,
                  false, &filterIndex),
        1);
    const FileDialog::Request request = FileDialog::TakeRequests().first();
    EXPECT_EQ(request.initialFolder, "/srv/faxes");
    // The pairs split by bars are turned into Qt's form. "TIFF files (*.tif)|*.tif;*.tiff" keeps
    // its words, the brackets take the real patterns with spaces for semicolons, and ";;" joins it
    // to the next entry. The closing "||" leaves nothing behind.
    EXPECT_EQ(request.filters, "TIFF files (*.tif *.tiff);;All files (*.*)");
    EXPECT_FALSE(request.open);
    EXPECT_TRUE(request.overwritePrompt);
    EXPECT_EQ(name, "/home/op/out/page.tif");
    EXPECT_EQ(filterIndex, 2);
    // The folder part of the chosen path replaces the old work folder, so the next dialog starts
    // where this one ended.
    EXPECT_EQ(ReadIniString("StartUp", "WorkDir", ""), "/home/op/out");

    FileDialog::QueueAnswer(std::nullopt);
    EXPECT_EQ(
        theApp.PromptFileName(name, "Open", "All files (*.*)|*.*||", CBroadcastApp::kFileMustExist, true, &filterIndex),
        0);
    EXPECT_TRUE(FileDialog::TakeRequests().first().mustExist);
    EXPECT_EQ(ReadIniString("StartUp", "WorkDir", ""), "/home/op/out") << "Cancel changes nothing";
}

TEST_F(MainFrameTest, ClosingDuringABroadcastAsksAndNoKeepsItRunning)
{
    // An hour ahead, so the broadcast is current but has not begun to send, and it cannot finish
    // by itself during the test.
    StartBroadcast({ "5550199" }, std::time(nullptr) + 3600);
    ASSERT_NE(g_pCurrentBroadcast.load(), nullptr);
    MessageBox::QueueAnswer(QMessageBox::No);
    m_frame->close();
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { "Broadcasting is still in progress.\nAre you sure you want to exit the application?" });
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_FALSE(theApp.m_bClosing);
    EXPECT_TRUE(theApp.m_schedulerThread.joinable());
    // Asserted because the next line looks through the handle. After No, the stop event must exist
    // and still be unset, or the worker threads would end although the window stays.
    ASSERT_TRUE(theApp.m_hStopEvent);
    EXPECT_FALSE(theApp.m_hStopEvent->isSet());
    EXPECT_NE(g_pCurrentBroadcast.load(), nullptr) << "the broadcast runs on";

    // Yes stops the broadcast before the threads end.
    bool finished = false;
    // Connected before the second close, because the signal comes while close() is still running:
    // the flag is read right after the call, without waiting.
    QObject::connect(m_frame, &CMainFrame::ShutDownFinished, [&] { finished = true; });
    MessageBox::QueueAnswer(QMessageBox::Yes);
    m_frame->close();
    EXPECT_TRUE(finished);
    // Both threads must have been joined and the broadcast be gone by the time close() returns.
    EXPECT_EQ(g_pCurrentBroadcast.load(), nullptr);
    EXPECT_FALSE(theApp.m_schedulerThread.joinable());
    EXPECT_FALSE(theApp.m_watchdogThread.joinable());
}

TEST_F(MainFrameTest, GrabOfTheMainWindowWithTheTroubleshootingWindowIsSavedForALook)
{
    // With the ports open there are lines to show, which the check for a list that is not empty
    // relies on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_nOpenPorts == 4; }, 10000)) << theApp.m_nOpenPorts;
    m_frame->RunCommand(cmd::Troubleshooting);
    CDlgTroubleshooting* log = theApp.m_pTroubleshootingDlg;
    ASSERT_TRUE(log->isVisible());
    EXPECT_TRUE(m_frame->Action(cmd::Troubleshooting)->isChecked());
    QApplication::processEvents();
    QImage shot = m_frame->grab().toImage();
    {
        // The troubleshooting window is a window of its own: painted in where it stands.
        QPainter painter(&shot);
        // The difference of the two frame positions turns the log's place on the screen into a
        // place in the picture. The block ends the painter before the image is saved, as a
        // QPainter should no longer be active on it by then.
        painter.drawImage(log->frameGeometry().topLeft() - m_frame->frameGeometry().topLeft(), log->grab().toImage());
    }
    const QString path = QStringLiteral(SENDWELL_TEST_OUTPUT_DIR) + QStringLiteral("/sendwell-main-window.png");
    ASSERT_TRUE(shot.save(path));
    EXPECT_GT(shot.width(), 400);
    EXPECT_TRUE(m_frame->menuBar()->isVisible());
    EXPECT_TRUE(m_frame->MainToolBar()->isVisible());
    EXPECT_TRUE(m_frame->statusBar()->isVisible());
    EXPECT_GT(m_frame->MainToolBar()->geometry().top(), m_frame->menuBar()->geometry().top());
    EXPECT_GT(m_frame->statusBar()->geometry().top(), m_frame->MdiArea()->geometry().top());
    EXPECT_FALSE(TroubleshootingLines().isEmpty());

    // Close hides it and clears the flag.
    QTest::mouseClick(log->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(log->isVisible());
    EXPECT_FALSE(theApp.m_bTroubleshootingVisible);
}

// The entries of a port dialog's list.
QStringList PortEntries(QWidget* dialog)
{
    QStringList texts;
    auto* list = dialog->findChild<QListWidget*>("portsListWidget");
    // A dialog without the list gives no entries; the pointer is tested before it is used.
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Selects the entry of a slot in a port dialog's list.
void SelectSlot(QWidget* dialog, int slot)
{
    auto* list = dialog->findChild<QListWidget*>("portsListWidget");
    // Goes by the slot number stored with the item, not by the row, because the two part ways once
    // a port has been closed. The other rows are deselected in the same pass, so one slot is left
    // chosen.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(list->item(i)->data(Qt::UserRole).toInt() == slot);
}

// Runs a port dialog from the Fax menu: choose the slot's entry and press OK.
void ChooseSlotAndOk(CMainFrame* frame, int command, int slot)
{
    // Registered first, since RunCommand does not return until the dialog has closed. The callback
    // captures the slot by value.
    WhenModal<QDialog>(frame, [slot](QDialog* dialog) {
        SelectSlot(dialog, slot);
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    frame->RunCommand(command);
}

TEST_F(MainFrameTest, PortWindowsCloseAbortAndDisableTheSimulatedLines)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_nOpenPorts == 4; }, 10000)) << theApp.m_nOpenPorts;
    auto enabled = [this](int id) {
        m_frame->UpdateCommandStates();
        return m_frame->Action(id)->isEnabled();
    };
    for (int id : { cmd::ClosePort, cmd::AbortFax, cmd::DisablePort, cmd::OpenComPort, cmd::PortScheduling })
        EXPECT_TRUE(enabled(id)) << id;
    for (int id : { cmd::OpenBrooktrout, cmd::OpenGammaLink, cmd::OpenDialogic, cmd::OpenNms })
        EXPECT_FALSE(enabled(id)) << "no board on this system: " << id;

    // Enable/Disable: the box follows the selected port, a click switches it.
    QStringList entries;
    WhenModal<CDlgEnablePort>(m_frame, [&](CDlgEnablePort* dialog) {
        entries = PortEntries(dialog);
        auto* list = dialog->findChild<QListWidget*>("portsListWidget");
        auto* box = dialog->findChild<QCheckBox*>("enablePortCheckBox");
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(box->isChecked());
        ClickIndicator(box);
        EXPECT_FALSE(box->isChecked());
        // Read while the dialog is still open: the click switches the port at once, without
        // waiting for an OK.
        EXPECT_EQ(IsFaxPortEnabled(theApp.m_pPorts[0]), 0);
        // Going to another port and back shows that the box displays the state of the selected
        // port and does not keep its own: ticked for the second, still clear for the first.
        list->setCurrentRow(1);
        EXPECT_TRUE(box->isChecked());
        list->setCurrentRow(0);
        EXPECT_FALSE(box->isChecked());
        // Switched on again, so that all four lines can take faxes in the rest of the case.
        ClickIndicator(box);
        EXPECT_TRUE(box->isChecked());
        QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    });
    m_frame->RunCommand(cmd::DisablePort);
    EXPECT_EQ(entries,
        QStringList({ "COM1:simulated.Idle", "COM2:simulated.Idle", "COM3:simulated.Idle", "COM4:simulated.Idle" }));
    EXPECT_GT(IsFaxPortEnabled(theApp.m_pPorts[0]), 0);

    // A fax that takes its time, so the port is sending when it is closed.
    WriteIniInt("Simulator", "DialSeconds", 60);
    // The dial time set above keeps the call going far longer than the steps that follow, so the
    // port stays busy until it is aborted.
    CBroadcast* b = StartBroadcast({ "5550111" }, std::time(nullptr) - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(b->IsBusy()); }, 10000));
    EXPECT_FALSE(enabled(cmd::PortScheduling)) << "not while a broadcast is current";
    // The scheduler may give the fax to any of the four lines, so the slot is looked up from the
    // recipient's port and not assumed.
    const int sending = theApp.FindPortSlot(b->m_pRecipients[0].pPort);
    ASSERT_GE(sending, 0);
    TCCommPure* port = theApp.m_pPorts[sending];
    const QStringList question { "Closing a port will take effect when the faxes that are currently being sent are "
                                 "finished.\nAre you sure you want to continue?" };
    MessageBox::TakeShownTexts();
    // The answer to the question waits in the queue; the dialog itself is then worked by
    // ChooseSlotAndOk.
    MessageBox::QueueAnswer(QMessageBox::No);
    ChooseSlotAndOk(m_frame, cmd::ClosePort, sending);
    EXPECT_EQ(MessageBox::TakeShownTexts(), question);
    EXPECT_EQ(theApp.m_pPorts[sending], port) << "No keeps the port";
    EXPECT_EQ(theApp.m_nOpenPorts, 4);

    // Yes waits for the fax without stopping the event loop; the wait window aborts it.
    MessageBox::QueueAnswer(QMessageBox::Yes);
    g_closePortPauseMs = 20;
    bool waited = false;
    // Registered before the port dialog is run, because the wait window appears inside that call.
    // The broadcast must still be busy when it shows, which proves that the close really waited.
    WhenModal<QProgressDialog>(m_frame, [&](QProgressDialog* wait) {
        waited = true;
        EXPECT_TRUE(b->IsBusy());
        // The search has no name because the progress window has one push button of its own, the
        // one that cancels.
        QTest::mouseClick(wait->findChild<QPushButton*>(), Qt::LeftButton);
    });
    ChooseSlotAndOk(m_frame, cmd::ClosePort, sending);
    EXPECT_EQ(MessageBox::TakeShownTexts(), question);
    EXPECT_TRUE(waited);
    EXPECT_EQ(theApp.m_pPorts[sending], nullptr);
    EXPECT_EQ(theApp.m_nOpenPorts, 3);
    // The slot is already empty, so the port is asked through the pointer kept from before the
    // close.
    EXPECT_EQ(IsPortOpen(port), 0);
    // The code of the slot outlives the port in it, so the name in the log can still be built
    // after the close.
    const QString name = QStringLiteral("COM%1: ").arg(theApp.m_nPortCodes[sending]);
    EXPECT_EQ(TroubleshootingLines().filter(name + "Port aborted.").size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TroubleshootingLines().filter(name + "Port closed.").size() == 1; }, 3000))
        << TroubleshootingLines().filter(name + "Port closed.").size();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bool(g_pCurrentBroadcast.load() == nullptr); }, 10000)); // its one fax was aborted

    // Abort Fax stops the fax on the chosen port; the port stays open.
    TCCommPure* other = theApp.m_pPorts[(sending + 1) % 4];
    // The modulo wraps round, so from slot 3 the choice is slot 0. Just one port has been closed
    // so far, and the neighbour is therefore still open.
    const int otherSlot = theApp.FindPortSlot(other);
    // No pages are set, so this call just dials. With the long dial time still in force it lasts
    // until Abort Fax ends it.
    TSFaxParam param;
    std::snprintf(param.dialNumber, sizeof param.dialNumber, "5550112");
    TCFaxNormal* fax = CreateSendFax('N', &param);
    ASSERT_EQ(CalyxSendFax(other, fax, 0), 0);
    ChooseSlotAndOk(m_frame, cmd::AbortFax, otherSlot);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return bool([&] {
                // The call counts as finished here when the session can be read and gives a user
                // abort as its end, which tells it from a call that ended in some other way.
                TSSessionParameters session;
                return fax->GetSessionParam(&session) == 0 && session.terminationStatus == TS_USER_ABORT;
            }());
        },
        5000));
    ClearFaxObj(fax);
    EXPECT_EQ(theApp.m_pPorts[otherSlot], other);
    // Back to no dial time, so faxes in later cases are not held up.
    WriteIniInt("Simulator", "DialSeconds", 0);

    // With no broadcast nothing is asked.
    ChooseSlotAndOk(m_frame, cmd::ClosePort, otherSlot);
    // With no current broadcast the close must go through without the question that was asked
    // earlier, and the count drops from 3 to 2.
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList());
    EXPECT_EQ(theApp.m_nOpenPorts, 2);

    // The simulated lines come back for the tests that follow in this process.
    for (int slot : { sending, otherSlot }) {
        // The search for a free place starts at the slot just emptied, so the port goes back where
        // it was. Two ports placed this way bring the count from 2 to 4.
        int cursor = slot;
        const std::string com = "COM" + std::to_string(theApp.m_nPortCodes[slot]);
        ASSERT_TRUE(theApp.PlaceAutoPort(ConnectPortExt(com.c_str(), "", ""), theApp.m_nPortCodes[slot], cursor));
    }
    EXPECT_EQ(theApp.m_nOpenPorts, 4);
}

TEST_F(MainFrameTest, ClosingStoresThePlaceAndReleasesTheLock)
{
    // The program starts maximized. The window is made normal first, so the rectangle set next is
    // the one that gets stored, with maximized as 0.
    m_frame->showNormal();
    m_frame->setGeometry(120, 90, 800, 600);
    // Lets the new geometry take effect before the exit command reads it.
    QApplication::processEvents();
    bool finished = false;
    QObject::connect(m_frame, &CMainFrame::ShutDownFinished, [&] { finished = true; });
    m_frame->RunCommand(cmd::Exit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(finished); }, 5000));
    EXPECT_TRUE(theApp.m_bClosing);
    // The value -1 marks the lock as given up; a later instance could then start.
    EXPECT_EQ(theApp.m_hInstanceMutex, -1);
    EXPECT_FALSE(theApp.m_hStopEvent);
    EXPECT_EQ(ReadIniInt("Window size", "posX", -1), 120);
    EXPECT_EQ(ReadIniInt("Window size", "posY", -1), 90);
    EXPECT_EQ(ReadIniInt("Window size", "width", -1), 800);
    EXPECT_EQ(ReadIniInt("Window size", "height", -1), 600);
    EXPECT_EQ(ReadIniInt("Window size", "maximized", -1), 0);
}

// A start-up whose remembered and sample documents are both missing: nothing opens, silently.
class MissingStartupDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The document is chosen once, at start-up, so the case needs a process in which the
        // program has not run yet. Skipping in SetUp also skips the test body.
        if (MainFrame())
            GTEST_SKIP() << "the program already started in this process";
        MessageBox::TakeShownTexts();
        // [Startup] and [StartUp] are one section: the keys go into the seed's own.
        std::string seed = kProgramTestSeed;
        const std::string section = "[Startup]\r\n";
        // The keys go right behind the section's heading: with the heading at offset 100 and 11
        // characters long, line end included, they are inserted at 111. The seed has to contain
        // this heading in exactly this spelling.
        seed.insert(seed.find(section) + section.size(),
            "Last Opened Image File=/no/such/page.tif\r\nImage File=no such sample.jpg\r\n");
        m_frame = StartProgramWithConverter(seed);
        ASSERT_NE(m_frame, nullptr);
    }
    CMainFrame* m_frame = nullptr;
};

TEST_F(MissingStartupDocumentTest, NothingOpensAndNothingIsSaid)
{
    EXPECT_TRUE(m_frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    EXPECT_TRUE(m_frame->isVisible());
    // Without a document the title is the bare program name, with no dash behind it.
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "Quillon Sendwell");
}

// Start-up without a lock file that can be taken: the message of a missing handle, and the
// program ends before its window is made.
TEST(StartupFailureTest, LockThatCannotBeTakenEndsStartUpWithTheMessage)
{
    // The stop event is looked at as well as the window, so a process in which start-up got part
    // of the way is passed over too.
    if (MainFrame() || theApp.m_hStopEvent)
        GTEST_SKIP() << "the program already started in this process";
    fs::create_directories(fs::path(ProgramSeedPath()).parent_path());
    // This case calls InitInstance itself and not StartProgram, so it writes the seed ini on its
    // own.
    std::ofstream(ProgramSeedPath(), std::ios::binary) << kProgramTestSeed;
    ::setenv("SENDWELL_LOCK_DIR", (TestTempRoot() + "/no/such/folder").c_str(), 1);
    // Emptied so that the comparison below sees the one message of the failed start.
    MessageBox::TakeShownTexts();
    EXPECT_FALSE(theApp.InitInstance(1, nullptr));
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Unable to initilaize program!" });
    EXPECT_EQ(MainFrame(), nullptr);
    // The failure comes early enough that no worker thread has been started, so there is nothing
    // to stop or join.
    EXPECT_FALSE(theApp.m_schedulerThread.joinable());
}

} // namespace
