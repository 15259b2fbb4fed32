#pragma once

#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgOpeningPorts;
}

// The progress of the automatic port opening, driven by its steps; destroys itself when it
// closes (the main window's pointer to it is a guarded one).
class CDlgOpeningPorts : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgOpeningPorts(QWidget* parent = nullptr);
    ~CDlgOpeningPorts() override;

    void SetRange(int count);
    void SetCurrentPort(int number);
    void SetPosition(int position);
    void ShowOpenError();

    void reject() override;

private:
    void ShowTroubleshooting();

    std::unique_ptr<Ui::CDlgOpeningPorts> m_ui;
};
