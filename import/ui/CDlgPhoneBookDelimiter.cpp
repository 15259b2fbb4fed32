/*
 * Asks for the field delimiter with three radio buttons and keeps the answer as a number: 0 comma,
 * 1 space, 2 tab. The constructor ticks the stored choice, and accept writes the new one back.
 */
#include "import/ui/CDlgPhoneBookDelimiter.h"

#include "shell/SettingsStore.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgPhoneBookDelimiter.h"

CDlgPhoneBookDelimiter::CDlgPhoneBookDelimiter(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgPhoneBookDelimiter>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    int stored = ReadIniInt("Phone Book", "Delimiter", 0);
    QRadioButton* buttons[] = { m_ui->commaRadioButton, m_ui->spaceRadioButton, m_ui->tabRadioButton };
    // A stored number outside 0 to 2, such as 7, selects the comma instead of indexing past the
    // array.
    buttons[stored >= 0 && stored <= 2 ? stored : 0]->setChecked(true);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgPhoneBookDelimiter::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgPhoneBookDelimiter::reject);
}

CDlgPhoneBookDelimiter::~CDlgPhoneBookDelimiter() = default;

void CDlgPhoneBookDelimiter::accept()
{
    m_nDelimiter = m_ui->spaceRadioButton->isChecked() ? 1 : m_ui->tabRadioButton->isChecked() ? 2 : 0;
    WriteIniInt("Phone Book", "Delimiter", m_nDelimiter);
    CDlgCentered::accept();
}
