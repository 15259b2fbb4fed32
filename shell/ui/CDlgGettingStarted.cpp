/*
 * Turns the labels of a form into links: six open a help topic, one the help search and one a
 * local quick-start page. The check box is the inverse of the stored start-up flag, which
 * OnClose() writes back. OpenQuickStartPage() is a free function, so it can be called without this
 * dialog.
 */
#include "shell/ui/CDlgGettingStarted.h"

#include <QApplication>
#include <QUrl>

#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/HelpTopic.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/ShellOpen.h"
#include "ui_CDlgGettingStarted.h"

void OpenQuickStartPage(QWidget* parent)
{
    const QString page
        = QString::fromStdString(g_szProgramFolder) + QStringLiteral("/Quillon_Broadcast_QuickStart.htm");
    OpenLocalPage(parent, page, QMessageBox::Warning);
}

CDlgGettingStarted::CDlgGettingStarted(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgGettingStarted>())
{
    m_ui->setupUi(this);
    QPalette white = m_ui->whitePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_ui->whitePanel->setPalette(white);
    m_ui->pictureLabel->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    const struct {
        QLabel* label;
        const char* topic;
    } topics[] = {
        { m_ui->openingPortsLink, "Opening_ports_channels_for_sendwelling.htm" },
        { m_ui->creatingFaxPiecesLink, "Creating_Fax_Pieces.htm" },
        { m_ui->faxListManagementLink, "Fax_List_Management_Using_the_Phonebook.htm" },
        { m_ui->broadcastingLink, "Sendwelling.htm" },
        { m_ui->advancedFeaturesLink, "Advanced_Features.htm" },
        { m_ui->configurationLink, "Configuration_and_Troubleshooting.htm" },
    };
    // The lambda copies the topic pointer, because the array is gone when the constructor returns;
    // the string literals it points to live as long as the program.
    for (const auto& link : topics)
        MakeLinkLabel(link.label, [topic = link.topic] { theApp.ShowHelpTopic(topic); });
    MakeLinkLabel(m_ui->searchHelpLink, [] { ShowHelpSearch(); });
    MakeLinkLabel(m_ui->quickstartLink, [this] { OpenQuickStartPage(this); });
    // A missing key reads as 1, which leaves the box clear; a stored 0 ticks it. OnClose() maps it
    // back the same way, ticked to 0.
    m_ui->doNotShowCheckBox->setChecked(ReadIniInt("Startup", "Getting Started", 1) == 0);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgGettingStarted::OnClose);
}

CDlgGettingStarted::~CDlgGettingStarted() = default;

void CDlgGettingStarted::OnClose()
{
    WriteIniInt("Startup", "Getting Started", m_ui->doNotShowCheckBox->isChecked() ? 0 : 1);
    accept();
}
