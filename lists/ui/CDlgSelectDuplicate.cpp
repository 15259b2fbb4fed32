/*
 * Asks which of two records to keep, once per Choose call, reusing the same window. Choose fills
 * the fields, resets the controls left from the previous question and runs the window; Keep stores
 * the radio choice that Choose then turns into the answer.
 */
#include "lists/ui/CDlgSelectDuplicate.h"

#include <QButtonGroup>

#include "lists/ui/ListDialogs.h"
#include "ui_CDlgSelectDuplicate.h"

CDlgSelectDuplicate::CDlgSelectDuplicate(QWidget* parent, std::string helpTopic)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgSelectDuplicate>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, helpTopic);
    // The two radio buttons sit in different groups but exclude each other.
    auto* keep = new QButtonGroup(this);
    keep->addButton(m_ui->keepUpperRadio);
    keep->addButton(m_ui->keepLowerRadio);
    // ConnectDialogButtons has already tied OK to accept(). Left in place, one click would run
    // accept() twice, first before Keep has stored the choice.
    disconnect(m_ui->okButton, nullptr, this, nullptr);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgSelectDuplicate::Keep);
    connect(m_ui->nextButton, &QPushButton::clicked, this, &CDlgSelectDuplicate::Keep);
    connect(m_ui->doNotPromptCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_bDoNotPrompt = on;
        m_ui->nextButton->setEnabled(!on);
    });
}

CDlgSelectDuplicate::~CDlgSelectDuplicate() = default;

void CDlgSelectDuplicate::Keep()
{
    m_bKeepFirst = m_ui->keepUpperRadio->isChecked();
    accept();
}

DuplicateAnswer CDlgSelectDuplicate::Choose(const DuplicateShown& upper, const DuplicateShown& lower)
{
    m_ui->upperNameEdit->setText(Q(upper.name));
    m_ui->upperCompanyEdit->setText(Q(upper.company));
    m_ui->upperFaxEdit->setText(Q(upper.faxNumber));
    m_ui->lowerNameEdit->setText(Q(lower.name));
    m_ui->lowerCompanyEdit->setText(Q(lower.company));
    m_ui->lowerFaxEdit->setText(Q(lower.faxNumber));
    m_ui->keepUpperRadio->setChecked(true);
    m_ui->doNotPromptCheckBox->setChecked(false);
    // Unchecking the box emits toggled only if it was checked, so the button and the flag are also
    // set directly.
    m_ui->nextButton->setEnabled(true);
    m_bDoNotPrompt = false;
    m_ui->okButton->setFocus();
    DuplicateAnswer answer;
    // After a cancel, keep retains its default, but doNotPrompt is still handed back.
    if (exec() == QDialog::Accepted)
        answer.keep = m_bKeepFirst ? KeepRecord::Upper : KeepRecord::Lower;
    answer.doNotPrompt = m_bDoNotPrompt;
    return answer;
}
