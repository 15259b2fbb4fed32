/*
 * Keeps one notice that can be shown repeatedly: closing it just hides the widget, so its text and
 * box stay for the next ShowFor(). The ini key is written here but not read, so ShowFor() shows
 * the notice whatever the key holds.
 */
#include "shell/ui/CDlgNoShowMessage.h"

#include <QStyle>

#include "outside/platform/IniFile.h"
#include "ui_CDlgNoShowMessage.h"

CDlgNoShowMessage::CDlgNoShowMessage(std::string section, std::string key, std::string iniPath, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgNoShowMessage>())
    , m_section(std::move(section))
    , m_key(std::move(key))
    , m_iniPath(std::move(iniPath))
{
    m_ui->setupUi(this);
    setModal(false);
    m_ui->iconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &QDialog::hide);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_ui->doNotShowCheckBox, &QCheckBox::clicked, this,
        [this](bool ticked) { ini::WriteString(m_iniPath, m_section, m_key, ticked ? "0" : "1"); });
}

CDlgNoShowMessage::~CDlgNoShowMessage() = default;

void CDlgNoShowMessage::SetMessageText(const QString& text)
{
    m_ui->messageLabel->setText(text);
}

QString CDlgNoShowMessage::MessageText() const
{
    return m_ui->messageLabel->text();
}

void CDlgNoShowMessage::ShowFor(int milliseconds)
{
    // Starting a running timer restarts it: ShowFor(5000) called again after 3 seconds hides the
    // notice 8 seconds after the first call.
    m_closeTimer.start(milliseconds);
    show();
    raise();
    update();
}
