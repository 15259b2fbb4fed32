/*
 * Asks for a new fax list's name, comment and remove list, starting from a proposed name. The
 * public strings carry the answer and are meaningful to a caller only once exec returns Accepted.
 * The functions below build the dated proposals and wrap the dialog for operations that need a
 * result list.
 */
#include "lists/ui/CDlgNewFaxList.h"

#include <ctime>

#include "lists/ListNames.h"
#include "lists/ListOperations.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/ListNameCheck.h"
#include "ui_CDlgNewFaxList.h"

CDlgNewFaxList::CDlgNewFaxList(QWidget* parent, std::string proposedName)
    : QDialog(parent)
    , m_strName(std::move(proposedName))
    , m_ui(std::make_unique<Ui::CDlgNewFaxList>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Create_New_List.htm");
    m_ui->nameEdit->setText(Q(m_strName));
    m_ui->nameEdit->selectAll();
    m_ui->nameEdit->setFocus();
    std::vector<std::string> removeLists;
    ReadRemoveListNames(this, &removeLists);
    FillSortedComboBox(m_ui->removeListCombo, removeLists);
}

CDlgNewFaxList::~CDlgNewFaxList() = default;

void CDlgNewFaxList::accept()
{
    m_strName = m_ui->nameEdit->text().toStdString();
    m_strComment = m_ui->commentEdit->text().toStdString();
    m_strRemoveList = m_ui->removeListCombo->currentText().toStdString();
    // A refused name returns without the base accept, so the dialog stays open for correction and
    // the next OK reads all fields again.
    if (RefuseBadListName(this, m_ui->nameEdit))
        return;
    QDialog::accept();
}

namespace {
// The tm counts months from 0 and years from 1900, so March arrives as tm_mon 2.
std::tm Today()
{
    std::time_t now = std::time(nullptr);
    std::tm date {};
    localtime_r(&now, &date);
    return date;
}
} // namespace

std::string TodaysFaxListName()
{
    return ProposedFaxListName(Today());
}

std::string TodaysRemoveListName()
{
    return ProposedRemoveListName(Today());
}

// Cancel gives nullopt. The name is passed on as typed, without trimming.
std::optional<NewListRequest> AskForNewFaxList(QWidget* parent)
{
    CDlgNewFaxList dialog(parent, TodaysFaxListName());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return NewListRequest { dialog.m_strName, dialog.m_strComment, dialog.m_strRemoveList };
}
