/*
 * Lets the operator switch sending on or off for one open port at a time. Selection changes and
 * clicks both end in ShowSelectedPort, which reads the state back from the port, so the box
 * follows what EnableFaxPort really did. A click takes effect at once; the close button only ends
 * the dialog.
 */
#include "ports/ui/CDlgEnablePort.h"

#include <QPushButton>

#include "outside/faxline/Calyx.h"
#include "ports/PortList.h"
#include "ports/ui/PortListWidget.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgEnablePort.h"

namespace {

TCCommPure* SelectedPort(const QListWidget* list)
{
    const std::vector<int> slots = SelectedPortSlots(list);
    return slots.empty() ? nullptr : PortInSlot(slots.front());
}

} // namespace

CDlgEnablePort::CDlgEnablePort(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgEnablePort>())
{
    m_ui->setupUi(this);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgEnablePort::accept);
    connect(m_ui->portsListWidget, &QListWidget::itemSelectionChanged, this, &CDlgEnablePort::ShowSelectedPort);
    // Bound to clicked, which setChecked does not raise, so ShowSelectedPort can set the box
    // without switching the port.
    connect(m_ui->enablePortCheckBox, &QCheckBox::clicked, this, &CDlgEnablePort::BoxClicked);
    FillOpenPortList(m_ui->portsListWidget, false);
    ShowSelectedPort();
}

CDlgEnablePort::~CDlgEnablePort() = default;

int CDlgEnablePort::exec()
{
    if (!AnyPortInTable()) {
        MessageBox::Show(parentWidget(), QStringLiteral("No port exists for sending."));
        return Rejected;
    }
    return CDlgCentered::exec();
}

void CDlgEnablePort::ShowSelectedPort()
{
    TCCommPure* port = SelectedPort(m_ui->portsListWidget);
    // No port, or an answer of 0 or below, leaves the box clear.
    m_ui->enablePortCheckBox->setChecked(port && IsFaxPortEnabled(port) > 0);
}

void CDlgEnablePort::BoxClicked()
{
    TCCommPure* port = SelectedPort(m_ui->portsListWidget);
    if (!port) {
        ShowSelectedPort(); // nothing selected: the click changes nothing
        return;
    }
    // The click has turned the box already: its new state is what was asked for.
    if (EnableFaxPort(port, m_ui->enablePortCheckBox->isChecked() ? 1 : 0) < 0)
        MessageBox::Show(this, QStringLiteral("Enable Port Error!"), QMessageBox::Warning);
    // After a failed switch this puts the box back to the port's real state.
    ShowSelectedPort();
}
