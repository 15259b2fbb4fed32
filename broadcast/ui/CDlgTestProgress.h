#pragma once

#include <QTimer>
#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgTestProgress;
}

// The phone-book test's progress: in testing mode one step per call the fax-event handler
// ends, until every recipient was tried or the operator stops; in waiting mode the minute
// given to a stopped broadcast to end before the test starts.
class CDlgTestProgress : public CDlgCentered {
    Q_OBJECT
public:
    CDlgTestProgress(bool testing, int total, QWidget* parent);
    ~CDlgTestProgress() override;

    void accept() override; // Stop

    int m_nCount = 0;
    int m_bTesting = 1;
    int m_nTotal = 0;

protected:
    bool event(QEvent* e) override;

private:
    void OnTimer();
    void ShowCount();

    std::unique_ptr<Ui::CDlgTestProgress> m_ui;
    QTimer m_timer;
    bool m_bStopping = false; // Stop runs once, though its pump delivers more notices
};
