#pragma once

#include <QString>
#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgImportLogFile;
}

// Shows when a log file was made and asks which kind of list its contacts go to.
class CDlgImportLogFile : public CDlgCentered {
    Q_OBJECT
public:
    CDlgImportLogFile(const QString& date, const QString& time, QWidget* parent);
    ~CDlgImportLogFile() override;

    void accept() override;

    int m_nTarget = 1; // 1 fax lists, 0 remove lists; set by OK

private:
    std::unique_ptr<Ui::CDlgImportLogFile> m_ui;
};
