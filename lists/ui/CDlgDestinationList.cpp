/*
 * Offers the lists of one kind in a combo box and keeps the chosen name for the caller. The form's
 * own texts serve fax lists, and the constructor replaces them for remove lists; the two derived
 * classes do nothing but fix the kind.
 */
#include "lists/ui/CDlgDestinationList.h"

#include "lists/ContactFieldRules.h"
#include "lists/ui/WidgetFeedback.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgDestinationList.h"

CDlgDestinationList::CDlgDestinationList(ContactListKind kind, const QString& helpTopic, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgDestinationList>())
    , m_helpTopic(helpTopic.left(127))
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    if (kind == ContactListKind::RemoveList) {
        setWindowTitle(QStringLiteral("Select Destination Remove List"));
        m_ui->introLabel->setText(
            QStringLiteral("Select the destination Remove List from the available Remove Lists."));
        m_ui->destinationGroupBox->setTitle(QStringLiteral("Choose the destination Remove List"));
    }
    // Needed only while the names are read, so it is local and has no progress bar.
    WidgetFeedback feedback(this, nullptr);
    if (auto names = ReadListNames(kind, theApp.m_szDatabaseFolder, true, feedback))
        for (const std::string& name : *names)
            m_ui->listComboBox->addItem(QString::fromStdString(name));
    // If the names can't be read or there are none, the box has no current entry and accept stores
    // an empty name.
    m_ui->listComboBox->setCurrentIndex(m_ui->listComboBox->count() > 0 ? 0 : -1);
    // The temporary UTF-8 copy lives until the call returns, so the pointer is valid for its whole
    // duration.
    connect(m_ui->helpButton, &QToolButton::clicked, this,
        [this] { theApp.ShowHelpTopic(m_helpTopic.toUtf8().constData()); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgDestinationList::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgDestinationList::reject);
}

CDlgDestinationList::~CDlgDestinationList() = default;

void CDlgDestinationList::accept()
{
    m_strListName = m_ui->listComboBox->currentText();
    CDlgCentered::accept();
}

CDlgDestinationFaxList::CDlgDestinationFaxList(const QString& helpTopic, QWidget* parent)
    : CDlgDestinationList(ContactListKind::FaxList, helpTopic, parent)
{
}

CDlgDestinationRemoveList::CDlgDestinationRemoveList(const QString& helpTopic, QWidget* parent)
    : CDlgDestinationList(ContactListKind::RemoveList, helpTopic, parent)
{
}
