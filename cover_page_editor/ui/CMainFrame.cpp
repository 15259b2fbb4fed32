/*
 * Builds the editor's main window around a set of QActions, which the menus and the tool bar
 * share. AddCommand creates each action and files it under its command id, where Action() finds it
 * again. The cover page and About commands go to CTitlorApp, while help and exit are handled by
 * the frame. Exit and the window's own close button both end in closeEvent, where the library can
 * refuse.
 */
#include "cover_page_editor/ui/CMainFrame.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "cover_page_editor/ui/CTitlorApp.h"
#include "outside/coverpage/ui/ZelCpWindow.h"
#include "outside/platform/IniFile.h"
#include "shell/ProgramFolders.h"

CMainFrame::CMainFrame(CTitlorApp* app)
{
    // FillerHook.cpp finds the owner of its dialogs and messages by this very name; changed here
    // alone, that search would return null.
    setObjectName(QStringLiteral("titlorMainFrame"));
    setWindowTitle(QStringLiteral("Cover Page Editor"));
    setWindowIcon(QIcon(QStringLiteral(":/cover_page_editor/titlor.png")));

    QAction* editor
        = AddCommand(ID_TEMPLATE_EDITOR, QStringLiteral("&Template Editor..."), QStringLiteral("Template Editor"));
    editor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QAction* filler = AddCommand(
        ID_COVER_PAGE_FILLER, QStringLiteral("Cover Page &Filler..."), QStringLiteral("Cover Page Filler"));
    filler->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // A second action for the same command, with its own id: this one carries the tool bar icon,
    // the menu's one the shortcut. Both call OnCoverPageFiller.
    QAction* fillerButton = AddCommand(
        ID_COVER_PAGE_FILLER_BUTTON, QStringLiteral("Cover Page Filler"), QStringLiteral("Cover Page Filler"));
    QAction* exit = AddCommand(ID_APP_EXIT, QStringLiteral("E&xit"), QStringLiteral("Quit the application"));
    QAction* toolbarToggle
        = AddCommand(ID_VIEW_TOOLBAR, QStringLiteral("&Toolbar"), QStringLiteral("Show or hide the toolbar"));
    QAction* statusToggle
        = AddCommand(ID_VIEW_STATUS_BAR, QStringLiteral("&Status Bar"), QStringLiteral("Show or hide the status bar"));
    QAction* help = AddCommand(ID_ONLINE_HELP, QStringLiteral("&Online Help"), QStringLiteral("Open the online help"));
    QAction* about
        = AddCommand(ID_APP_ABOUT, QStringLiteral("&About Cover Page..."), QStringLiteral("About Cover Page Editor"));
    editor->setIcon(QIcon(QStringLiteral(":/cover_page_editor/editor.png")));
    fillerButton->setIcon(QIcon(QStringLiteral(":/cover_page_editor/filler.png")));
    about->setIcon(QIcon(QStringLiteral(":/cover_page_editor/about.png")));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(editor);
    file->addAction(filler);
    file->addSeparator();
    file->addAction(exit);
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(toolbarToggle);
    view->addAction(statusToggle);
    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->addAction(help);
    helpMenu->addAction(about);

    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->addAction(editor);
    bar->addAction(fillerButton);
    bar->addSeparator();
    bar->addAction(about);
    statusBar()->showMessage(QStringLiteral("Ready"));

    // The marks are set before the signals are connected, so this first toggle does not reach the
    // bars, which start out visible anyway.
    toolbarToggle->setCheckable(true);
    toolbarToggle->setChecked(true);
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    connect(toolbarToggle, &QAction::toggled, bar, &QToolBar::setVisible);
    connect(statusToggle, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
    connect(editor, &QAction::triggered, app, &CTitlorApp::OnTemplateEditor);
    connect(filler, &QAction::triggered, app, &CTitlorApp::OnCoverPageFiller);
    connect(fillerButton, &QAction::triggered, app, &CTitlorApp::OnCoverPageFiller);
    connect(about, &QAction::triggered, app, &CTitlorApp::OnAppAbout);
    connect(help, &QAction::triggered, this, &CMainFrame::OnOnlineHelp);
    // Goes through close() rather than quitting directly, so that closeEvent can still refuse.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    resize(800, 600);
    // Set last: InitInstance drops the frame if this is still false after construction.
    m_created = true;
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::AddCommand(int id, const QString& text, const QString& tip)
{
    // The frame is the parent and deletes the action; m_actions holds plain pointers that own
    // nothing.
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    action->setData(id);
    action->setToolTip(tip);
    action->setStatusTip(tip);
    // Ids must differ: a repeated one would replace the earlier entry, and Action() would no
    // longer find that action.
    m_actions[id] = action;
    return action;
}

QAction* CMainFrame::Action(int id) const
{
    // An unknown id gives null. Operator[] would add an empty entry and cannot be used in a const
    // method.
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A nonzero answer from the library keeps the window open.
    if (ZelCpQueryClose())
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}

void CMainFrame::OnOnlineHelp()
{
    // The address is a setting: [Help] "Online Help" of Titlor.ini in the user's data folder.
    const std::string settings = UserApplicationDataFolder() + "/Sendwell/Titlor.ini";
    // Turned into a file URL because the result is parsed as a URL below, just like an address
    // from the settings; a bare path would have no scheme.
    const QString fallback
        = QUrl::fromLocalFile(QString::fromStdString(ProgramDataFolder() + "/help/Cover_Page_Editor.htm")).toString();
    const std::string address = ini::ReadString(settings, "Help", "Online Help", fallback.toStdString());
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}
