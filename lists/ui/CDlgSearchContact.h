#pragma once

#include <QString>
#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgSearchContact;
}

// "Search for a contact": a pattern ("?" one character, "$" any run) and what it is looked
// for in. Ends with kSearch to search, with OK ("&Close") not to.
class CDlgSearchContact : public CDlgCentered {
    Q_OBJECT
public:
    static constexpr int kSearch = 8;

    explicit CDlgSearchContact(QWidget* parent);
    ~CDlgSearchContact() override;

    QString m_strFind;
    int m_nSearchBy = 0; // 0 fax number, 1 contact name, 2 company name

private:
    void OnSearch();

    std::unique_ptr<Ui::CDlgSearchContact> m_ui;
};
