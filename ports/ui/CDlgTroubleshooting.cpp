#include "ports/ui/CDlgTroubleshooting.h"

#include <QFileInfo>
#include <QPointer>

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
    if (theApp.m_nTroubleshootType >= 0 && theApp.m_nTroubleshootType <= 2)
        levels[theApp.m_nTroubleshootType]->setChecked(true);
    for (int level = 0; level < 3; ++level)
        connect(levels[level], &QRadioButton::clicked, this, [this, level] { SetLevel(level); });
    connect(m_ui->clearAllButton, &QPushButton::clicked, this, [this] { m_log->Clear(); });
    connect(m_ui->saveLogButton, &QPushButton::clicked, this, &CDlgTroubleshooting::SaveLog);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgTroubleshooting::reject);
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
    m_log->SetListener(nullptr);
}

void CDlgTroubleshooting::RefreshLines()
{
    const std::vector<std::string> lines = m_log->Lines();
    QStringList texts;
    texts.reserve(int(lines.size()));
    for (const std::string& line : lines)
        texts << QString::fromStdString(line);
    m_ui->linesListWidget->clear();
    m_ui->linesListWidget->addItems(texts);
    const int selection = m_log->Selection();
    if (selection >= 0 && selection < m_ui->linesListWidget->count())
        m_ui->linesListWidget->setCurrentRow(selection);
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
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    if (m_log->SaveTo(path.toStdString()))
        MessageBox::Show(this, QStringLiteral("List was saved successfully."));
    else
        MessageBox::Show(this, QStringLiteral("Error opening file!"));
}

void CDlgTroubleshooting::reject()
{
    theApp.m_bTroubleshootingVisible = false;
    hide();
}
