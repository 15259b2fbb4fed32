/*
 * Sets up the warning dialog and stores the choice only when it is closed with OK; it does not
 * read the ini key itself.
 */
#include "shell/ui/CDlgWarning.h"

#include <QStyle>

#include "outside/platform/IniFile.h"
#include "ui_CDlgWarning.h"

CDlgWarning::CDlgWarning(
    std::string section, std::string key, std::string iniPath, const QString& caption, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgWarning>())
    , m_section(std::move(section))
    , m_key(std::move(key))
    , m_iniPath(std::move(iniPath))
{
    m_ui->setupUi(this);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    m_ui->warningIconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgWarning::accept);
}

CDlgWarning::~CDlgWarning() = default;

void CDlgWarning::SetMessageText(const QString& text)
{
    m_ui->messageLabel->setText(text);
}

// Escape and the window's close button go through QDialog::reject instead, so they leave the ini
// key as it was, even with the box ticked.
void CDlgWarning::accept()
{
    ini::WriteString(m_iniPath, m_section, m_key, m_ui->doNotShowCheckBox->isChecked() ? "0" : "1");
    QDialog::accept();
}
