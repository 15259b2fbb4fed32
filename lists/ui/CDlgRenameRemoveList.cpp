/*
 * Edits a list name: the constructor shows m_strName preselected, ready to be typed over, and
 * accept() copies the field back without testing it, so after a cancel the member still holds the
 * old name.
 */
#include "lists/ui/CDlgRenameRemoveList.h"

#include "lists/ui/ListDialogs.h"
#include "ui_CDlgRenameRemoveList.h"

CDlgRenameRemoveList::CDlgRenameRemoveList(QWidget* parent, std::string name)
    : QDialog(parent)
    , m_strName(std::move(name))
    , m_ui(std::make_unique<Ui::CDlgRenameRemoveList>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Rename_Remove_List.htm");
    m_ui->nameEdit->setText(Q(m_strName));
    m_ui->nameEdit->selectAll();
    m_ui->nameEdit->setFocus();
}

CDlgRenameRemoveList::~CDlgRenameRemoveList() = default;

void CDlgRenameRemoveList::accept()
{
    m_strName = m_ui->nameEdit->text().toStdString();
    QDialog::accept();
}
