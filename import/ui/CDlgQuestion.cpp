/*
 * Holds two import options for the wizard: the checkbox updates its flag at once, the radio choice
 * is read when Leave runs.
 */
#include "import/ui/CDlgQuestion.h"

#include "ui_CDlgQuestion.h"

CDlgQuestion::CDlgQuestion(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::CDlgQuestion>())
{
    m_ui->setupUi(this);
    m_ui->logRadioButton->setChecked(true);
    connect(m_ui->skipFirstCheckBox, &QCheckBox::toggled, this, [this] { m_bSkipFirstRecord = !m_bSkipFirstRecord; });
}

CDlgQuestion::~CDlgQuestion() = default;

void CDlgQuestion::Leave()
{
    m_bVisited = true;
    m_bStopOnInvalid = m_ui->stopRadioButton->isChecked();
}
