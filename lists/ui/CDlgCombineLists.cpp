/*
 * Lets the operator pick two fax lists and options, and combines them when the dialog is accepted.
 * The constructor fills both boxes from the same list names; accept() turns the widgets' state
 * into a CombineRequest and passes it to ListOperations through RunListOperation.
 */
#include "lists/ui/CDlgCombineLists.h"

#include "lists/ListOperations.h"
#include "lists/ui/CDlgSelectDuplicate.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/OperationRunner.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgCombineLists.h"

CDlgCombineLists::CDlgCombineLists(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgCombineLists>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Combine_Fax_Lists.htm");
    std::vector<std::string> names;
    ReadFaxListNames(this, &names);
    FillSortedComboBox(m_ui->firstCombo, names);
    FillSortedComboBox(m_ui->secondCombo, names);
    // The toggled signal fires only on a change, so the starting state is set by hand.
    m_ui->letMeChooseCheckBox->setEnabled(false);
    connect(m_ui->removeDuplicatesCheckBox, &QCheckBox::toggled, m_ui->letMeChooseCheckBox, &QWidget::setEnabled);
}

CDlgCombineLists::~CDlgCombineLists() = default;

void CDlgCombineLists::accept()
{
    CombineRequest request;
    request.first = m_ui->firstCombo->currentText().toStdString();
    request.second = m_ui->secondCombo->currentText().toStdString();
    request.newList = m_ui->newListCheckBox->isChecked();
    request.removeDuplicates = m_ui->removeDuplicatesCheckBox->isChecked();
    // A disabled check box keeps its tick. With both ticked and removeDuplicates then cleared,
    // this still yields false.
    request.letMeChoose = request.removeDuplicates && m_ui->letMeChooseCheckBox->isChecked();

    CDlgSelectDuplicate chooser(this, "Remove_Duplicates.htm");
    ListRun run = RunListOperation(this, m_ui->progressBar, &chooser,
        [&](ListOperations& operations, const AskNewList& askNewList, DuplicateChooser* prompt) {
            return operations.Combine(request, askNewList, prompt);
        });
    // Any other result leaves the dialog open with the choices intact.
    if (run.result != ListResult::Done)
        return;
    QDialog::accept();
    // The dialog is already hidden by now, so the message belongs to its parent.
    MessageBox::Show(parentWidget(), QStringLiteral("The two Fax Lists have been successfully combined."));
}
