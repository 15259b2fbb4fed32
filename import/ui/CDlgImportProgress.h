#pragma once

#include <QTimer>
#include <memory>

#include "import/ImportUi.h"
#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgImportProgress;
}

// "Import Statistics" while an import runs: the lines done so far, read from the worker's
// counter a few times a second; Cancel or closing the window asks the worker to stop.
class CDlgImportProgress : public CDlgCentered {
    Q_OBJECT
public:
    CDlgImportProgress(ImportProgress& progress, QWidget* parent);
    ~CDlgImportProgress() override;

    void reject() override;

private:
    void ShowCount();

    std::unique_ptr<Ui::CDlgImportProgress> m_ui;
    ImportProgress& m_progress;
    QTimer m_refresh;
};
