/*
 * Lists the broadcast folders at once and leaves the slow counting to a worker thread. The
 * constructor fills the rows and m_folders in the same order, then starts the worker, which counts
 * one folder after another. Each result goes through the event queue to ShowCounts, so the list
 * and m_nCounted are changed on the dialog's own thread and need no lock. The destructor stops and
 * joins the worker.
 */
#include "broadcast/ui/CDlgBroadcastStatistics.h"

#include <QApplication>

#include "broadcast/BroadcastStatistics.h"
#include "broadcast/ui/CDlgBroadcastLog.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgBroadcastStatistics.h"

namespace {

constexpr int kFolderRole = Qt::UserRole;

} // namespace

CDlgBroadcastStatistics::CDlgBroadcastStatistics(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgBroadcastStatistics>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    QTreeWidget* list = m_ui->statisticsList;
    const int widths[] = { 120, 120, 60, 60, 155 };
    for (int c = 0; c < 5; ++c)
        list->setColumnWidth(c, widths[c]);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<BroadcastFolderRow> rows = ListBroadcastFolders(g_szDataFolder);
    for (const BroadcastFolderRow& row : rows) {
        auto* item = new QTreeWidgetItem(list,
            { QString::fromStdString(row.started), QString(), QString(), QString(),
                QString::fromStdString(row.lists) });
        // The index is taken before the push_back, so the first row gets 0 and its folder lands in
        // m_folders[0].
        item->setData(0, kFolderRole, int(m_folders.size()));
        m_folders.push_back(row.folder);
    }
    QApplication::restoreOverrideCursor();
    // The worker owns the rows by move and tests m_bStop before each folder. It never touches a
    // widget: the queued call carries copies of the index and counts, and runs once the event loop
    // does.
    m_worker = std::thread([this, rows = std::move(rows)] {
        for (size_t i = 0; i < rows.size() && !m_bStop; ++i) {
            const BroadcastFolderCounts counts = CountBroadcastFolder(rows[i]);
            QMetaObject::invokeMethod(
                this, [this, i, counts] { ShowCounts(i, counts); }, Qt::QueuedConnection);
        }
    });
    connect(m_ui->openLogButton, &QPushButton::clicked, this, &CDlgBroadcastStatistics::OnOpenLogFile);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &CDlgBroadcastStatistics::OnOpenLogFile);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgBroadcastStatistics::accept);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Statistics.htm"); });
}

CDlgBroadcastStatistics::~CDlgBroadcastStatistics()
{
    // Set before the join, so the worker ends after the folder it is counting and closing waits
    // for that one at most. A thread still joinable when destroyed would end the program.
    m_bStop = true;
    m_worker.join(); // the counts it posted die with this dialog
}

void CDlgBroadcastStatistics::ShowCounts(size_t row, const BroadcastFolderCounts& counts)
{
    QTreeWidgetItem* item = m_ui->statisticsList->topLevelItem(int(row));
    if (!item)
        return;
    item->setText(1, QString::fromStdString(counts.finished));
    item->setText(2, QString::number(counts.success));
    item->setText(3, QString::number(counts.errors));
    ++m_nCounted;
}

void CDlgBroadcastStatistics::OnOpenLogFile()
{
    const QList<QTreeWidgetItem*> selected = m_ui->statisticsList->selectedItems();
    if (selected.isEmpty()) {
        MessageBox::Show(this, QStringLiteral("You have to select an item from the list first."), QMessageBox::Warning);
        return;
    }
    const std::string& folder = m_folders[size_t(selected.first()->data(0, kFolderRole).toInt())];
    ShowBroadcastLog(this, QString::fromStdString(LogToOpen(folder)));
}
