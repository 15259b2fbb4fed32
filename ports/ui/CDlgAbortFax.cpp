/*
 * Offers the open ports in a list and, on OK, aborts the fax on each selected one. accept turns
 * the selection into slot numbers, looks up the port in each slot, aborts its fax and reports the
 * slot's status, then closes the dialog.
 */
#include "ports/ui/CDlgAbortFax.h"

#include <QApplication>
#include <QPushButton>

#include "outside/faxline/Calyx.h"
#include "ports/ui/PortListWidget.h"
#include "shell/CBroadcastApp.h"
#include "ui_CDlgAbortFax.h"

CDlgAbortFax::CDlgAbortFax(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgAbortFax>())
{
    m_ui->setupUi(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgAbortFax::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgAbortFax::reject);
    FillOpenPortList(m_ui->portsListWidget, false);
}

CDlgAbortFax::~CDlgAbortFax() = default;

void CDlgAbortFax::accept()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int slot : SelectedPortSlots(m_ui->portsListWidget)) {
        // A slot that gives no port is skipped without a status report.
        if (TCCommPure* port = PortInSlot(slot)) {
            CalyxAbortFax(port);
            theApp.ReportPortStatus(slot, "Port aborted.");
        }
    }
    QApplication::restoreOverrideCursor();
    CDlgCentered::accept();
}
