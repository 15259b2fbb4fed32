#pragma once

#include <array>
#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgPortScheduling;
}
class TimeFieldSpinBox;

// Port Scheduling: the daily window of the automatic ports, for weekdays and the weekend,
// each the whole day or From..To; OK checks every field, writes [Port Scheduling] and loads it.
class CDlgPortScheduling : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgPortScheduling(QWidget* parent = nullptr);
    ~CDlgPortScheduling() override;

    void accept() override;

private:
    void UpdateFields();

    std::unique_ptr<Ui::CDlgPortScheduling> m_ui;
    std::array<TimeFieldSpinBox*, 8> m_fields {}; // in the order the rules check them
};

// Fax > Port scheduling: the warning question, then the dialog on Yes.
void RunPortScheduling(QWidget* parent);
