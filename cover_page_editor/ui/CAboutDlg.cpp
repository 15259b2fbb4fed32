/*
 * Builds the About box from its form and closes it on OK.
 */
#include "cover_page_editor/ui/CAboutDlg.h"

#include "ui_CAboutDlg.h"

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CAboutDlg>())
{
    m_ui->setupUi(this);
    m_ui->iconLabel->setPixmap(QPixmap(QStringLiteral(":/cover_page_editor/titlor.png")));
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because unique_ptr can delete Ui::CAboutDlg only where that type is complete.
CAboutDlg::~CAboutDlg() = default;
