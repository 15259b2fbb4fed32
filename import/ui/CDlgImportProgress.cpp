/*
 * Shows the worker's line count and passes a cancel back to it, both through the shared
 * ImportProgress. That object is held by reference and must outlive the window, since the
 * destructor still writes to it.
 */
#include "import/ui/CDlgImportProgress.h"

#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgImportProgress.h"

CDlgImportProgress::CDlgImportProgress(ImportProgress& progress, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgImportProgress>())
    , m_progress(progress)
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgImportProgress::reject);
    connect(&m_refresh, &QTimer::timeout, this, &CDlgImportProgress::ShowCount);
    // Every 150 ms, so the worker never has to signal the window.
    m_refresh.start(150);
}

CDlgImportProgress::~CDlgImportProgress()
{
    // The window going away for any reason stops the import.
    m_progress.stop = true;
}

void CDlgImportProgress::reject()
{
    m_progress.stop = true;
    close();
}

void CDlgImportProgress::ShowCount()
{
    m_ui->countLabel->setText(QString::number(m_progress.linesDone.load()));
}
