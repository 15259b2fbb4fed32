/*
 * Lets the user pick a halftoning method and an intensity, with a scroll bar and an edit that
 * follow each other. The edit is the one accept reads; the scroll bar only helps to fill it.
 */
#include "imaging/ui/CDlgHalftone.h"

#include <algorithm>

#include "imaging/DialogChecks.h"
#include "imaging/ui/DialogFields.h"
#include "ui_CDlgHalftone.h"

CDlgHalftone::CDlgHalftone(int method, int intensity, QWidget* parent)
    : QDialog(parent)
    , m_nMethod(method > 2 || method < 0 ? 0 : method)
    , m_nIntensity(intensity)
    , m_ui(std::make_unique<Ui::CDlgHalftone>())
{
    m_ui->setupUi(this);
    QRadioButton* methods[] = { m_ui->lineArtRadio, m_ui->errorDiffusionRadio, m_ui->orderedDitherRadio };
    // The initializer turned any method outside 0 to 2 into 0, so this index stays inside the
    // array.
    methods[m_nMethod]->setChecked(true);
    m_ui->intensityScroll->setValue(std::clamp(intensity, -128, 128));
    m_ui->intensityEdit->setText(QString::number(intensity));
    connect(m_ui->intensityScroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_ui->intensityEdit->text() != QString::number(value))
            m_ui->intensityEdit->setText(QString::number(value));
    });
    connect(m_ui->intensityEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Without the blocker the scroll bar would write back into the edit during typing: with
        // the bar at 5, a lone minus sign reads as 0 and the edit would turn into 0.
        const QSignalBlocker quiet(m_ui->intensityScroll);
        m_ui->intensityScroll->setValue(std::clamp(text.toInt(), -128, 128));
    });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgHalftone::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgHalftone::~CDlgHalftone() = default;

void CDlgHalftone::accept()
{
    const auto intensity = dialogchecks::CheckIntensity(m_ui->intensityEdit->text().toStdString());
    if (!intensity.ok) {
        RefuseField(m_ui->intensityEdit, intensity.message);
        return;
    }
    m_nIntensity = intensity.value;
    m_nMethod = m_ui->errorDiffusionRadio->isChecked() ? 1 : m_ui->orderedDitherRadio->isChecked() ? 2 : 0;
    QDialog::accept();
}
