/*
 * Lets the user pick two fax lists and runs the subtraction from inside accept(). Both boxes are
 * filled from one read of the catalogue, and the choices travel to ListOperations in a
 * SubtractRequest.
 */
#include "lists/ui/CDlgSubtractLists.h"

#include "lists/ListOperations.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/OperationRunner.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgSubtractLists.h"

CDlgSubtractLists::CDlgSubtractLists(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgSubtractLists>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Subtract_Fax_Lists.htm");
    std::vector<std::string> names;
    ReadFaxListNames(this, &names);
    FillSortedComboBox(m_ui->firstCombo, names);
    FillSortedComboBox(m_ui->secondCombo, names);
}

CDlgSubtractLists::~CDlgSubtractLists() = default;

void CDlgSubtractLists::accept()
{
    SubtractRequest request;
    request.first = m_ui->firstCombo->currentText().toStdString();
    request.second = m_ui->secondCombo->currentText().toStdString();
    request.newList = m_ui->newListCheckBox->isChecked();

    // No duplicate chooser is passed, as the callback ignores that argument.
    ListRun run = RunListOperation(this, m_ui->progressBar, nullptr,
        [&](ListOperations& operations, const AskNewList& askNewList, DuplicateChooser*) {
            return operations.Subtract(request, askNewList);
        });
    // Returning without QDialog::accept() keeps the window and its choices for another try.
    if (run.result != ListResult::Done)
        return;
    // The window is hidden first, so the message belongs to the parent.
    QDialog::accept();
    MessageBox::Show(parentWidget(), QStringLiteral("The two Fax Lists have been successfully substracted."));
}
