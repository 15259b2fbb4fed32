/*
 * Shows a log file's date and time as ready-made text from the caller, preselects the fax lists
 * choice, and leaves the operator's answer in m_nTarget when OK is pressed.
 */
#include "broadcast/ui/CDlgImportLogFile.h"

#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgImportLogFile.h"

CDlgImportLogFile::CDlgImportLogFile(const QString& date, const QString& time, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgImportLogFile>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    m_ui->dateLabel->setText(date);
    m_ui->timeLabel->setText(time);
    m_ui->faxListsRadioButton->setChecked(true);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgImportLogFile::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgImportLogFile::reject);
}

CDlgImportLogFile::~CDlgImportLogFile() = default;

void CDlgImportLogFile::accept()
{
    // Cancel goes through reject() and skips this line, so m_nTarget then keeps its default of 1.
    m_nTarget = m_ui->removeListsRadioButton->isChecked() ? 0 : 1;
    CDlgCentered::accept();
}
