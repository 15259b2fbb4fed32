/*
 * Shows the name of the assigned remove list and reports the answer through the dialog result
 * alone; the caller does the copying after an accepted exec.
 */
#include "lists/ui/CDlgCopyToRemoveList.h"

#include "shell/CBroadcastApp.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgCopyToRemoveList.h"

CDlgCopyToRemoveList::CDlgCopyToRemoveList(const QString& removeList, QWidget* parent)
    : CDlgCentered(parent)
    , m_strRemoveList(removeList)
    , m_ui(std::make_unique<Ui::CDlgCopyToRemoveList>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    m_ui->removeListLineEdit->setText(m_strRemoveList);
    connect(m_ui->helpButton, &QToolButton::clicked, this,
        [] { theApp.ShowHelpTopic("Copy_to_Assigned_Remove_List.htm"); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgCopyToRemoveList::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgCopyToRemoveList::reject);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
CDlgCopyToRemoveList::~CDlgCopyToRemoveList() = default;
