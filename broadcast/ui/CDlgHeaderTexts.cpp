/*
 * Lists the descriptions of the automated header texts in table order and keeps the row chosen
 * when the dialog is accepted.
 */
#include "broadcast/ui/CDlgHeaderTexts.h"

#include "broadcast/FaxHeader.h"
#include "ui_CDlgHeaderTexts.h"

CDlgHeaderTexts::CDlgHeaderTexts(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CDlgHeaderTexts>())
{
    m_ui->setupUi(this);
    for (const HeaderTextCode& code : g_HeaderTextCodes)
        m_ui->codesListWidget->addItem(QString::fromUtf8(code.description));
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &CDlgHeaderTexts::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &CDlgHeaderTexts::reject);
    connect(m_ui->codesListWidget, &QListWidget::itemDoubleClicked, this, &CDlgHeaderTexts::accept);
}

CDlgHeaderTexts::~CDlgHeaderTexts() = default;

void CDlgHeaderTexts::accept()
{
    // The row equals the index in g_HeaderTextCodes because the constructor adds the entries in
    // that order; with no current row it is -1.
    m_chosen = m_ui->codesListWidget->currentRow();
    QDialog::accept();
}
