#pragma once

#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgTroubleshooting;
}
class TroubleshootingLog;

// The troubleshooting window: the lines of the event log, the level of what is logged, and
// clearing and saving the lines. Lives hidden beside the main window for the whole run.
class CDlgTroubleshooting : public CDlgCentered {
    Q_OBJECT
public:
    CDlgTroubleshooting(std::shared_ptr<TroubleshootingLog> log, QWidget* parent = nullptr);
    ~CDlgTroubleshooting() override;

    // Hides the window and clears the application's visible flag (Close and closing).
    void reject() override;

protected:
    // Shows the newest lines.
    void showEvent(QShowEvent* event) override;

private:
    void RefreshLines();
    void FollowNewestLine();
    void SetLevel(int level);
    void SaveLog();

    std::unique_ptr<Ui::CDlgTroubleshooting> m_ui;
    std::shared_ptr<TroubleshootingLog> m_log;
    bool m_following = true; // the newest line is kept in sight
    bool m_refreshing = false;
};
