/*
 * Two dialogs for remove-list contacts share one generated form and leave the common work to
 * CDlgContactBase. The constructors create the widgets before passing on the edits and buttons,
 * which do not exist until then. Only the add dialog gives the base a model and fills in the
 * removal date and time itself.
 */
#include "lists/ui/CDlgAddRemoveContact.h"

#include "ui_CDlgRemoveContactFields.h"

namespace {

// The edits in the order of the remove-list window's columns.
std::vector<QLineEdit*> ColumnEdits(Ui::CDlgRemoveContactFields& ui)
{
    // The base receives these edits as a plain list, so their order alone ties each one to its
    // column.
    return { ui.faxNumberLineEdit, ui.nameLineEdit, ui.companyLineEdit, ui.dnisLineEdit, ui.callerIdLineEdit,
        ui.dateRemovedLineEdit, ui.timeRemovedLineEdit, ui.ipAddressLineEdit, ui.emailLineEdit };
}

} // namespace

CDlgAddRemoveContact::CDlgAddRemoveContact(
    ContactsModel& model, const QString& dateRemoved, const QString& timeRemoved, QWidget* parent)
    : CDlgContactBase(&model, "Add_New_Contact1.htm", parent)
    , m_ui(std::make_unique<Ui::CDlgRemoveContactFields>())
{
    m_ui->setupUi(this);
    SetUpFields(ColumnEdits(*m_ui), m_ui->faxNumberLineEdit, m_ui->nameLineEdit, 7);
    m_ui->dateRemovedLineEdit->setText(dateRemoved);
    m_ui->timeRemovedLineEdit->setText(timeRemoved);
    ConnectButtons(m_ui->helpButton, m_ui->addNextButton, m_ui->okButton, m_ui->cancelButton);
}

CDlgAddRemoveContact::~CDlgAddRemoveContact() = default;

CDlgEditRemoveContact::CDlgEditRemoveContact(QWidget* parent, const QString& caption)
    : CDlgContactBase(nullptr, "Edit_Contact1.htm", parent)
    , m_ui(std::make_unique<Ui::CDlgRemoveContactFields>())
{
    m_ui->setupUi(this);
    // The form is shared with the add dialog, so the wording for editing is set in code. An empty
    // caption selects the standard title.
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Change Contact") : caption);
    m_ui->introLabel->setText(QStringLiteral("Modify the contact infomation in the remove list"));
    m_ui->addNextButton->setDefault(false);
    SetUpFields(ColumnEdits(*m_ui), m_ui->faxNumberLineEdit, m_ui->nameLineEdit, 0);
    ConnectButtons(m_ui->helpButton, m_ui->addNextButton, m_ui->okButton, m_ui->cancelButton);
}

CDlgEditRemoveContact::~CDlgEditRemoveContact() = default;
