/*
 * Shows the facts of a document's current page as plain text. The constructor copies each value
 * into its label once and keeps no reference to the document, so later changes to the page do not
 * show in an open dialog. OK just closes it.
 */
#include "imaging/ui/CDlgImageInfo.h"

#include "imaging/ui/CImgDoc.h"
#include "ui_CDlgImageInfo.h"

CDlgImageInfo::CDlgImageInfo(const CImgDoc& document, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgImageInfo>())
{
    m_ui->setupUi(this);
    m_ui->pathValueLabel->setText(QString::fromStdString(document.m_szPath));
    m_ui->widthValueLabel->setText(QString::number(document.m_nWidth));
    m_ui->heightValueLabel->setText(QString::number(document.m_nHeight));
    m_ui->planesValueLabel->setText(QString::number(document.m_nPlanes));
    m_ui->bitsValueLabel->setText(QString::number(document.m_nBitCount));
    m_ui->xDpiValueLabel->setText(QString::number(document.m_nXDpi));
    m_ui->yDpiValueLabel->setText(QString::number(document.m_nYDpi));
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CDlgImageInfo::~CDlgImageInfo() = default;
