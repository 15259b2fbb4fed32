/*
 * Collects source log files and one destination, then hands them to MergeLogFiles as a single
 * request. CLogFileDialog asks for the destination and for append or overwrite; OnBrowse stores
 * its answer in m_destination and m_bAppend, which accept() reads. Each source row carries two
 * strings, the shown text and the real path under Qt::UserRole, and the merge is given both.
 */
#include "broadcast/ui/CDlgMergeLogs.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <optional>

#include "broadcast/LogMerge.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgMergeLogs.h"

namespace {

QString BroadcastsFolder()
{
    return QString::fromStdString(g_szDataFolder) + QStringLiteral("/Broadcasts");
}

} // namespace

std::optional<LogFileChoice> CLogFileDialog(QWidget* parent)
{
    FileDialog::Request request;
    request.open = false;
    request.title = QStringLiteral("Select the Destination Log File");
    request.filters = QStringLiteral("Log Files (*.log)");
    // Only Cancel in the question below goes round again, with the refused name filled in. Yes,
    // No, a file that does not exist yet and a cancelled file dialog all leave the function.
    for (;;) {
        const auto answer = FileDialog::Run(parent, request);
        if (!answer)
            return std::nullopt;
        LogFileChoice choice { answer->path };
        // The suffix is added before the existence test, so the question is asked about the file
        // that is really meant: "may" becomes "may.log" and that name is looked up, while
        // "may.txt" stays as typed.
        if (answer->filterIndex == 1 && QFileInfo(choice.path).suffix().isEmpty())
            choice.path += QStringLiteral(".log");
        if (!QFileInfo::exists(choice.path))
            return choice;
        const auto reply = MessageBox::Show(parent,
            QStringLiteral(
                "[%1] already exists.\nDo you want to append the Log Files?\nIf you press No the file will be "
                "overwritten.")
                .arg(choice.path),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (reply == QMessageBox::Cancel) {
            request.fileName = choice.path;
            continue;
        }
        choice.append = reply == QMessageBox::Yes;
        return choice;
    }
}

CDlgMergeLogs::CDlgMergeLogs(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgMergeLogs>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    m_ui->selectAllButton->hide();
    connect(m_ui->addButton, &QPushButton::clicked, this, &CDlgMergeLogs::OnAdd);
    connect(m_ui->removeButton, &QPushButton::clicked, this, &CDlgMergeLogs::OnRemove);
    // Key presses go to the widget that has the focus, so the dialog sees the list's Delete key
    // only through an event filter.
    m_ui->sourceList->installEventFilter(this);
    connect(m_ui->selectAllButton, &QPushButton::clicked, m_ui->sourceList, &QListWidget::selectAll);
    connect(m_ui->browseButton, &QPushButton::clicked, this, &CDlgMergeLogs::OnBrowse);
    connect(m_ui->mergeButton, &QPushButton::clicked, this, &CDlgMergeLogs::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgMergeLogs::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Merge_Log_Files.htm"); });
}

CDlgMergeLogs::~CDlgMergeLogs() = default;

QString CDlgMergeLogs::Shown(const QString& path) const
{
    return QString::fromStdString(ShownLogPath(path.toStdString(), g_szDataFolder));
}

bool CDlgMergeLogs::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, because only a key event may be read as a
    // QKeyEvent.
    if (watched == m_ui->sourceList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnRemove();
        return true;
    }
    return CDlgCentered::eventFilter(watched, event);
}

void CDlgMergeLogs::OnAdd()
{
    FileDialog::Request request;
    request.filters = QStringLiteral("Log Files (*.log *.LOG);;All Files (*)");
    request.initialFolder = BroadcastsFolder();
    request.fileName = QStringLiteral("*.log");
    request.mustExist = true;
    const auto chosen = FileDialog::RunForFiles(this, request);
    if (!chosen)
        return;
    for (const QString& path : *chosen) {
        auto* item = new QListWidgetItem(Shown(path));
        item->setData(Qt::UserRole, path); // the real path: the shown one is for the eye only
        // Each file goes in at the top, so a, b, c chosen together are listed as c, b, a. accept()
        // passes the rows on from the top down, in that shown order.
        m_ui->sourceList->insertItem(0, item);
    }
}

void CDlgMergeLogs::OnRemove()
{
    // Deleting a QListWidgetItem also takes its row out of the list. selectedItems() returns a
    // separate list of pointers, so the deletions do not disturb the loop, and an empty selection
    // does nothing.
    qDeleteAll(m_ui->sourceList->selectedItems());
}

void CDlgMergeLogs::OnBrowse()
{
    const auto choice = CLogFileDialog(this);
    if (!choice)
        return;
    // Reached only with a full answer: after a cancel the earlier destination and append choice
    // stay together.
    m_destination = choice->path;
    m_bAppend = choice->append ? 1 : 0;
    m_ui->destinationEdit->setText(Shown(m_destination));
}

void CDlgMergeLogs::accept()
{
    // The test is on the stored real path, not on the edit, which holds only the short form.
    if (m_destination.isEmpty()) {
        MessageBox::Show(this, QStringLiteral("You must specify the destination log file."), QMessageBox::Warning);
        m_ui->destinationEdit->setFocus();
        return;
    }
    if (m_ui->sourceList->count() == 0) {
        MessageBox::Show(this, QStringLiteral("You must specify at least one source Log file."), QMessageBox::Warning);
        m_ui->sourceList->setFocus();
        return;
    }
    LogMergeRequest request;
    request.destination = m_destination.toStdString();
    request.shownDestination = m_ui->destinationEdit->text().toStdString();
    request.append = m_bAppend == 1;
    // Both vectors are filled in the same pass, so the same index means the same file in sources
    // and shownSources.
    for (int i = 0; i < m_ui->sourceList->count(); ++i) {
        const QListWidgetItem* item = m_ui->sourceList->item(i);
        request.sources.push_back(item->data(Qt::UserRole).toString().toStdString());
        request.shownSources.push_back(item->text().toStdString());
    }
    const LogMergeResult result = MergeLogFiles(request);
    if (!result.error.empty()) {
        MessageBox::Show(this, QString::fromStdString(result.error), QMessageBox::Critical);
        // Only an error tied to one source, with an index of 0 or more, keeps the dialog open.
        // After other errors the message is shown and the dialog closes.
        if (result.failedSource >= 0) {
            m_ui->sourceList->setFocus();
            return; // the operator mends the list and merges again
        }
    }
    CDlgCentered::accept();
}
