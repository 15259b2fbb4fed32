/*
 * Mirrors the shared event log in a list, sets the logging level and saves or clears the lines.
 * The log calls a listener on change, which queues a complete rebuild of the list on the window's
 * thread. Two flags steer scrolling: one remembers whether the view sticks to the newest line, the
 * other masks scroll signals caused by the rebuild itself. Closing only hides the window, so the
 * listener keeps working until destruction.
 */
#include "ports/ui/CDlgTroubleshooting.h"

#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>

#include "ports/TroubleshootingLog.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgTroubleshooting.h"

CDlgTroubleshooting::CDlgTroubleshooting(std::shared_ptr<TroubleshootingLog> log, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgTroubleshooting>())
    , m_log(std::move(log))
{
    m_ui->setupUi(this);
    setModal(false);
    QRadioButton* levels[] = { m_ui->nothingRadioButton, m_ui->errorsOnlyRadioButton, m_ui->allEventsRadioButton };
    // The stored level indexes the array of three buttons, so a value outside 0 to 2 checks none
    // of them here.
    if (theApp.m_nTroubleshootType >= 0 && theApp.m_nTroubleshootType <= 2)
        levels[theApp.m_nTroubleshootType]->setChecked(true);
    for (int level = 0; level < 3; ++level)
        connect(levels[level], &QRadioButton::clicked, this, [this, level] { SetLevel(level); });
    connect(m_ui->clearAllButton, &QPushButton::clicked, this, [this] { m_log->Clear(); });
    connect(m_ui->saveLogButton, &QPushButton::clicked, this, &CDlgTroubleshooting::SaveLog);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgTroubleshooting::reject);
    // The newest line stays in sight while the operator has not scrolled up to read older
    // ones, also when the list's height changes (a long line brings the sideways bar).
    QScrollBar* down = m_ui->linesListWidget->verticalScrollBar();
    // Scrolling to 40 of 50 stops the following, and returning to 50 resumes it. A growing range
    // alone does not change the value, so following survives until the range handler moves the bar
    // down.
    connect(down, &QScrollBar::valueChanged, this, [this, down](int value) {
        if (!m_refreshing)
            m_following = value == down->maximum();
    });
    connect(down, &QScrollBar::rangeChanged, this, [this, down](int, int maximum) {
        if (m_following && !m_refreshing)
            down->setValue(maximum);
    });
    // Lines arrive from every thread; the list is brought up to date on this window's thread.
    QPointer<CDlgTroubleshooting> self(this);
    m_log->SetListener([self] {
        if (self)
            QMetaObject::invokeMethod(self, &CDlgTroubleshooting::RefreshLines, Qt::QueuedConnection);
    });
    RefreshLines();
}

CDlgTroubleshooting::~CDlgTroubleshooting()
{
    // The log is shared and may outlive this window, so the listener is detached first.
    m_log->SetListener(nullptr);
}

void CDlgTroubleshooting::RefreshLines()
{
    const std::vector<std::string> lines = m_log->Lines();
    QStringList texts;
    texts.reserve(int(lines.size()));
    for (const std::string& line : lines)
        texts << QString::fromStdString(line);
    QListWidget* list = m_ui->linesListWidget;
    QScrollBar* down = list->verticalScrollBar();
    // Both positions are read before the list is cleared, because clearing resets the scroll bars.
    const int readingAt = down->value();
    const int sideways = list->horizontalScrollBar()->value();
    m_refreshing = true;
    list->clear();
    list->addItems(texts);
    const int selection = m_log->Selection();
    // The log's selection may be negative or past the last row; then no row is made current.
    if (selection >= 0 && selection < list->count())
        list->setCurrentRow(selection);
    m_refreshing = false;
    // A hidden window has no reader whose place must be kept, so it returns to the newest line.
    if (m_following || !isVisible())
        FollowNewestLine();
    else
        down->setValue(readingAt);
    list->horizontalScrollBar()->setValue(sideways);
}

void CDlgTroubleshooting::FollowNewestLine()
{
    m_following = true;
    m_ui->linesListWidget->scrollToBottom();
}

void CDlgTroubleshooting::showEvent(QShowEvent* event)
{
    CDlgCentered::showEvent(event);
    FollowNewestLine();
}

void CDlgTroubleshooting::SetLevel(int level)
{
    theApp.m_nTroubleshootType = level;
    WriteIniInt("Troubleshoot", "Type", level);
}

void CDlgTroubleshooting::SaveLog()
{
    FileDialog::Request request;
    request.open = false;
    request.title = QStringLiteral("Save Event Log As");
    request.filters = QStringLiteral("TEXT files (*.txt)");
    request.overwritePrompt = true;
    std::optional<FileDialog::Answer> answer = FileDialog::Run(this, request);
    if (!answer)
        return;
    QString path = answer->path;
    // A name typed as "events" is saved as "events.txt", while "events.log" keeps its own
    // extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    if (m_log->SaveTo(path.toStdString()))
        MessageBox::Show(this, QStringLiteral("List was saved successfully."));
    else
        MessageBox::Show(this, QStringLiteral("Error opening file!"));
}

void CDlgTroubleshooting::reject()
{
    // QDialog routes Escape and the window's close request here too, so the flag is cleared
    // however the window is dismissed.
    theApp.m_bTroubleshootingVisible = false;
    hide();
}
