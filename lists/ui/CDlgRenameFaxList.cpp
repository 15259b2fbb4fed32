/*
 * Edits a fax list's name and comment, both filled in with the current values. OK copies the
 * fields back untrimmed and untested, so the caller trims the name and handles a refusal after the
 * dialog has closed.
 */
#include "lists/ui/CDlgRenameFaxList.h"

#include "lists/ui/ListDialogs.h"
#include "ui_CDlgRenameFaxList.h"

CDlgRenameFaxList::CDlgRenameFaxList(QWidget* parent, std::string name, std::string comment)
    : QDialog(parent)
    , m_strName(std::move(name))
    , m_strComment(std::move(comment))
    , m_ui(std::make_unique<Ui::CDlgRenameFaxList>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Rename_List.htm");
    m_ui->nameEdit->setText(Q(m_strName));
    m_ui->commentEdit->setText(Q(m_strComment));
    m_ui->nameEdit->selectAll();
    m_ui->nameEdit->setFocus();
}

CDlgRenameFaxList::~CDlgRenameFaxList() = default;

void CDlgRenameFaxList::accept()
{
    m_strName = m_ui->nameEdit->text().toStdString();
    m_strComment = m_ui->commentEdit->text().toStdString();
    QDialog::accept();
}
