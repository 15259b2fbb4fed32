/*
 * Exports a chosen list to a text file. The constructor fills the combo box with the names of one
 * kind; OnContinue then asks for a file, settles its extension and passes everything to
 * ExportList. The window closes only when the file was written, so a cancelled file dialog or a
 * failed export leaves it open for another try.
 */
#include "lists/ui/CDlgExportList.h"

#include "lists/ContactFieldRules.h"
#include "lists/ListExport.h"
#include "shell/CBroadcastApp.h"
#include "shell/DocumentPaths.h"
#include "shell/SettingsStore.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgExportList.h"

CDlgExportList::CDlgExportList(ContactListKind kind, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgExportList>())
    , m_kind(kind)
    , m_work(this, nullptr)
{
    m_ui->setupUi(this);
    // The progress bar exists only after setupUi, so the feedback object built without one is
    // replaced here, before its first use.
    m_work = WidgetFeedback(this, m_ui->progressBar);
    setWindowIcon(ProgramIcon());
    if (kind == ContactListKind::RemoveList) {
        setWindowTitle(QStringLiteral("Export a Remove List"));
        m_ui->listLabel->setText(QStringLiteral("The name of the Remove List to export:"));
    }
    if (auto names = ReadListNames(kind, theApp.m_szDatabaseFolder, false, m_work))
        for (const std::string& name : *names)
            m_ui->listComboBox->addItem(QString::fromStdString(name));
    connect(m_ui->continueButton, &QPushButton::clicked, this, &CDlgExportList::OnContinue);
}

CDlgExportList::~CDlgExportList() = default;

void CDlgExportList::OnContinue()
{
    const QString listName = m_ui->listComboBox->currentText();
    FileDialog::Request request;
    request.open = false;
    request.title
        = m_kind == ContactListKind::FaxList ? QStringLiteral("Fax List Export") : QStringLiteral("Remove List Export");
    // Every file is "*" here: "*.*" would leave out names without a full stop.
    request.filters = QString::fromStdString(DialogFiltersFromPairs(
        "Comma-separated values format (*.csv)|*.csv|ASCII files (*.txt)|*.txt|All files (*.*)|*|"));
    const int filter = ReadIniInt("Phone Book", "Filter", 1);
    // The dialog has three filters, numbered from 1; a stored value outside 1 to 3 opens it with
    // the first.
    request.filterIndex = filter >= 1 && filter <= 3 ? filter : 1;
    request.fileName = listName;
    request.overwritePrompt = true;
    std::optional<FileDialog::Answer> answer = FileDialog::Run(parentWidget(), request);
    if (!answer)
        return;
    // Compared with the stored value, not the corrected one: a stored 7 opens filter 1, and
    // keeping 1 still writes 1 over the 7.
    if (answer->filterIndex != filter)
        WriteIniInt("Phone Book", "Filter", answer->filterIndex);
    // The chosen filter takes part in the final name, so the path must pass through here before
    // the export.
    const std::string path = WithExportExtension(answer->path.toStdString(), answer->filterIndex);
    if (ExportList(m_kind, theApp.m_szDatabaseFolder, listName.toStdString(), path, m_work) == ExportResult::Written)
        accept();
}

CDlgExportFaxList::CDlgExportFaxList(QWidget* parent)
    : CDlgExportList(ContactListKind::FaxList, parent)
{
}

CDlgExportRemoveList::CDlgExportRemoveList(QWidget* parent)
    : CDlgExportList(ContactListKind::RemoveList, parent)
{
}
