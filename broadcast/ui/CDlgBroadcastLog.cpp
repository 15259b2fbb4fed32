/*
 * Shows a log file as a table and lets the operator remove rows and save what is left. The
 * constructor reads the whole file once into a LogTableModel; from then on deleting and saving
 * work on that model, not on the file. ShowBroadcastLog is the way in: it first writes out pending
 * results of the current broadcast, then runs the dialog modally.
 */
#include "broadcast/ui/CDlgBroadcastLog.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>

#include "broadcast/FileIo.h"
#include "broadcast/LogTable.h"
#include "broadcast/SchedulerThreads.h"
#include "broadcast/ui/LogTableModel.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgBroadcastLog.h"

CDlgBroadcastLog::CDlgBroadcastLog(const QString& path, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgBroadcastLog>())
    , m_szLogPath(path)
    , m_bTestLog(IsTestLogPath(path.toStdString()))
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    // The wait cursor covers reading and filling the table, and is restored before a message box
    // can appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string file = path.toStdString();
    const LogTable table = ReadLogTable(file);
    // The model is a child of the dialog, which therefore deletes it; the raw pointer in m_model
    // owns nothing.
    m_model = new LogTableModel(table.rows, table.successLog, this);
    m_ui->logTable->setModel(m_model);
    m_ui->logTable->horizontalHeader()->setSortIndicatorShown(false);
    for (int c = 0; c < kLogTableColumns; ++c)
        m_ui->logTable->setColumnWidth(c, LogTableModel::ColumnWidth(c, table.successLog));
    m_ui->logTable->verticalHeader()->setDefaultSectionSize(m_ui->logTable->fontMetrics().height() + 4);
    QApplication::restoreOverrideCursor();
    // Shown over the parent because this dialog is not visible yet. The constructor carries on
    // with whatever rows were read.
    if (!table.error.empty())
        MessageBox::Show(parent, QString::fromStdString(table.error), QMessageBox::Warning);

    m_ui->sendAgainButton->hide();
    m_ui->deleteButton->setVisible(!m_bTestLog);
    // The row count in the title is taken here once; OnDelete does not set the title again.
    setWindowTitle(QString::fromStdString(
        LogViewerTitle(table.successLog, m_bTestLog, LogStartedSuffix(file), table.rows.size())));
    m_ui->logTable->setFocus();
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CDlgBroadcastLog::OnDelete);
    connect(m_ui->saveAsButton, &QPushButton::clicked, this, &CDlgBroadcastLog::OnSaveAs);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgBroadcastLog::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Broadcast_log.htm"); });
}

CDlgBroadcastLog::~CDlgBroadcastLog() = default;

void CDlgBroadcastLog::OnDelete()
{
    // The row numbers are gathered before anything is removed, since removing rows changes the
    // selection being walked. The view sits directly on the model, so its row numbers are the
    // model's own.
    std::vector<int> rows;
    for (const QModelIndex& i : m_ui->logTable->selectionModel()->selectedRows())
        rows.push_back(i.row());
    m_model->RemoveRows(rows);
}

void CDlgBroadcastLog::OnSaveAs()
{
    FileDialog::Request request;
    request.open = false;
    request.filters = QStringLiteral("Log files (*.log);;All files (*)");
    request.fileName = m_szLogPath;
    request.overwritePrompt = true;
    const auto answer = FileDialog::Run(this, request);
    if (!answer)
        return;
    // The text is built completely in memory from the rows left in the model, in the model's
    // order, and then written in one call. Cancelling the file dialog returns before this.
    std::string bytes;
    for (const LogTableModel::Row& row : m_model->Rows()) {
        LogTableRow plain;
        for (int c = 0; c < kLogTableColumns; ++c)
            plain[size_t(c)] = row[size_t(c)].toStdString();
        bytes += FormatSavedLogRow(plain);
    }
    if (!ReplaceFileContents(answer->path.toStdString(), bytes))
        MessageBox::Show(this, QStringLiteral("Error writing the [%1] file.").arg(answer->path), QMessageBox::Critical);
}

void ShowBroadcastLog(QWidget* parent, const QString& path)
{
    // Comes before the constructor, which reads the file only once; later results would not appear
    // in the open table.
    FlushCurrentBroadcastLog();
    CDlgBroadcastLog dialog(path, parent);
    dialog.exec();
}
