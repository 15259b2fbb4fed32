#pragma once

#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgPhoneBookDelimiter;
}

// The field delimiter of a fax-list import file that is not a .csv file; the choice is kept
// in [Phone Book] "Delimiter".
class CDlgPhoneBookDelimiter : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgPhoneBookDelimiter(QWidget* parent);
    ~CDlgPhoneBookDelimiter() override;

    void accept() override;

    int m_nDelimiter = 0; // 0 comma, 1 space, 2 TAB; set by OK

private:
    std::unique_ptr<Ui::CDlgPhoneBookDelimiter> m_ui;
};
