/*
 * Shows a snapshot of the broadcast queue and passes deletions and new times on to the queue
 * functions. Each row carries its broadcast's serial number, times and current flag as item data,
 * and the serial is what names the broadcast in an edit. The queue can change while the dialog is
 * open, so the result of the edit decides what the operator is told, not the row. The list is
 * rebuilt after an edit to show the queue as it then is.
 */
#include "broadcast/ui/CDlgCurrentBroadcasts.h"

#include "broadcast/QueueEdits.h"
#include "broadcast/ui/CDlgReschedule.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgCurrentBroadcasts.h"

namespace {

constexpr int kSerialRole = Qt::UserRole;
constexpr int kStartRole = Qt::UserRole + 1;
constexpr int kEndRole = Qt::UserRole + 2;
constexpr int kCurrentRole = Qt::UserRole + 3;

} // namespace

CDlgCurrentBroadcasts::CDlgCurrentBroadcasts(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgCurrentBroadcasts>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    m_ui->broadcastList->setColumnWidth(0, 100);
    m_ui->broadcastList->setColumnWidth(1, 145);
    m_ui->broadcastList->setColumnWidth(2, 110);
    RefreshBroadcastList();
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CDlgCurrentBroadcasts::OnDelete);
    connect(m_ui->rescheduleButton, &QPushButton::clicked, this, &CDlgCurrentBroadcasts::OnReschedule);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgCurrentBroadcasts::accept);
    connect(m_ui->helpButton, &QToolButton::clicked, this,
        [] { theApp.ShowHelpTopic("Viewing_scheduled_broadcasts.htm"); });
}

CDlgCurrentBroadcasts::~CDlgCurrentBroadcasts() = default;

// Clearing deletes the old items, so an item pointer taken before this call must not be used after
// it. The selection goes back to the first row; an empty queue leaves none.
void CDlgCurrentBroadcasts::RefreshBroadcastList()
{
    m_ui->broadcastList->clear();
    for (const QueuedBroadcastRow& row : QueuedBroadcastRows()) {
        auto* item = new QTreeWidgetItem(m_ui->broadcastList,
            { QString::fromStdString(row.start), QString::fromStdString(row.lists),
                row.current ? QStringLiteral("Current Broadcast") : QStringLiteral("Waiting...") });
        item->setData(0, kSerialRole, QVariant::fromValue<qulonglong>(row.serial));
        item->setData(0, kStartRole, QVariant::fromValue<qlonglong>(row.startTime));
        item->setData(0, kEndRole, QVariant::fromValue<qlonglong>(row.endTime));
        item->setData(0, kCurrentRole, row.current);
    }
    if (QTreeWidgetItem* first = m_ui->broadcastList->topLevelItem(0))
        m_ui->broadcastList->setCurrentItem(first);
}

void CDlgCurrentBroadcasts::OnDelete()
{
    QTreeWidgetItem* item = m_ui->broadcastList->currentItem();
    // In Qt an item can be current without being selected, for example after a Ctrl+click that
    // deselects it, so both are checked before a broadcast is deleted.
    if (!item || !item->isSelected())
        return;
    const QueueEdit result = DeleteWaitingBroadcast(item->data(0, kSerialRole).toULongLong());
    // A broadcast shown as waiting may have become active since the list was filled, so the
    // refusal comes from the queue and not from the row's flag.
    if (result == QueueEdit::Active) {
        MessageBox::Show(this, QStringLiteral("The selected broadcast cannot be deleted because it is active!"));
        return;
    }
    RefreshBroadcastList();
}

void CDlgCurrentBroadcasts::OnReschedule()
{
    QTreeWidgetItem* item = m_ui->broadcastList->currentItem();
    if (!item || !item->isSelected())
        return;
    const auto refuse = [this] {
        MessageBox::Show(this, QStringLiteral("The selected broadcast cannot be rescheduled because it is active!"));
    };
    // The queue may have moved on since the list was filled; the edit checks again.
    if (item->data(0, kCurrentRole).toBool())
        return refuse();
    // These start as the row's own times, and cancelling the dialog leaves both the row and the
    // queue as they were.
    std::time_t start = item->data(0, kStartRole).toLongLong();
    std::time_t end = item->data(0, kEndRole).toLongLong();
    CDlgReschedule dialog(start, end, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog may have been open for a long time, so the broadcast can be active by now
    // although the check above passed.
    const QueueEdit result = RescheduleWaitingBroadcast(item->data(0, kSerialRole).toULongLong(), start, end);
    if (result == QueueEdit::Active)
        refuse();
    else if (result == QueueEdit::NotWritten)
        MessageBox::Show(
            this, QStringLiteral("Unable to write the broadcast's config.dat file!"), QMessageBox::Critical);
    // Reached after a refusal or a failed write too, since either may mean that the rows no longer
    // match the queue.
    RefreshBroadcastList();
}
