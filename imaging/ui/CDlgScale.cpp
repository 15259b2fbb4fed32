/*
 * Asks for a new image size and a resampling method. The edits start with the size passed in;
 * accept checks the width, then the height, and stops at the first one refused.
 */
#include "imaging/ui/CDlgScale.h"

#include "imaging/DialogChecks.h"
#include "imaging/ui/DialogFields.h"
#include "ui_CDlgScale.h"

CDlgScale::CDlgScale(int width, int height, QWidget* parent)
    : QDialog(parent)
    , m_nWidth(width)
    , m_nHeight(height)
    , m_ui(std::make_unique<Ui::CDlgScale>())
{
    m_ui->setupUi(this);
    m_ui->xLabel->setBuddy(m_ui->widthEdit);
    m_ui->yLabel->setBuddy(m_ui->heightEdit);
    m_ui->widthEdit->setText(QString::number(width));
    m_ui->heightEdit->setText(QString::number(height));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgScale::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgScale::~CDlgScale() = default;

void CDlgScale::accept()
{
    const auto width = dialogchecks::CheckScaleSize(m_ui->widthEdit->text().toStdString(), true);
    if (!width.ok) {
        RefuseField(m_ui->widthEdit, width.message);
        return;
    }
    const auto height = dialogchecks::CheckScaleSize(m_ui->heightEdit->text().toStdString(), false);
    if (!height.ok) {
        RefuseField(m_ui->heightEdit, height.message);
        return;
    }
    // Stored only after both checks have passed, so a good width with a bad height changes neither
    // member.
    m_nWidth = width.value;
    m_nHeight = height.value;
    m_nMethod = m_ui->cubicRadio->isChecked() ? 1 : 0;
    QDialog::accept();
}
