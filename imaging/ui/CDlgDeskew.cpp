/*
 * Offers two deskew options as check boxes, set from the constructor's arguments, and returns them
 * through public members.
 */
#include "imaging/ui/CDlgDeskew.h"

#include "ui_CDlgDeskew.h"

CDlgDeskew::CDlgDeskew(bool whiteBackground, bool fillBackground, QWidget* parent)
    : QDialog(parent)
    , m_bWhiteBackground(whiteBackground)
    , m_bFillBackground(fillBackground)
    , m_ui(std::make_unique<Ui::CDlgDeskew>())
{
    m_ui->setupUi(this);
    m_ui->whiteBackgroundCheck->setChecked(whiteBackground);
    m_ui->fillBackgroundCheck->setChecked(fillBackground);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgDeskew::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgDeskew::~CDlgDeskew() = default;

void CDlgDeskew::accept()
{
    // The boxes are read on OK alone, so after Cancel the members still hold the values passed in.
    m_bWhiteBackground = m_ui->whiteBackgroundCheck->isChecked();
    m_bFillBackground = m_ui->fillBackgroundCheck->isChecked();
    QDialog::accept();
}
