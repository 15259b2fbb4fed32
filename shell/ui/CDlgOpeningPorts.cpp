/*
 * Displays progress that its caller pushes in through the setters, and switches to an error state
 * with ShowOpenError(). Both ways out end in deleteLater(), so the dialog must be created with new
 * and not used once it has closed.
 */
#include "shell/ui/CDlgOpeningPorts.h"

#include "outside/platform/IniFile.h"
#include "ports/ui/CDlgTroubleshooting.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "ui_CDlgOpeningPorts.h"

CDlgOpeningPorts::CDlgOpeningPorts(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgOpeningPorts>())
{
    m_ui->setupUi(this);
    setModal(false);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgOpeningPorts::reject);
    connect(m_ui->showTroubleshootingButton, &QPushButton::clicked, this, &CDlgOpeningPorts::ShowTroubleshooting);
}

CDlgOpeningPorts::~CDlgOpeningPorts() = default;

void CDlgOpeningPorts::SetRange(int count)
{
    // Needed before the positions: QProgressBar ignores a value outside its range. A count of 0
    // turns it into a busy indicator.
    m_ui->openingProgressBar->setRange(0, count);
}

void CDlgOpeningPorts::SetCurrentPort(int number)
{
    m_ui->currentPortLabel->setText(QString::asprintf("Opening port/channel: %3d", number));
}

void CDlgOpeningPorts::SetPosition(int position)
{
    m_ui->openingProgressBar->setValue(position);
}

void CDlgOpeningPorts::ShowOpenError()
{
    setWindowTitle(QStringLiteral("Open Port Error"));
    m_ui->statusLabel->setText(QStringLiteral("At least one port failed to open automatically."));
    m_ui->currentPortLabel->setText(QStringLiteral("Press the button below for details."));
    m_ui->showTroubleshootingButton->setEnabled(true);
}

void CDlgOpeningPorts::reject()
{
    if (m_ui->disableAutoOpeningCheckBox->isChecked()) {
        const int count = ReadIniInt("Fax", "Number Of Auto Ports", 0);
        // The count is read before it is cleared, since it tells which keys to remove: 3 deletes
        // PORTNAME0 to PORTNAME2.
        for (int i = 0; i < count; ++i)
            ini::DeleteKey(theApp.m_szIniFile, "Auto Ports", "PORTNAME" + std::to_string(i));
        WriteIniInt("Fax", "Number Of Auto Ports", 0);
    }
    QDialog::reject();
    deleteLater();
}

void CDlgOpeningPorts::ShowTroubleshooting()
{
    // Calls the base class, so the disable box is not applied on this way out. The deletion waits
    // for the event loop, so the rest of this method still runs on a live object.
    QDialog::reject();
    deleteLater();
    theApp.m_bTroubleshootingVisible = true;
    if (theApp.m_pTroubleshootingDlg)
        theApp.m_pTroubleshootingDlg->show();
}
