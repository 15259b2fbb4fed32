#pragma once

#include <ctime>
#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgReschedule;
}
class QLineEdit;
struct DateTimeEdits;

// New start and end times for a waiting broadcast; OK writes them in place once they pass
// the date checks.
class CDlgReschedule : public CDlgCentered {
    Q_OBJECT
public:
    CDlgReschedule(std::time_t& start, std::time_t& end, QWidget* parent);
    ~CDlgReschedule() override;

    void accept() override;

private:
    struct Edits;
    void Show(const Edits& edits, std::time_t t);
    static DateTimeEdits Read(const Edits& edits);

    std::unique_ptr<Ui::CDlgReschedule> m_ui;
    std::time_t& m_tStart;
    std::time_t& m_tEnd; // -1: no end
};
