/*
 * Shows one line of progress text in a frameless tool window that does not activate. Setting the
 * text also runs the thread's pending events, so other handlers may run before that call returns
 * to its caller.
 */
#include "ports/ui/CDlgSetupComPortsStatus.h"

#include <QCoreApplication>

#include "ui_CDlgSetupComPortsStatus.h"

CDlgSetupComPortsStatus::CDlgSetupComPortsStatus(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_ui(std::make_unique<Ui::CDlgSetupComPortsStatus>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

CDlgSetupComPortsStatus::~CDlgSetupComPortsStatus() = default;

void CDlgSetupComPortsStatus::SetStatusText(const QString& text)
{
    m_ui->statusLabel->setText(text);
    // Painted at once: the window is shown while the work goes on.
    QCoreApplication::processEvents();
}

QString CDlgSetupComPortsStatus::StatusText() const
{
    return m_ui->statusLabel->text();
}
