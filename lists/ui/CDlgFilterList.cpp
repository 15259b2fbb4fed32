/*
 * Shows the fax list, offers the remove lists to filter it against and hands the choices back in
 * public members; the filtering is the caller's work.
 */
#include "lists/ui/CDlgFilterList.h"

#include "lists/ui/ListDialogs.h"
#include "ui_CDlgFilterList.h"

CDlgFilterList::CDlgFilterList(QWidget* parent, std::string faxList)
    : QDialog(parent)
    , m_strFaxList(std::move(faxList))
    , m_ui(std::make_unique<Ui::CDlgFilterList>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Filter_List.htm");
    m_ui->faxListEdit->setText(Q(m_strFaxList));
    std::vector<std::string> removeLists;
    ReadRemoveListNames(this, &removeLists);
    FillSortedComboBox(m_ui->removeListCombo, removeLists);
}

CDlgFilterList::~CDlgFilterList() = default;

void CDlgFilterList::accept()
{
    // Copied before closing, so after Cancel these members keep their earlier values.
    m_strRemoveList = m_ui->removeListCombo->currentText().toStdString();
    m_bNewList = m_ui->newListCheckBox->isChecked();
    QDialog::accept();
}
