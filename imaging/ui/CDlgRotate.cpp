/*
 * Asks for a whole number of degrees to rotate by. The edit starts with a selected 0, so typing
 * replaces it at once. accept runs the text through CheckDegrees and, when that refuses it, stays
 * open with m_nDegrees unchanged.
 */
#include "imaging/ui/CDlgRotate.h"

#include "imaging/DialogChecks.h"
#include "imaging/ui/DialogFields.h"
#include "ui_CDlgRotate.h"

CDlgRotate::CDlgRotate(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgRotate>())
{
    m_ui->setupUi(this);
    m_ui->rotateLabel->setBuddy(m_ui->degreeEdit);
    m_ui->degreeEdit->setText(QStringLiteral("0"));
    m_ui->degreeEdit->setFocus();
    m_ui->degreeEdit->selectAll();
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgRotate::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgRotate::~CDlgRotate() = default;

void CDlgRotate::accept()
{
    const dialogchecks::Checked degrees = dialogchecks::CheckDegrees(m_ui->degreeEdit->text().toStdString());
    if (!degrees.ok) {
        RefuseField(m_ui->degreeEdit, degrees.message);
        return;
    }
    m_nDegrees = degrees.value;
    QDialog::accept();
}
