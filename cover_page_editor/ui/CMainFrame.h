#pragma once

#include <QMainWindow>
#include <map>

class CTitlorApp;
class QAction;

// Command ids of the editor's menu, accelerators and tool bar.
enum TitlorCommand : int {
    ID_TEMPLATE_EDITOR = 57600,
    ID_COVER_PAGE_FILLER = 32795,
    ID_COVER_PAGE_FILLER_BUTTON = 32793,
    ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_ONLINE_HELP = 32794,
    ID_APP_ABOUT = 57664,
};

// The editor's main window: menu, tool bar and status bar. It closes only while no
// cover-page window is open.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CTitlorApp* app);
    ~CMainFrame() override;

    bool Created() const { return m_created; }
    QAction* Action(int id) const;

    void OnOnlineHelp();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(int id, const QString& text, const QString& tip);

    std::map<int, QAction*> m_actions;
    bool m_created = false;
};
