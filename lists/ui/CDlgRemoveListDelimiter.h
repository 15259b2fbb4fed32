#pragma once

#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgRemoveListDelimiter;
}

// The field delimiter of a remove-list import file; the choice is kept in [Phone Book]
// "Delimiter", which the fax-list import's delimiter dialog (the same dialog under another
// heading) shares.
class CDlgRemoveListDelimiter : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgRemoveListDelimiter(QWidget* parent);
    // The same choice under another group heading.
    CDlgRemoveListDelimiter(QWidget* parent, const QString& heading);
    ~CDlgRemoveListDelimiter() override;

    void accept() override;

    int m_nDelimiter = 0; // 0 comma, 1 blank, 2 tab; set by OK

private:
    std::unique_ptr<Ui::CDlgRemoveListDelimiter> m_ui;
};
