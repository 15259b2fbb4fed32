/*
 * Collects a search pattern and the field to search, and checks both before the window may end.
 * OnSearch stores them in the public members, ends with kSearch when CheckSearch passes them, and
 * otherwise shows a message and keeps the window open.
 */
#include "lists/ui/CDlgSearchContact.h"

#include "lists/ContactFieldRules.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgSearchContact.h"

CDlgSearchContact::CDlgSearchContact(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgSearchContact>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    m_ui->findLineEdit->setFocus();
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CDlgSearchContact::OnSearch);
    // This ends with QDialog::Accepted, so callers must compare the result with kSearch.
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgSearchContact::accept);
}

CDlgSearchContact::~CDlgSearchContact() = default;

void CDlgSearchContact::OnSearch()
{
    m_strFind = m_ui->findLineEdit->text();
    // Neither name button checked means 0, the fax number.
    m_nSearchBy = m_ui->contactNameRadioButton->isChecked() ? 1 : m_ui->companyNameRadioButton->isChecked() ? 2 : 0;
    switch (CheckSearch({ m_strFind.toStdString(), m_nSearchBy })) {
    case SearchCheck::Ok:
        done(kSearch);
        return;
    case SearchCheck::Empty:
        MessageBox::Show(this, QStringLiteral("Error. Empty String."));
        break;
    case SearchCheck::BadFaxNumber:
        MessageBox::Show(this, kFaxNumberMessage, QMessageBox::Warning);
        break;
    }
    m_ui->findLineEdit->setFocus();
}
