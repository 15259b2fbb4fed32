/*
 * Offers the catalogue's fax lists in a sorted drop-down and copies the chosen name to
 * m_strFaxList on OK. When reading fails, ReadFaxListNames shows the message and the box stays
 * empty.
 */
#include "lists/ui/CDlgSelectFaxList.h"

#include "lists/ui/ListDialogs.h"
#include "ui_CDlgSelectFaxList.h"

CDlgSelectFaxList::CDlgSelectFaxList(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgSelectFaxList>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Assign_Remove_List.htm");
    std::vector<std::string> faxLists;
    ReadFaxListNames(this, &faxLists);
    FillSortedComboBox(m_ui->faxListCombo, faxLists);
}

CDlgSelectFaxList::~CDlgSelectFaxList() = default;

void CDlgSelectFaxList::accept()
{
    m_strFaxList = m_ui->faxListCombo->currentText().toStdString();
    QDialog::accept();
}
