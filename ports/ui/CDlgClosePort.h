#pragma once

#include <memory>
#include <vector>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgClosePort;
}

// Close Fax Port: lists every port of the table, also those the layer no longer has open;
// OK notes the chosen slots, which ClosePortsInTable then closes.
class CDlgClosePort : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgClosePort(QWidget* parent = nullptr);
    ~CDlgClosePort() override;

    // With no port in the table: "No port exists for close." and no dialog.
    int exec() override;
    void accept() override;
    const std::vector<int>& ChosenSlots() const { return m_slots; }

private:
    std::unique_ptr<Ui::CDlgClosePort> m_ui;
    std::vector<int> m_slots;
};

// How long a close waits after the last busy fax has ended (tests shorten it).
inline int g_closePortPauseMs = 5000;

// Closes the chosen slots. While a broadcast is current this holds its lock; when faxes of
// it are being sent it asks first, then waits for them (the window shown meanwhile can abort
// them) without stopping the event loop. A failed close is summed up once.
void ClosePortsInTable(QWidget* parent, const std::vector<int>& slots);
