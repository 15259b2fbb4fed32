/*
 * Builds the main window around two tables keyed by command id: the actions that are shown and the
 * handlers that run them. Menu entries, tool bar buttons and shortcut keys trigger the same
 * action, which leads to RunCommand; that recomputes the states and calls the handler only if the
 * action is still enabled. Recent-file entries go round the handlers, straight to OpenRecentFile.
 * A timer, opening menus and registering handlers recompute the states as well. The remaining code
 * passes dropped and recent files to the document code, notes the window's place, and drives the
 * e-mail poll and the port-opening progress.
 */
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QUrl>
#include <chrono>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/ui/BroadcastCommands.h"
#include "imaging/ui/ImageDocuments.h"
#include "lists/ui/ListCommands.h"
#include "ports/TroubleshootingLog.h"
#include "ports/ui/CDlgTroubleshooting.h"
#include "ports/ui/PortCommands.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/DocumentPaths.h"
#include "shell/InstanceLock.h"
#include "shell/RecentFileList.h"
#include "shell/SettingsStore.h"
#include "shell/ui/ImageCommands.h"
#include "shell/ui/AnnotationCommands.h"
#include "shell/ui/AppCommands.h"
#include "shell/ui/CDlgOpeningPorts.h"
#include "shell/ui/CDlgWarning.h"
#include "shell/ui/CommandTexts.h"
#include "shell/ui/DocumentConverter.h"
#include "shell/ui/DocumentOpening.h"
#include "shell/ui/ImageCommands.h"
#include "import/ui/ImportCommands.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/PrinterSetup.h"
#include "shell/ui/ToolIcons.h"

bool g_bDroppingFile = false;
bool g_bEmailBusy = false;

namespace {
CMainFrame* g_mainFrame = nullptr;

constexpr int kPagePaneWidth = 30;
// This number only goes into the timer's object name, giving "emailTimer113"; Qt hands out the
// real timer id itself.
constexpr int kEmailTimerId = 113;

} // namespace

CMainFrame* MainFrame()
{
    return g_mainFrame;
}

CMainFrame::CMainFrame()
{
    // Set before the rest is built, so code called from the steps below already gets this window
    // from MainFrame(), though it is only partly constructed then.
    g_mainFrame = this;
    setWindowTitle(QStringLiteral("Quillon Sendwell"));
    setObjectName(QStringLiteral("mainFrame"));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("documentArea"));
    setCentralWidget(m_mdiArea);
    setDockNestingEnabled(true);
    // The order matters. The menus and the tool bar look their entries up in m_actions, so the
    // actions come first. RegisterFrameCommands follows the tool bar because each registration
    // evaluates the handlers at once, and the one for ViewToolBar reads m_wndToolBar.
    // RefreshRecentFiles further down needs both the actions and the separator made by
    // CreateMenus.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    RegisterFrameCommands();
    setAcceptDrops(true);

    // Only the active child's title signal stays connected; without the disconnect, a document in
    // the background could still change the main window's title.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
        // The title follows the active document's own ("2 of 3 | Scale 4:5") as it changes.
        disconnect(m_childTitleConnection);
        // Qt passes null when no child window is active any more; the empty name then brings back
        // the bare program title.
        if (child)
            m_childTitleConnection = connect(child, &QWidget::windowTitleChanged, this, &CMainFrame::ShowDocumentTitle);
        ShowDocumentTitle(child ? child->windowTitle() : QString());
        UpdateCommandStates();
    });
    connect(&m_updateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    // Four passes a second let changes that come from outside a command, such as a port going idle
    // or an image reaching the clipboard, show within about 250 ms.
    m_updateTimer.start(250);
    m_emailTimer.setObjectName(QStringLiteral("emailTimer%1").arg(kEmailTimerId));
    connect(&m_emailTimer, &QTimer::timeout, this, &CMainFrame::OnEmailTimer);
    RefreshRecentFiles();
    m_AnnoToolBars.Create(this, 6, 128);
    CreateTroubleshootingWindow();
    m_pNoDialtoneDlg = new CDlgNoShowMessage("Methods_Settings", "Show_MSG_When_No_Dialtone", theApp.m_szIniFile, this);
    UpdateCommandStates();
}

void CMainFrame::ShowDocumentTitle(const QString& name)
{
    setWindowTitle(
        name.isEmpty() ? QStringLiteral("Quillon Sendwell") : QStringLiteral("Quillon Sendwell - %1").arg(name));
}

void CMainFrame::CreateTroubleshootingWindow()
{
    theApp.m_pTroubleshootLog = std::make_shared<TroubleshootingLog>();
    theApp.m_pTroubleshootingDlg = new CDlgTroubleshooting(theApp.m_pTroubleshootLog, this);
    // The Troubleshooting command toggles the flag and then applies it to the window, and its tick
    // shows the flag too, so both have to start out as hidden.
    theApp.m_pTroubleshootingDlg->hide();
    theApp.m_bTroubleshootingVisible = false;
}

CMainFrame::~CMainFrame()
{
    // Both globals are cleared only while they still point here, so a host or window that has
    // taken over in the meantime is left in place.
    if (GetImageHost() == this)
        SetImageHost(nullptr);
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

void CMainFrame::CreateActions()
{
    for (const CommandText& text : CommandTexts()) {
        auto* action = new QAction(QString::fromUtf8(text.text), this);
        action->setObjectName(QStringLiteral("command%1").arg(text.id));
        action->setData(text.id);
        action->setShortcuts(text.keys);
        // The keys work whichever window of the program has the focus, not just the main window.
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setEnabled(false);
        // The id is copied into the lambda, because the loop variable is gone by the time the
        // action fires.
        connect(action, &QAction::triggered, this, [this, id = text.id] { RunCommand(id); });
        addAction(action); // keys work with the menus closed
        m_actions.insert(text.id, action);
    }
    // These entries start without a text and hidden; RefreshRecentFiles fills them. The slot index
    // is the distance from RecentFile1, so the third id opens entry 2.
    for (int id = cmd::RecentFile1; id <= cmd::RecentFile4; ++id) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("command%1").arg(id));
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, id] { OpenRecentFile(id - cmd::RecentFile1); });
        m_actions.insert(id, action);
    }
}

// Menus appear in the bar in the order of these calls. An id of 0 stands for a separator, so no
// command can have the id 0.
QMenu* CMainFrame::AddMenu(const QString& title, std::initializer_list<int> ids)
{
    QMenu* menu = menuBar()->addMenu(title);
    for (int id : ids) {
        if (id == 0)
            menu->addSeparator();
        else
            menu->addAction(m_actions.value(id));
    }
    // Recomputed as the menu opens, so its entries do not show a state left over from the last
    // timer pass.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    return menu;
}

void CMainFrame::CreateMenus()
{
    using namespace cmd;
    m_fileMenu = AddMenu(QStringLiteral("&File"),
        { FileOpen, FileSave, FileSaveAs, AppendToTiff, AcquireImage, SelectScanner, 0, PrintSetup, DateTimeFormat,
            Preferences, DatabaseFolder });
    // Kept in a member so that RefreshRecentFiles can hide it while the list is empty; otherwise
    // two separators would meet above Exit.
    m_recentSeparator = m_fileMenu->addSeparator();
    for (int id = RecentFile1; id <= RecentFile4; ++id)
        m_fileMenu->addAction(m_actions.value(id));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_actions.value(Exit));
    AddMenu(QStringLiteral("&Edit"), { EditPaste });
    // The menu is built in two parts so that the Open submenu lands in the middle; the closing 0
    // puts a separator in front of it.
    QMenu* fax = AddMenu(QStringLiteral("Fa&x"),
        { SendBroadcast, CoverPageOnly, BroadcastTextFile, ResendLast, ResumeLast, StopBroadcast, 0, DefaultCoverPage,
            ScheduledBroadcasts, 0 });
    QMenu* open = fax->addMenu(QStringLiteral("&Open"));
    for (int id : { OpenComPort, OpenBrooktrout, OpenGammaLink, OpenDialogic, OpenNms, OpenBicom, OpenCommetrex })
        open->addAction(m_actions.value(id));
    // The submenu does not come from AddMenu, so it needs its own refresh on opening.
    connect(open, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    for (int id : std::initializer_list<int> { ClosePort, AbortFax, DisablePort, PortScheduling, PortSetup, 0,
             FaxConfig, FaxHeader, 0, FaxManager, Troubleshooting, BrooktroutDebug, 0, TestPhoneBook, LoadTestLog,
             FaxNumberSettings }) {
        if (id == 0)
            fax->addSeparator();
        else
            fax->addAction(m_actions.value(id));
    }
    AddMenu(QStringLiteral("Fax &List Management"),
        { ManageFaxLists, ManageRemoveLists, CombineLists, SubtractLists, 0, ImportFaxList, ExportFaxList,
            ImportRemoveList, ExportRemoveList, 0, AddLogToList });
    AddMenu(QStringLiteral("&Statistics"), { LoadLastLog, LoadLog, MergeLogs, Statistics, PortStatistics });
    AddMenu(QStringLiteral("&View"), { ViewToolBar, ViewStatusBar, AnnotationToolBar });
    AddImageMenu(this);
    AddAnnotationMenu(this);
    AddMenu(QStringLiteral("&Window"), { WindowCascade, WindowTile, WindowArrange });
    AddMenu(QStringLiteral("&Help"),
        { Help, GettingStarted, QuickstartGuide, 0, OnlineForum, OnlineHelp, OnlineTutorial, 0, About });
}

void CMainFrame::CreateToolBar()
{
    m_wndToolBar = new QToolBar(QStringLiteral("General tools"), this);
    m_wndToolBar->setObjectName(QStringLiteral("generalToolBar"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    // As in AddMenu, 0 means a separator. The other ids must have an action from CreateActions,
    // because the lookup result is used directly.
    for (int id : kMainToolBar) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions.value(id);
        // The icon is set on the shared action, so the menu entry shows it too, and ToolAction
        // later finds it already there.
        if (action->icon().isNull())
            action->setIcon(ToolIcon(id));
        // The ampersand marks the menu key and would show up in the tip: "&Open" becomes "Open".
        action->setToolTip(QString(CommandMenuText(id)).remove(QLatin1Char('&')));
        m_wndToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
}

void CMainFrame::CreateStatusBar()
{
    auto makePane = [this](const char* name) {
        auto* pane = new QLabel(this);
        pane->setObjectName(QLatin1String(name));
        pane->setFixedWidth(kPagePaneWidth);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // Permanent widgets stay visible while showMessage displays a text, so a message written
        // by SetPaneText does not cover the page numbers.
        statusBar()->addPermanentWidget(pane);
        return pane;
    };
    statusBar()->setObjectName(QStringLiteral("mainStatusBar"));
    m_pageNumberPane = makePane("pageNumberPane");
    m_pageCountPane = makePane("pageCountPane");
}

// Any id other than the two page panes means the message area, so an unknown id still shows its
// text there. The message has no time limit and stays until it is replaced or cleared. PaneText
// reads back by the same mapping.
void CMainFrame::SetPaneText(int pane, const QString& text)
{
    if (pane == kPanePageNumber)
        m_pageNumberPane->setText(text);
    else if (pane == kPanePageCount)
        m_pageCountPane->setText(text);
    else
        statusBar()->showMessage(text);
}

QString CMainFrame::PaneText(int pane) const
{
    if (pane == kPanePageNumber)
        return m_pageNumberPane->text();
    if (pane == kPanePageCount)
        return m_pageCountPane->text();
    return statusBar()->currentMessage();
}

QPrinter* CMainFrame::Printer()
{
    return ChosenPrinter();
}

// A second handler for the same id replaces the first. The states are recomputed before this
// returns, which calls the enabled, checked and text functions of the handlers registered so far,
// so whatever they use must exist by then.
void CMainFrame::SetCommandHandler(int id, CommandHandler handler)
{
    m_handlers.insert(id, std::move(handler));
    UpdateCommandStates();
}

FrameState CMainFrame::CurrentFrameState() const
{
    FrameState state;
    state.broadcastCurrent = g_pCurrentBroadcast.load() != nullptr;
    state.anyPortOpen = AnyPortReady(false, true);
    state.anyPortOpenAndIdle = AnyPortReady(true, true);
    // A null pointer and an empty text both count as no Brooktrout present.
    state.brooktroutPresent = theApp.m_pBrooktroutInfo && theApp.m_pBrooktroutInfo[0] != 0;
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    state.clipboardHasImage = clipboard && clipboard->hasImage();
    return state;
}

void CMainFrame::UpdateCommandStates()
{
    // Read once for the whole pass, so all actions are judged by the same snapshot and the ports
    // are not queried again for each one.
    const FrameState state = CurrentFrameState();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const int id = it.key();
        QAction* action = it.value();
        // Recent-file entries have no handler, so without this skip each pass would disable them.
        // RefreshRecentFiles alone looks after their state.
        if (id >= cmd::RecentFile1 && id <= cmd::RecentFile4)
            continue;
        auto handler = m_handlers.constFind(id);
        if (handler == m_handlers.cend()) {
            action->setEnabled(false);
            continue;
        }
        const std::optional<bool> rule = FrameCommandEnabled(id, state);
        // The handler's own function wins, even when it returns false; the frame's rule counts
        // only if there is no such function, and a command with neither is enabled.
        action->setEnabled(handler->enabled ? handler->enabled() : rule.value_or(true));
        // Clicking a checkable action flips its tick by itself; setting it from the handler brings
        // it back in line with the real state. setChecked emits toggled, not triggered, so no
        // command is run from here.
        action->setCheckable(bool(handler->checked));
        if (handler->checked)
            action->setChecked(handler->checked());
        if (handler->text)
            action->setText(handler->text());
    }
}

void CMainFrame::RunCommand(int id)
{
    // The shown state may be older than the last change to a port or broadcast, so it is worked
    // out again before it decides whether the command may run.
    UpdateCommandStates();
    QAction* action = m_actions.value(id);
    if (!action || !action->isEnabled())
        return;
    // An id without a handler does nothing here, which includes the recent-file ids: their actions
    // are connected to OpenRecentFile instead.
    if (auto handler = m_handlers.constFind(id); handler != m_handlers.cend() && handler->run)
        handler->run();
    // A handler may leave this window destroyed. The destructor clears g_mainFrame, and comparing
    // the pointer touches no member, so the refresh is skipped in that case.
    if (g_mainFrame == this)
        UpdateCommandStates();
}

bool CMainFrame::AnyPortReady(bool idleOnly, bool openOnly)
{
    for (TCCommPure* port : theApp.m_pPorts) {
        // Unoccupied slots in the port table are null.
        if (!port)
            continue;
        const bool open = IsPortOpen(port) != 0;
        TSPortStatus status {};
        // A status query that fails, with a negative result, counts as not idle.
        const bool idle = GetPortStatus(port, &status) >= 0 && status.state == PORT_IDLE;
        if ((openOnly && open) || (idleOnly && idle) || (open && idle))
            return true;
    }
    return false;
}

void CMainFrame::RegisterFrameCommands()
{
    using namespace cmd;
    SetCommandHandler(FileOpen, { [] { theApp.OnFileOpen(); }, {}, {}, {} });
    SetCommandHandler(Exit,
        { [this] {
             // Exit is ignored while an import runs. Otherwise the close is queued, so it starts
             // from the event loop after RunCommand has returned and not in the middle of it.
             if (!theApp.m_bImportRunning)
                 QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
         },
            {}, {}, {} });
    SetCommandHandler(EditPaste, { [this] { OnEditPaste(); }, {}, {}, {} });
    // The fax manager library does not exist here: the command changes nothing.
    SetCommandHandler(FaxManager,
        { [] {}, {}, {},
            [] {
                return theApp.m_bFaxManagerVisible ? QStringLiteral("&Hide fax manager")
                                                   : QStringLiteral("&Show fax manager");
            } });
    SetCommandHandler(Troubleshooting,
        { [] {
             theApp.m_bTroubleshootingVisible = !theApp.m_bTroubleshootingVisible;
             theApp.m_pTroubleshootingDlg->setVisible(theApp.m_bTroubleshootingVisible);
         },
            {}, [] { return theApp.m_bTroubleshootingVisible; }, {} });
    SetCommandHandler(BrooktroutDebug,
        { [] {
             theApp.m_bBrooktroutDebug = !theApp.m_bBrooktroutDebug;
             EnableDebug(theApp.m_bBrooktroutDebug ? 6 : 0);
         },
            {}, [] { return theApp.m_bBrooktroutDebug; }, {} });
    // An enabled function that returns true keeps the command available whatever
    // FrameCommandEnabled says; the window commands below do the same.
    SetCommandHandler(ViewToolBar,
        { [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); }, [] { return true; },
            [this] { return m_wndToolBar->isVisible(); }, {} });
    SetCommandHandler(AnnotationToolBar,
        { [this] {
             // There may be no current annotation bar; the command then changes nothing and shows
             // no tick.
             if (QToolBar* bar = m_AnnoToolBars.CurrentBar())
                 bar->setVisible(!bar->isVisible());
         },
            {},
            [this] {
                QToolBar* bar = m_AnnoToolBars.CurrentBar();
                return bar && bar->isVisible();
            },
            {} });
    SetCommandHandler(ViewStatusBar,
        { [this] { statusBar()->setVisible(!statusBar()->isVisible()); }, [] { return true; },
            [this] { return statusBar()->isVisible(); }, {} });
    SetCommandHandler(WindowCascade, { [this] { m_mdiArea->cascadeSubWindows(); }, [] { return true; }, {}, {} });
    SetCommandHandler(WindowTile, { [this] { m_mdiArea->tileSubWindows(); }, [] { return true; }, {}, {} });
    SetCommandHandler(WindowArrange, { [this] { m_mdiArea->tileSubWindows(); }, [] { return true; }, {}, {} });
    SetCommandHandler(NextPane, { [this] { m_mdiArea->activateNextSubWindow(); }, [] { return true; }, {}, {} });
    SetCommandHandler(
        PreviousPane, { [this] { m_mdiArea->activatePreviousSubWindow(); }, [] { return true; }, {}, {} });
    // These run last, so a handler they set for an id already used above would take the place of
    // the one set here.
    RegisterAppCommands(this);
    RegisterBroadcastCommands(this);
    RegisterListCommands(this);
    RegisterPortCommands(this);
    RegisterImageCommands(this);
    RegisterAnnotationCommands(this);
    RegisterImportCommands(this);
}

// ---- document paths -------------------------------------------------------------------

void CMainFrame::OnEditPaste()
{
    // The image document counts the number on when it opens the page; a paste that fails
    // uses its number up all the same.
    if (!OpenPastedImageDocument())
        ++theApp.m_nUntitledCount;
}

void CMainFrame::OnDropFiles(const QStringList& paths)
{
    // With several files none is opened, not even the first.
    if (paths.size() >= 2) {
        MessageBox::Show(
            this, QStringLiteral("You can drag and drop only one file at the same time."), QMessageBox::Information);
        return;
    }
    if (paths.isEmpty())
        return;
    // Office documents go to the converter and leave before the flag is set, so IsDroppingFile
    // stays false for them.
    if (IsOfficeDocument(paths.first().toStdString())) {
        ConvertDocument(paths.first());
        return;
    }
    // The flag is up only for the length of this call; the image code asks for it through
    // IsDroppingFile while the file opens.
    g_bDroppingFile = true;
    OpenDocumentFile(paths.first());
    g_bDroppingFile = false;
}

// Only files are listed: a pasted page's "Untitled%d" name would open nothing.
void CMainFrame::AddToRecentFileList(const std::string& path)
{
    if (!QFileInfo(QString::fromStdString(path)).isFile())
        return;
    // The window keeps no copy of the list: adding, showing and opening an entry each load it
    // afresh from the profile file.
    RecentFileList list(ProfileFilePath());
    list.Load();
    list.Add(path);
    RefreshRecentFiles();
}

bool CMainFrame::IsDroppingFile() const
{
    return g_bDroppingFile;
}

// The key is not looked at here, so the caller has to check it first. exec blocks until the dialog
// is closed, and CDlgWarning::accept then writes the key.
void CMainFrame::ShowSettingWarning(const char* section, const char* key, const QString& caption, const QString& text)
{
    CDlgWarning warning(section, key, theApp.m_szIniFile, caption, this);
    warning.SetMessageText(text);
    warning.exec();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Any link is let in at this stage, including web addresses; dropEvent sorts out the local
    // files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Links that are not local files are left out before the count is taken, so one file dropped
    // along with one web address still opens. If nothing remains, OnDropFiles gets an empty list
    // and returns.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    OnDropFiles(paths);
}

void CMainFrame::RefreshRecentFiles()
{
    RecentFileList list(ProfileFilePath());
    list.Load();
    const auto& entries = list.Entries();
    for (int i = 0; i < RecentFileList::kSize; ++i) {
        QAction* action = m_actions.value(cmd::RecentFile1 + i);
        // With two entries in the list, slots 0 and 1 are shown and the rest are hidden and
        // disabled.
        const bool used = size_t(i) < entries.size();
        action->setVisible(used);
        action->setEnabled(used);
        // The digit becomes the menu key: entry 0 with the path "a.tif" reads "&1 a.tif". The path
        // is filled in last, so a percent sign in it is not taken for a placeholder.
        if (used)
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(entries[size_t(i)])));
    }
    m_recentSeparator->setVisible(!entries.empty());
}

void CMainFrame::OpenRecentFile(int index)
{
    RecentFileList list(ProfileFilePath());
    list.Load();
    // The list is read again here and may be shorter than the menu that was clicked. The cast also
    // turns a negative index into a huge one, which this test rejects.
    if (size_t(index) >= list.Entries().size())
        return;
    OpenDocumentFile(QString::fromStdString(list.Entries()[size_t(index)]));
}

// ---- window place ---------------------------------------------------------------------

void CMainFrame::NoteGeometry()
{
    // Qt can move and size the window before it is shown; such changes must not replace the noted
    // place.
    if (!isVisible())
        return;
    // The place is kept as start-up restores it (setGeometry), so it does not creep by the
    // size of the window frame from one run to the next.
    const QRect place = geometry();
    NoteWindowGeometry(&m_rcWindow, isMaximized(), place.x(), place.y(), place.width(), place.height());
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    NoteGeometry();
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    NoteGeometry();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Maximizing or restoring changes the flag that NoteGeometry passes on, so it is noted here as
    // well; other change events, such as a new font, have no bearing on the place.
    if (event->type() == QEvent::WindowStateChange)
        NoteGeometry();
}

// ---- e-mail timer ---------------------------------------------------------------------

void CMainFrame::StartEmailTimer(int minutes)
{
    // Qt converts the minutes to milliseconds, so 5 becomes 300000. Starting a running timer
    // begins its interval anew.
    m_emailTimer.start(std::chrono::minutes(minutes));
}

void CMainFrame::StopEmailTimer()
{
    m_emailTimer.stop();
}

// A skipped tick is not made up for; the next attempt comes a full interval later.
void CMainFrame::OnEmailTimer()
{
    // An import writes the lists an e-mail request would read and update.
    if (g_pCurrentBroadcast.load() || g_bEmailBusy || theApp.m_bImportRunning || !m_emailPoll)
        return;
    // Set before the poll starts and not cleared here: until the flag is reset elsewhere, each
    // further tick is skipped, so the timer does not start a second request on top of the first.
    g_bEmailBusy = true;
    m_emailPoll();
}

bool CMainFrame::RestartEmailTimer()
{
    if (!m_emailPoll)
        return false;
    // The interval is 5 minutes when the key is missing. Values below 1 are raised to 1, because a
    // Qt timer with interval 0 fires on every turn of the event loop.
    StartEmailTimer(std::max(1, ReadIniInt("Broadcast", "Check Interval", 5)));
    return true;
}

// ---- port opening progress -------------------------------------------------------------

int CMainFrame::OnPortOpeningProgress(int step, int value)
{
    // Step 0 opens the dialog; if it is already open, a repeated step 0 leaves it as it is.
    if (step == 0) {
        if (!m_pOpeningPortsDlg) {
            m_pOpeningPortsDlg = new CDlgOpeningPorts(this);
            m_pOpeningPortsDlg->show();
        }
        return 0;
    }
    // Progress that arrives with no dialog open is ignored, as are step numbers above 5.
    if (step > 5 || !m_pOpeningPortsDlg)
        return 0;
    switch (step) {
    case 1:
        // Holds this window's thread for half a second, so the final state can still be seen
        // before the dialog goes.
        QThread::msleep(500);
        // m_pOpeningPortsDlg is a QPointer and turns null with the delete, so later steps are
        // ignored until another step 0 makes a new dialog.
        delete m_pOpeningPortsDlg.data();
        break;
    case 2:
        m_pOpeningPortsDlg->SetRange(value);
        break;
    case 3:
        // The value counts from 0 and the dialog from 1: value 0 is shown as port 1. Step 4 shifts
        // the position in the same way, while the range in step 2 is passed on unchanged.
        m_pOpeningPortsDlg->SetCurrentPort(value + 1);
        break;
    case 4:
        m_pOpeningPortsDlg->SetPosition(value + 1);
        break;
    case 5:
        m_pOpeningPortsDlg->ShowOpenError();
        break;
    default:
        break;
    }
    return 0;
}

// Returns null for an id without an action. The picture and tip go on the same action the menus
// use, so any bar it is added to shares its state and its handler.
QAction* CMainFrame::ToolAction(int id)
{
    QAction* action = m_actions.value(id);
    if (action && action->icon().isNull())
        action->setIcon(ToolIcon(id));
    if (action)
        action->setToolTip(QString(CommandMenuText(id)).remove(QLatin1Char('&')));
    return action;
}

void CMainFrame::ShowAnnotationToolBar(int kind)
{
    m_AnnoToolBars.Show(CAnnoToolBars::BarForObjectKind(kind));
}
