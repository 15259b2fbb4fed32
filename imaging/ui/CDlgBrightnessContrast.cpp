/*
 * Shows the brightness and contrast scroll bars with their values as text beside them, and hands
 * both values over on OK. The texts follow valueChanged, which comes only on a change, so until
 * the first move they show what the form gave them.
 */
#include "imaging/ui/CDlgBrightnessContrast.h"

#include "shell/CBroadcastApp.h"
#include "ui_CDlgBrightnessContrast.h"

CDlgBrightnessContrast::CDlgBrightnessContrast(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgBrightnessContrast>())
{
    m_ui->setupUi(this);
    connect(m_ui->brightnessScroll, &QScrollBar::valueChanged, m_ui->brightnessValue,
        [this](int value) { m_ui->brightnessValue->setText(QString::number(value)); });
    connect(m_ui->contrastScroll, &QScrollBar::valueChanged, m_ui->contrastValue,
        [this](int value) { m_ui->contrastValue->setText(QString::number(value)); });
    connect(m_ui->helpButton, &QPushButton::clicked, this, [] { theApp.ShowHelpTopic("Brightness_and_Contrast.htm"); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgBrightnessContrast::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgBrightnessContrast::~CDlgBrightnessContrast() = default;

// The members are filled before the base class closes the dialog, so the caller finds them ready.
void CDlgBrightnessContrast::accept()
{
    m_nBrightness = m_ui->brightnessScroll->value();
    m_nContrast = m_ui->contrastScroll->value();
    QDialog::accept();
}
