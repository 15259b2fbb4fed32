/*
 * Confirms duplicate removal in two steps: OK stores the check box state, then a message box asks
 * once more.
 */
#include "lists/ui/CDlgRemoveDuplicates.h"

#include "lists/RecordFields.h"
#include "lists/ui/ListDialogs.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgRemoveDuplicates.h"

CDlgRemoveDuplicates::CDlgRemoveDuplicates(QWidget* parent, std::string listName, std::string helpTopic)
    : QDialog(parent)
    , m_strListName(std::move(listName))
    , m_ui(std::make_unique<Ui::CDlgRemoveDuplicates>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, helpTopic);
    m_ui->listNameEdit->setText(Q(m_strListName));
}

CDlgRemoveDuplicates::~CDlgRemoveDuplicates() = default;

void CDlgRemoveDuplicates::accept()
{
    m_bLetMeChoose = m_ui->letMeChooseCheckBox->isChecked();
    // Only Yes reaches the base accept. No leaves this dialog open with the list untouched, so the
    // user can change the check box or cancel.
    if (MessageBox::Show(this,
            Q(WithName("The duplicate records in the '%s' will be deleted. Are you sure ?", m_strListName)),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        QDialog::accept();
}
