/*
 * Two dialogs share one generated form, one adding contacts through a model and one editing a
 * single contact. Each constructor first creates the form's widgets, then adjusts them and hands
 * the ordered edits and the buttons to CDlgContactBase. The edit dialog gives the base a null
 * model.
 */
#include "lists/ui/CDlgAddContact.h"

#include <QRegularExpressionValidator>

#include "ui_CDlgContactFields.h"

namespace {

// The edits in the order of the fax-list window's columns.
std::vector<QLineEdit*> ColumnEdits(Ui::CDlgContactFields& ui)
{
    return { ui.faxNumberLineEdit, ui.titleLineEdit, ui.nameLineEdit, ui.companyLineEdit, ui.departmentLineEdit,
        ui.phoneNumberLineEdit, ui.addressLineEdit, ui.address2LineEdit, ui.cityLineEdit, ui.stateLineEdit,
        ui.zipCodeLineEdit, ui.emailLineEdit };
}

} // namespace

CDlgAddContact::CDlgAddContact(ContactsModel& model, QWidget* parent)
    : CDlgContactBase(&model, "Add_New_Contact.htm", parent)
    , m_ui(std::make_unique<Ui::CDlgContactFields>())
{
    m_ui->setupUi(this);
    // Accepts up to nine digits, and so an empty field too. The line edit is the validator's
    // parent and deletes it.
    m_ui->zipCodeLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), m_ui->zipCodeLineEdit));
    SetUpFields(ColumnEdits(*m_ui), m_ui->faxNumberLineEdit, m_ui->titleLineEdit, 12);
    ConnectButtons(m_ui->helpButton, m_ui->addNextButton, m_ui->okButton, m_ui->cancelButton);
}

// Defaulted here, where the generated form class is complete, because the unique_ptr cannot delete
// a type that the header only declares.
CDlgAddContact::~CDlgAddContact() = default;

CDlgEditContact::CDlgEditContact(QWidget* parent, const QString& caption)
    : CDlgContactBase(nullptr, "Edit_Contact.htm", parent)
    , m_ui(std::make_unique<Ui::CDlgContactFields>())
{
    m_ui->setupUi(this);
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Change contact") : caption);
    m_ui->introLabel->setText(QStringLiteral("Modify Contact Information"));
    m_ui->contactGroupBox->setTitle(QStringLiteral("Contact:"));
    m_ui->okButton->setDefault(true);
    SetUpFields(ColumnEdits(*m_ui), m_ui->faxNumberLineEdit, m_ui->titleLineEdit, 0);
    ConnectButtons(m_ui->helpButton, m_ui->addNextButton, m_ui->okButton, m_ui->cancelButton);
}

CDlgEditContact::~CDlgEditContact() = default;
