#pragma once

#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgCurrentBroadcasts;
}

// The broadcasts in the queue, the current one and those waiting; a waiting one is deleted
// or given new times here.
class CDlgCurrentBroadcasts : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgCurrentBroadcasts(QWidget* parent);
    ~CDlgCurrentBroadcasts() override;

    void RefreshBroadcastList();

private:
    void OnDelete();
    void OnReschedule();

    std::unique_ptr<Ui::CDlgCurrentBroadcasts> m_ui;
};
