/*
 * Shows the list name and lets the window end as accepted only after a Yes to a second question;
 * the deletion itself is left to the caller.
 */
#include "lists/ui/CDlgDeleteList.h"

#include "lists/RecordFields.h"
#include "lists/ui/ListDialogs.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgDeleteList.h"

CDlgDeleteList::CDlgDeleteList(QWidget* parent, std::string name)
    : QDialog(parent)
    , m_strName(std::move(name))
    , m_ui(std::make_unique<Ui::CDlgDeleteList>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Delete_Selected_List.htm");
    m_ui->nameEdit->setText(Q(m_strName));
}

CDlgDeleteList::~CDlgDeleteList() = default;

void CDlgDeleteList::accept()
{
    // Read back before the question, so the question and the caller use the same text.
    m_strName = m_ui->nameEdit->text().toStdString();
    if (MessageBox::Show(this, Q(WithName("'%s' and the database will be deleted. Are you sure ?", m_strName)),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        QDialog::accept();
}
