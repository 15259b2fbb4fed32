/*
 * Lets the user type a zoom ratio, starting from the one passed in, and hands it back through two
 * public members after OK.
 */
#include "imaging/ui/CDlgCustomZoom.h"


#include "imaging/ui/DialogFields.h"
#include "ui_CDlgCustomZoom.h"

CDlgCustomZoom::CDlgCustomZoom(int numerator, int denominator, QWidget* parent)
    : QDialog(parent)
    , m_nNumerator(numerator)
    , m_nDenominator(denominator)
    , m_ui(std::make_unique<Ui::CDlgCustomZoom>())
{
    m_ui->setupUi(this);
    m_ui->numeratorLineEdit->setText(QString::number(numerator));
    m_ui->denominatorLineEdit->setText(QString::number(denominator));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgCustomZoom::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgCustomZoom::~CDlgCustomZoom() = default;

void CDlgCustomZoom::accept()
{
    // Read into locals first, so a valid numerator with a refused denominator leaves both members
    // as they were. Both must lie in 1..1000, which also rules out a zero denominator.
    int numerator = 0;
    int denominator = 0;
    if (!ReadIntField(m_ui->numeratorLineEdit, 1, 1000, numerator)
        || !ReadIntField(m_ui->denominatorLineEdit, 1, 1000, denominator))
        return;
    m_nNumerator = numerator;
    m_nDenominator = denominator;
    QDialog::accept();
}
