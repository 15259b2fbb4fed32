/*
 * Asks for the name of a new remove list, with the proposal selected so that typing replaces it.
 * OK copies the text into m_strName and closes the dialog only if the name passes the check; a
 * refused name keeps it open.
 */
#include "lists/ui/CDlgNewRemoveList.h"

#include "lists/ui/ListDialogs.h"
#include "lists/ui/ListNameCheck.h"
#include "ui_CDlgNewRemoveList.h"

CDlgNewRemoveList::CDlgNewRemoveList(QWidget* parent, std::string proposedName)
    : QDialog(parent)
    , m_strName(std::move(proposedName))
    , m_ui(std::make_unique<Ui::CDlgNewRemoveList>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Create_Remove_list.htm");
    m_ui->nameEdit->setText(Q(m_strName));
    m_ui->nameEdit->selectAll();
    m_ui->nameEdit->setFocus();
}

CDlgNewRemoveList::~CDlgNewRemoveList() = default;

void CDlgNewRemoveList::accept()
{
    m_strName = m_ui->nameEdit->text().toStdString();
    if (RefuseBadListName(this, m_ui->nameEdit))
        return;
    QDialog::accept();
}
