/*
 * Edits a group of image and format settings and passes the format on to the fax printer. The
 * constructor fills the form from the settings, RestoreDefaults() changes the form alone, and
 * accept() writes the values and then sets the printer mode. Cancelling writes nothing and leaves
 * the printer as it is.
 */
#include "shell/ui/CDlgPreferences.h"

#include <QStyle>

#include "shell/CBroadcastApp.h"
#include "shell/FaxPrinterMode.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgPreferences.h"

namespace {
constexpr const char* kSection = "Methods_Settings";
}

CDlgPreferences::CDlgPreferences(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgPreferences>())
{
    m_ui->setupUi(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    m_ui->notificationPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    m_ui->conversionPicture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(iconSize));
    // The fallback of 1 means that a missing key counts as on.
    m_ui->incorrectResolutionCheckBox->setChecked(ReadIniInt(kSection, "Check_DPI", 1) != 0);
    m_ui->incorrectWidthCheckBox->setChecked(ReadIniInt(kSection, "Check_Size", 1) != 0);
    m_ui->multipleResolutionCheckBox->setChecked(ReadIniInt(kSection, "Convert_Before_Sending", 1) != 0);
    // A stored value outside 1-3 selects no format.
    switch (ReadIniInt(kSection, "Fax_Converting", 1)) {
    case 1:
        m_ui->standardRadio->setChecked(true);
        break;
    case 2:
        m_ui->fineRadio->setChecked(true);
        break;
    case 3:
        m_ui->colourRadio->setChecked(true);
        break;
    default:
        break;
    }
    connect(m_ui->restoreDefaultsButton, &QPushButton::clicked, this, &CDlgPreferences::RestoreDefaults);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgPreferences::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgPreferences::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Preferences.htm"); });
}

CDlgPreferences::~CDlgPreferences() = default;

// Gives the same form as an empty settings section would, so it must change together with the
// fallbacks in the constructor.
void CDlgPreferences::RestoreDefaults()
{
    m_ui->incorrectResolutionCheckBox->setChecked(true);
    m_ui->incorrectWidthCheckBox->setChecked(true);
    m_ui->multipleResolutionCheckBox->setChecked(true);
    m_ui->standardRadio->setChecked(true);
}

void CDlgPreferences::accept()
{
    WriteIniInt(kSection, "Check_DPI", m_ui->incorrectResolutionCheckBox->isChecked() ? 1 : 0);
    WriteIniInt(kSection, "Check_Size", m_ui->incorrectWidthCheckBox->isChecked() ? 1 : 0);
    WriteIniInt(kSection, "Convert_Before_Sending", m_ui->multipleResolutionCheckBox->isChecked() ? 1 : 0);
    // The numbers are those of the constructor's switch: with the fine button set, 2 is stored and
    // the next opening selects fine again.
    const int format = m_ui->standardRadio->isChecked() ? 1 : m_ui->fineRadio->isChecked() ? 2 : 3;
    WriteIniInt(kSection, "Fax_Converting", format);
    // The format is read back, so the printer gets the value the settings hold. On failure the
    // operator sees the error, but the settings stay stored and the dialog still closes.
    if (!SetFaxPrinterMode(ReadIniInt(kSection, "Fax_Converting", 1)))
        MessageBox::Show(this, QStringLiteral("Error setting Quillon Sendwell printer."), QMessageBox::Critical);
    QDialog::accept();
}
