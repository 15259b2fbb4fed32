#pragma once

#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgEnablePort;
}

// Enable/Disable Fax Port: the box shows whether the selected open port may send; a click
// switches it. The box is set only from what the layer says.
class CDlgEnablePort : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgEnablePort(QWidget* parent = nullptr);
    ~CDlgEnablePort() override;

    // With no port in the table: "No port exists for sending." and no dialog.
    int exec() override;

private:
    void ShowSelectedPort();
    void BoxClicked();

    std::unique_ptr<Ui::CDlgEnablePort> m_ui;
};
