#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "imaging/ui/ImageHost.h"
#include "outside/faxline/Calyx.h"
#include "shell/CommandRules.h"
#include "shell/WindowPlacement.h"
#include "shell/ui/CAnnoToolBars.h"
#include "shell/ui/CDlgNoShowMessage.h"
#include "shell/ui/CDlgOpeningPorts.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

// How a command of the main window is run and shown. A command without a handler is disabled.
struct CommandHandler {
    std::function<void()> run;
    std::function<bool()> enabled; // empty: the frame's own rule, else always
    std::function<bool()> checked; // empty: not checkable
    std::function<QString()> text; // empty: the fixed menu text
};

// Status bar panes the image windows fill.
constexpr int kPanePageNumber = 59142;
constexpr int kPanePageCount = 59143;

// The program's main window: the document area, menus, tool bar, status bar and keys; it
// receives the fax layer's events, the port-opening progress and the e-mail timer, and runs
// the orderly shut-down of the program.
class CMainFrame : public QMainWindow, public CalyxNotifyTarget, public ImageHost {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    QMdiArea* MdiArea() override { return m_mdiArea; }
    // What the image documents ask of the main window.
    void SetStatusPaneText(int pane, const QString& text) override { SetPaneText(pane, text); }
    void AddToRecentFileList(const std::string& path) override;
    bool IsDroppingFile() const override;
    QPrinter* Printer() override;
    void ShowSettingWarning(const char* section, const char* key, const QString& caption, const QString& text) override;
    QToolBar* MainToolBar() const { return m_wndToolBar; }
    QAction* Action(int id) const { return m_actions.value(id); }
    void SetCommandHandler(int id, CommandHandler handler);
    // The command's action with its tool bar picture.
    QAction* ToolAction(int id);
    // Shows the annotation tool bar that belongs to the annotation object kind.
    void ShowAnnotationToolBar(int kind) override;
    const CAnnoToolBars& AnnotationToolBars() const { return m_AnnoToolBars; }
    // Runs the command as its menu entry would (nothing when it is disabled).
    void RunCommand(int id);
    // The enable, check and text rules, as the menus show them.
    void UpdateCommandStates();

    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;

    // Some occupied port slot with an open port (openOnly), an idle one (idleOnly) or one
    // both open and idle (always tested).
    static bool AnyPortReady(bool idleOnly, bool openOnly);

    // Fax layer events arrive here on the layer's threads and are handled on this window's.
    void OnCalyxEvent(CalyxEvent event) override;
    int OnCalyxMessage(int code, void* object);

    // The e-mail poll of timer 113; the poll itself is set by the e-mail code.
    void SetEmailPoll(std::function<void()> poll) { m_emailPoll = std::move(poll); }
    void StartEmailTimer(int minutes);
    // Starts the poll again at [Broadcast] "Check Interval"; false when no poll is set up.
    bool RestartEmailTimer();
    void StopEmailTimer();
    bool IsEmailTimerRunning() const { return m_emailTimer.isActive(); }
    void OnEmailTimer();

    // The automatic port opening's progress (steps 0-5, WM_APP+100).
    int OnPortOpeningProgress(int step, int value);
    CDlgOpeningPorts* OpeningPortsDialog() const { return m_pOpeningPortsDlg; }

    // Paste, drop and open (the document paths of the main window).
    void OnEditPaste();
    void OnDropFiles(const QStringList& paths);
    void RefreshRecentFiles();

    const WindowRect& StoredPlacement() const { return m_rcWindow; }
    bool IsNoDialtone() const { return m_bNoDialtone; }
    CDlgNoShowMessage* NoDialtoneNotice() const { return m_pNoDialtoneDlg; }
    // How long the no-dial-tone notice stays (tests shorten it).
    static inline int s_noDialtoneNoticeMs = 10000;

Q_SIGNALS:
    // The closing order has run to its end (tests and the shut-down of the program).
    void ShutDownFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void RegisterFrameCommands();
    void CreateTroubleshootingWindow();
    void ShowDocumentTitle(const QString& name);
    QMenu* AddMenu(const QString& title, std::initializer_list<int> ids);
    FrameState CurrentFrameState() const;
    void NoteGeometry();
    bool CloseAllDocuments();
    void WaitForWorkerThreads();
    void OnDestroy();
    void ClosePortForNoDialtone(TCCommPure* port);
    void OpenRecentFile(int index);

    QMdiArea* m_mdiArea = nullptr;
    QMetaObject::Connection m_childTitleConnection;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* m_pageNumberPane = nullptr;
    QLabel* m_pageCountPane = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentSeparator = nullptr;
    QHash<int, QAction*> m_actions;
    QHash<int, CommandHandler> m_handlers;
    QPointer<CDlgOpeningPorts> m_pOpeningPortsDlg;
    CAnnoToolBars m_AnnoToolBars;
    CDlgNoShowMessage* m_pNoDialtoneDlg = nullptr;
    QTimer m_updateTimer;
    QTimer m_emailTimer;
    std::function<void()> m_emailPoll;
    WindowRect m_rcWindow;
    bool m_bNoDialtone = false;
    bool m_bShutDown = false;
};

// The main window of the running program, or null before it exists.
CMainFrame* MainFrame();

// Set while a dropped file is being opened (the image document reports unknown formats then).
extern bool g_bDroppingFile;
// Set while an e-mail request is being handled; the poll timer skips its ticks meanwhile.
extern bool g_bEmailBusy;
