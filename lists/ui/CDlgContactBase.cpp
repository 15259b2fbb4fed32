/*
 * Runs the form shared by the Add and Change contact dialogs. A derived dialog hands over its
 * widgets through SetUpFields and ConnectButtons before the user can act; from then on the edits
 * themselves hold the contact, written by SetFields and read by Fields. With a model, OK and "Add
 * next" store through AddContact; without one, OK only checks the fax number and the caller reads
 * Fields afterwards.
 */
#include "lists/ui/CDlgContactBase.h"

#include <QAbstractButton>

#include "lists/ContactFieldRules.h"
#include "lists/ContactsModel.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"

// helpTopic is kept as a bare pointer, so its text must outlive the dialog, as a string literal
// does.
CDlgContactBase::CDlgContactBase(ContactsModel* model, const char* helpTopic, QWidget* parent)
    : CDlgCentered(parent)
    , m_model(model)
    , m_helpTopic(helpTopic)
{
    setWindowIcon(ProgramIcon());
}

void CDlgContactBase::SetUpFields(
    std::vector<QLineEdit*> edits, QLineEdit* faxNumber, QLineEdit* focusAfterDuplicate, size_t clearable)
{
    m_edits = std::move(edits);
    m_faxNumber = faxNumber;
    m_focusAfterDuplicate = focusAfterDuplicate;
    // Read-only edits don't use up the count: with the first edit read-only and clearable 2, the
    // second and third are emptied.
    for (QLineEdit* edit : m_edits)
        if (!edit->isReadOnly() && m_clearable.size() < clearable)
            m_clearable.push_back(edit);
    focusAfterDuplicate->setFocus();
}

void CDlgContactBase::ConnectButtons(
    QAbstractButton* help, QAbstractButton* addNext, QAbstractButton* ok, QAbstractButton* cancel)
{
    connect(help, &QAbstractButton::clicked, this, [this] { theApp.ShowHelpTopic(m_helpTopic); });
    connect(ok, &QAbstractButton::clicked, this, &CDlgContactBase::accept);
    connect(cancel, &QAbstractButton::clicked, this, &CDlgContactBase::reject);
    if (m_model)
        connect(addNext, &QAbstractButton::clicked, this, &CDlgContactBase::AddNext);
    else
        addNext->hide();
}

void CDlgContactBase::SetFields(const ContactCells& fields)
{
    // Missing cells blank their edits and surplus cells are ignored: three cells on five edits
    // empty the last two.
    for (size_t i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(i < fields.size() ? QString::fromStdString(fields[i]) : QString());
}

ContactCells CDlgContactBase::Fields() const
{
    ContactCells fields;
    for (QLineEdit* edit : m_edits)
        fields.push_back(edit->text().toStdString());
    return fields;
}

bool CDlgContactBase::CheckFaxNumber()
{
    if (IsAcceptedFaxNumber(m_faxNumber->text().toStdString()))
        return true;
    MessageBox::Show(this, kFaxNumberMessage, QMessageBox::Warning);
    m_faxNumber->setFocus();
    return false;
}

int CDlgContactBase::AddContact()
{
    // The number is checked first, so a refused one never reaches the model.
    if (!CheckFaxNumber())
        return 2;
    switch (m_model->AddContact(Fields())) {
    case AddOutcome::Stored:
        return 0;
    case AddOutcome::AlreadyStored:
        m_focusAfterDuplicate->setFocus();
        return 1;
    case AddOutcome::Failed:
        break;
    }
    m_focusAfterDuplicate->setFocus();
    return 3;
}

void CDlgContactBase::AddNext()
{
    if (AddContact() != 0)
        return;
    // Only a stored contact gets here; after a refusal the typed text stays for correction.
    for (QLineEdit* edit : m_clearable)
        edit->clear();
    m_focusAfterDuplicate->setFocus();
}

void CDlgContactBase::accept()
{
    if (m_model ? AddContact() != 0 : !CheckFaxNumber())
        return;
    CDlgCentered::accept();
}
