/*
 * Edits the two clean percents, each as a text field coupled with a slider. The ini values fill
 * the fields at the start, and OK checks both and writes them back. Changes stay in the dialog
 * until then.
 */
#include "imaging/ui/CDlgCleanSettings.h"

#include "imaging/DialogChecks.h"
#include "imaging/PageEdits.h"
#include "imaging/ui/DialogFields.h"
#include "shell/SettingsStore.h"
#include "ui_CDlgCleanSettings.h"

namespace {
// An edit and its slider show one value: the slider stands at value - 60.
void Couple(QLineEdit* edit, QSlider* slider)
{
    QObject::connect(edit, &QLineEdit::textChanged, slider, [slider](const QString& text) {
        // Without the block, the slider would answer while the user types: a 7 on the way to 75 is
        // clamped to the slider's minimum, and that value would replace the text. A finished 75
        // puts the slider at 15.
        const QSignalBlocker quiet(slider);
        slider->setValue(text.toInt() - pageedits::kCleanMinimum);
    });
    QObject::connect(slider, &QSlider::valueChanged, edit,
        [edit](int position) { edit->setText(QString::number(position + pageedits::kCleanMinimum)); });
}
} // namespace

CDlgCleanSettings::CDlgCleanSettings(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgCleanSettings>())
{
    m_ui->setupUi(this);
    Couple(m_ui->slowEdit, m_ui->slowSlider);
    Couple(m_ui->fastEdit, m_ui->fastSlider);
    using namespace pageedits;
    // Set after the coupling, so that these texts also place the sliders.
    m_ui->slowEdit->setText(QString::number(ReadIniInt("Methods_Settings", kCleanSlowKey, kCleanDefault)));
    m_ui->fastEdit->setText(QString::number(ReadIniInt("Methods_Settings", kCleanFastKey, kCleanDefault)));
    // Changes the fields only; the defaults reach the ini when OK is pressed.
    connect(m_ui->restoreButton, &QPushButton::clicked, this, [this] {
        m_ui->slowEdit->setText(QString::number(kCleanDefault));
        m_ui->fastEdit->setText(QString::number(kCleanDefault));
    });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgCleanSettings::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgCleanSettings::~CDlgCleanSettings() = default;

void CDlgCleanSettings::accept()
{
    // Both values are checked before either is written, so a refused OK changes nothing.
    const auto slow = dialogchecks::CheckCleanPercent(m_ui->slowEdit->text().toStdString());
    if (!slow.ok) {
        RefuseField(m_ui->slowEdit, slow.message);
        return;
    }
    const auto fast = dialogchecks::CheckCleanPercent(m_ui->fastEdit->text().toStdString());
    if (!fast.ok) {
        RefuseField(m_ui->fastEdit, fast.message);
        return;
    }
    WriteIniString("Methods_Settings", pageedits::kCleanSlowKey, std::to_string(slow.value));
    WriteIniString("Methods_Settings", pageedits::kCleanFastKey, std::to_string(fast.value));
    QDialog::accept();
}
