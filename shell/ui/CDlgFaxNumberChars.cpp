/*
 * Edits five yes/no settings of one ini section as check boxes. The constructor loads them, a
 * missing key counting as off, and the reset button clears the boxes without touching the stored
 * values. Storing happens in accept(), which closes the dialog when the writes succeed; cancelling
 * writes nothing.
 */
#include "shell/ui/CDlgFaxNumberChars.h"

#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/SettingsNotSaved.h"
#include "ui_CDlgFaxNumberChars.h"

namespace {
constexpr const char* kSection = "Fax Number Format";
}

CDlgFaxNumberChars::CDlgFaxNumberChars(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CDlgFaxNumberChars>())
{
    m_ui->setupUi(this);
    m_ui->hashmarkCheckBox->setChecked(ReadIniInt(kSection, "Hashmark", 0) != 0);
    m_ui->commaCheckBox->setChecked(ReadIniInt(kSection, "Comma", 0) != 0);
    // The key is spelt "Amhersamp" here and in accept(); the two must stay the same, or the stored
    // choice is no longer found.
    m_ui->ampersandCheckBox->setChecked(ReadIniInt(kSection, "Amhersamp", 0) != 0);
    m_ui->asteriskCheckBox->setChecked(ReadIniInt(kSection, "Asterisk", 0) != 0);
    m_ui->exclamationCheckBox->setChecked(ReadIniInt(kSection, "Exclamation", 0) != 0);
    connect(m_ui->resetDefaultsButton, &QPushButton::clicked, this, &CDlgFaxNumberChars::resetDefaults);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgFaxNumberChars::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgFaxNumberChars::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Fax_Number_Settings.htm"); });
}

CDlgFaxNumberChars::~CDlgFaxNumberChars() = default;

void CDlgFaxNumberChars::resetDefaults()
{
    for (QCheckBox* box : {m_ui->hashmarkCheckBox, m_ui->commaCheckBox, m_ui->ampersandCheckBox, m_ui->asteriskCheckBox,
                           m_ui->exclamationCheckBox})
        box->setChecked(false);
}

void CDlgFaxNumberChars::accept()
{
    bool saved = WriteIniInt(kSection, "Comma", m_ui->commaCheckBox->isChecked() ? 1 : 0);
    // &= does not short-circuit, so a failed write does not keep the later ones from being tried.
    // What was written stays written even when the dialog remains open.
    saved &= WriteIniInt(kSection, "Hashmark", m_ui->hashmarkCheckBox->isChecked() ? 1 : 0);
    saved &= WriteIniInt(kSection, "Asterisk", m_ui->asteriskCheckBox->isChecked() ? 1 : 0);
    saved &= WriteIniInt(kSection, "Exclamation", m_ui->exclamationCheckBox->isChecked() ? 1 : 0);
    saved &= WriteIniInt(kSection, "Amhersamp", m_ui->ampersandCheckBox->isChecked() ? 1 : 0);
    if (!saved) {
        ShowSettingsNotSaved(this); // the dialog stays open: the operator may try again or cancel
        return;
    }
    QDialog::accept();
}
