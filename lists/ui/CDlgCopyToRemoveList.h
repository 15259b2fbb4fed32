#pragma once

#include <QString>
#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgCopyToRemoveList;
}

// The warning before contacts go into the fax list's assigned remove list; it only asks.
class CDlgCopyToRemoveList : public CDlgCentered {
    Q_OBJECT
public:
    CDlgCopyToRemoveList(const QString& removeList, QWidget* parent);
    ~CDlgCopyToRemoveList() override;

    const QString m_strRemoveList;

private:
    std::unique_ptr<Ui::CDlgCopyToRemoveList> m_ui;
};
