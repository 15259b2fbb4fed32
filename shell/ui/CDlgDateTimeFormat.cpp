/*
 * Edits the date order and the clock type as two groups of radio buttons. The constructor turns
 * each stored number into a checked button, and accept() turns the checked buttons back into
 * numbers and closes the dialog only if both were written.
 */
#include "shell/ui/CDlgDateTimeFormat.h"

#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/SettingsNotSaved.h"
#include "ui_CDlgDateTimeFormat.h"

#include <QRadioButton>
#include <vector>

namespace {
constexpr const char* kSection = "Date_Format";

// The stored value of a button group is the 1-based position of its checked button, 0 for none.
int CheckedValue(const std::vector<QRadioButton*>& buttons)
{
    // With the third of three buttons checked the loop stops at i = 2 and gives 3.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return int(i) + 1;
    return 0;
}

// A value outside 1 to the number of buttons checks nothing, so the group stays as the form set it
// up.
void CheckValue(const std::vector<QRadioButton*>& buttons, int value)
{
    if (value >= 1 && value <= int(buttons.size()))
        buttons[size_t(value - 1)]->setChecked(true);
}
} // namespace

CDlgDateTimeFormat::CDlgDateTimeFormat(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CDlgDateTimeFormat>())
{
    m_ui->setupUi(this);
    // The order of the buttons in these lists defines the stored numbers. accept() must list them
    // in the same order, or a saved choice would come back as another one.
    CheckValue({m_ui->englishDateRadioButton, m_ui->americanDateRadioButton, m_ui->europeanDateRadioButton},
               ReadIniInt(kSection, "Date", 1));
    CheckValue({m_ui->militaryTimeRadioButton, m_ui->europeanTimeRadioButton}, ReadIniInt(kSection, "Time", 1));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgDateTimeFormat::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgDateTimeFormat::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Date_and_Time.htm"); });
}

CDlgDateTimeFormat::~CDlgDateTimeFormat() = default;

void CDlgDateTimeFormat::accept()
{
    bool saved = WriteIniInt(kSection, "Date",
        CheckedValue({ m_ui->englishDateRadioButton, m_ui->americanDateRadioButton, m_ui->europeanDateRadioButton }));
    // The &= operator does not short-circuit, so the time is written even when the date failed.
    // One of the two may thus be stored although the dialog reports a failure.
    saved &= WriteIniInt(
        kSection, "Time", CheckedValue({ m_ui->militaryTimeRadioButton, m_ui->europeanTimeRadioButton }));
    if (!saved) {
        ShowSettingsNotSaved(this); // the dialog stays open: the operator may try again or cancel
        return;
    }
    QDialog::accept();
}
