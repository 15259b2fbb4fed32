/*
 * Lets the user pick ports and closes them, asking first when faxes are being sent. The dialog
 * only collects slot numbers; ClosePortsInTable does the work: it locks the current broadcast if
 * there is one, asks and waits while that is busy, closes each slot, rebuilds the broadcast's port
 * list and unlocks. The wait for busy faxes runs an event loop, so events are still handled while
 * the mutex is held.
 */
#include "ports/ui/CDlgClosePort.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/SchedulerThreads.h"
#include "outside/faxline/Calyx.h"
#include "ports/PortList.h"
#include "ports/ui/PortListWidget.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgClosePort.h"

namespace {

// Lets the event loop run for the time: results of the faxes arrive meanwhile.
void PumpFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until no recipient of the broadcast is being sent, every 100 ms; the window says so
// and its button aborts the faxes on the ports being closed.
void WaitForBusyFaxes(QWidget* parent, CBroadcast& broadcast, const std::vector<int>& slots)
{
    // Minimum and maximum of 0 give a busy bar without a percentage.
    QProgressDialog wait(QStringLiteral("The port closes when the faxes that are being sent are finished."),
        QStringLiteral("&Abort Faxes"), 0, 0, parent);
    wait.setObjectName(QStringLiteral("closeWaitDialog"));
    wait.setWindowTitle(QStringLiteral("Close Fax Port"));
    wait.setWindowModality(Qt::ApplicationModal);
    wait.setMinimumDuration(0);
    wait.setAutoReset(false);
    wait.setAutoClose(false);
    wait.show();
    bool aborted = false;
    while (broadcast.IsBusy()) {
        // wasCanceled stays true after the click, so the flag limits the abort to one round; the
        // loop then goes on until the broadcast is no longer busy.
        if (wait.wasCanceled() && !aborted) {
            aborted = true;
            for (int slot : slots) {
                if (TCCommPure* port = PortInSlot(slot)) {
                    CalyxAbortFax(port);
                    theApp.ReportPortStatus(slot, "Port aborted.");
                }
            }
        }
        PumpFor(100);
    }
}

} // namespace

CDlgClosePort::CDlgClosePort(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgClosePort>())
{
    m_ui->setupUi(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgClosePort::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgClosePort::reject);
    // A port the layer reports as no longer open is still listed for closing.
    FillOpenPortList(m_ui->portsListWidget, true);
}

CDlgClosePort::~CDlgClosePort() = default;

int CDlgClosePort::exec()
{
    // With an empty table the caller gets Rejected and the dialog is not shown.
    if (!AnyPortInTable()) {
        MessageBox::Show(parentWidget(), QStringLiteral("No port exists for close."));
        return Rejected;
    }
    return CDlgCentered::exec();
}

void CDlgClosePort::accept()
{
    m_slots = SelectedPortSlots(m_ui->portsListWidget);
    CDlgCentered::accept();
}

void ClosePortsInTable(QWidget* parent, const std::vector<int>& slots)
{
    const CurrentBroadcastRef ref = CurrentBroadcast();
    CBroadcast* broadcast = nullptr;
    if (ref.broadcast) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        WaitWithMessagePump(*ref.mutex, -1);
        QApplication::restoreOverrideCursor();
        // The broadcast may have been replaced during the wait, so its serial is checked once the
        // lock is held. After this, a non-null broadcast means that this function holds the mutex,
        // and each later exit must unlock it.
        if (IsCurrentBroadcast(ref.serial))
            broadcast = ref.broadcast;
        else
            ref.mutex->unlock();
    }
    // Holding the lock, the dispatcher starts no new fax meanwhile.
    if (broadcast && broadcast->IsBusy()) {
        const auto answer = MessageBox::Show(parent,
            QStringLiteral("Closing a port will take effect when the faxes that are currently being sent are "
                           "finished.\nAre you sure you want to continue?"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            ref.mutex->unlock();
            return;
        }
        WaitForBusyFaxes(parent, *broadcast, slots);
        PumpFor(g_closePortPauseMs);
    }
    bool failed = false;
    // The |= still calls ClosePortSlot after a failure: if the first of two slots fails, the
    // second is tried as well and a single warning follows.
    for (int slot : slots)
        failed |= !theApp.ClosePortSlot(slot);
    if (failed)
        MessageBox::Show(parent,
            QStringLiteral("At least one port failed to close!\nSee Troubleshooting for more information."),
            QMessageBox::Warning);
    if (broadcast) {
        // Done before the unlock, so whoever takes the mutex next finds the port list already
        // rebuilt.
        broadcast->RefreshPorts();
        ref.mutex->unlock();
    }
}
