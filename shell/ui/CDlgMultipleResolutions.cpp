/*
 * Shows a warning whose sentence is picked from the fax format passed in. OK goes through
 * accept(), which stores the choice not to be told again before it closes the dialog.
 */
#include "shell/ui/CDlgMultipleResolutions.h"

#include <QStyle>

#include "shell/SettingsStore.h"
#include "ui_CDlgMultipleResolutions.h"

CDlgMultipleResolutions::CDlgMultipleResolutions(int faxFormat, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgMultipleResolutions>())
{
    m_ui->setupUi(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    m_ui->warningPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    switch (faxFormat) {
    case 1:
        m_ui->formatLabel->setText(QStringLiteral("The fax format has changed to black&white standard resolution."));
        break;
    case 2:
        m_ui->formatLabel->setText(QStringLiteral("The fax format has changed to black&white fine resolution."));
        break;
    case 3:
        m_ui->formatLabel->setText(QStringLiteral("The fax format has changed to color resolution."));
        break;
    // Another number leaves the label with the text from the form.
    default:
        break;
    }
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgMultipleResolutions::accept);
}

CDlgMultipleResolutions::~CDlgMultipleResolutions() = default;

void CDlgMultipleResolutions::accept()
{
    // A clear box writes nothing, so an existing value stays. CDlgPreferences edits the same key,
    // and ticking its multiple-resolution box stores 1 again.
    if (m_ui->doNotShowCheckBox->isChecked())
        WriteIniInt("Methods_Settings", "Convert_Before_Sending", 0);
    QDialog::accept();
}
