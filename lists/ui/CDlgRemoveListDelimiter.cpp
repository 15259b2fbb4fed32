/*
 * Lets the user pick a delimiter, starting from the stored choice and storing the new one on OK.
 * Cancel writes nothing.
 */
#include "lists/ui/CDlgRemoveListDelimiter.h"

#include "lists/ContactFieldRules.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgRemoveListDelimiter.h"

CDlgRemoveListDelimiter::CDlgRemoveListDelimiter(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgRemoveListDelimiter>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    // The array order is the numbering of m_nDelimiter: 0 comma, 1 space, 2 tab. The stored value
    // is used directly as the index, so it must lie between 0 and 2.
    QRadioButton* buttons[] = { m_ui->commaRadioButton, m_ui->spaceRadioButton, m_ui->tabRadioButton };
    buttons[ReadRemoveListDelimiter()]->setChecked(true);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgRemoveListDelimiter::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgRemoveListDelimiter::reject);
}

CDlgRemoveListDelimiter::CDlgRemoveListDelimiter(QWidget* parent, const QString& heading)
    : CDlgRemoveListDelimiter(parent)
{
    m_ui->delimiterGroupBox->setTitle(heading);
}

CDlgRemoveListDelimiter::~CDlgRemoveListDelimiter() = default;

void CDlgRemoveListDelimiter::accept()
{
    // With the tab button checked this gives 2; if neither space nor tab is checked it gives 0.
    m_nDelimiter = m_ui->spaceRadioButton->isChecked() ? 1 : m_ui->tabRadioButton->isChecked() ? 2 : 0;
    WriteRemoveListDelimiter(m_nDelimiter);
    CDlgCentered::accept();
}
