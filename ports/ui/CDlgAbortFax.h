#pragma once

#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgAbortFax;
}

// Abort Fax: stops the fax in progress on the chosen open ports; each fax then ends through
// the layer's events and the broadcast's result handling.
class CDlgAbortFax : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgAbortFax(QWidget* parent = nullptr);
    ~CDlgAbortFax() override;

    void accept() override;

private:
    std::unique_ptr<Ui::CDlgAbortFax> m_ui;
};
