/*
 * Fills the About window from the version text, the application's window icon and the addresses
 * held in the form's own labels. A click on a link goes through OpenLink() to the system's
 * handler, the e-mail addresses with a mailto: prefix added.
 */
#include "shell/ui/CDlgAbout.h"

#include <QApplication>
#include <QStyle>
#include <QUrl>

#include "shell/ui/CDlgSystemInfo.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/ShellOpen.h"
#include "ui_CDlgAbout.h"

const char* GetVersionString()
{
    return "6.79";
}

CDlgAbout::CDlgAbout(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgAbout>())
{
    m_ui->setupUi(this);
    m_ui->versionLabel->setText(QStringLiteral("Quillon Sendwell %1").arg(QLatin1String(GetVersionString())));
    m_ui->pictureLabel->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    // The texts are copied before the labels are made into links, and each handler keeps its copy,
    // so a click uses the address as the form had it.
    const QString web = m_ui->webLinkLabel->text();
    const QString sales = m_ui->salesLinkLabel->text();
    const QString support = m_ui->supportLinkLabel->text();
    MakeLinkLabel(m_ui->webLinkLabel, [this, web] { OpenLink(web); });
    MakeLinkLabel(m_ui->salesLinkLabel, [this, sales] { OpenLink(QStringLiteral("mailto:") + sales); });
    MakeLinkLabel(m_ui->supportLinkLabel, [this, support] { OpenLink(QStringLiteral("mailto:") + support); });
    connect(m_ui->systemInfoButton, &QPushButton::clicked, this, [this] {
        CDlgSystemInfo info(this);
        info.exec();
    });
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here, where the Ui class is complete; the header only declares it, and unique_ptr needs
// the full type to delete it.
CDlgAbout::~CDlgAbout() = default;

void CDlgAbout::OpenLink(const QString& address)
{
    // The outcome of the attempt is handed on whether or not it succeeded.
    ShowAboutLinkFailure(this, OpenWithShell(QUrl(address)));
}
