/*
 * Shows one list's contacts in a table and turns clicks and keys into commands on a ContactsModel.
 * The model does the work and calls back through the ContactsFeedback overrides for questions,
 * dialogs, selection and progress, so control passes from button to model and back to this window.
 * The order matters: the caller sets the names after construction, exec builds and opens the
 * model, and done closes it and keeps the count. Derived windows supply the table's file name and
 * the dialogs of their kind.
 */
#include "lists/ui/CDlgListContacts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

#include "lists/ui/CDlgAddContact.h"
#include "lists/ui/CDlgAddRemoveContact.h"
#include "lists/ui/CDlgCopyToRemoveList.h"
#include "lists/ui/CDlgDestinationList.h"
#include "lists/ui/CDlgSearchContact.h"
#include "lists/ui/ContactsTableModel.h"
#include "shell/CBroadcastApp.h"
#include "shell/FieldHelpers.h"
#include "shell/SettingsStore.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgListContacts.h"

namespace {

// The Change dialog of either kind filled with the row's texts; nothing on Cancel.
template <class Dialog> std::optional<ContactCells> EditWith(QWidget* parent, const ContactCells& fields)
{
    // Works for a dialog class that has SetFields and Fields. The dialog lives only in this
    // function, so its texts are copied out before it goes.
    Dialog dialog(parent);
    dialog.SetFields(fields);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Fields();
}

// The destination chooser of either kind; the chosen list's name, nothing on Cancel.
template <class Dialog> std::optional<std::string> DestinationFrom(QWidget* parent, const char* helpTopic)
{
    // Dialog must take a help topic and a parent and leave its choice in m_strListName.
    Dialog dialog(QString::fromLatin1(helpTopic), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_strListName.toStdString();
}

} // namespace

CDlgListContacts::CDlgListContacts(ContactListKind kind, const ContactsOwner& owner, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgListContacts>())
    , m_kind(kind)
    , m_owner(owner)
    , m_work(this, nullptr)
{
    m_ui->setupUi(this);
    m_work = WidgetFeedback(this, m_ui->progressBar);
    setWindowIcon(ProgramIcon());
    // Read here because exec passes these forms to the model, and the remove-list Add dialog uses
    // the same ones to show its date and time.
    m_forms.dateOrder = ReadIniInt("Date_Format", "Date", 1);
    m_forms.timeFormat = ReadIniInt("Date_Format", "Time", 1);
    if (kind == ContactListKind::RemoveList) {
        m_ui->copyButton->setText(QStringLiteral("Copy to a &Remove List..."));
        m_ui->moveButton->setText(QStringLiteral("&Move to a Remove List..."));
        m_ui->copyToRemoveListButton->hide();
    }
    QTableView* view = m_ui->contactsTableView;
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    // The view has the focus while rows are browsed, so F3 has to be caught there, before the
    // table handles the key.
    view->installEventFilter(this);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &CDlgListContacts::OnHeaderClicked);
    connect(view, &QTableView::doubleClicked, this, &CDlgListContacts::OnDoubleClicked);
    // The lambdas look up m_contacts at the click. It is still null here, so connecting directly
    // to the model is impossible until exec has made it.
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] { RunAddDialog(); });
    connect(m_ui->editButton, &QPushButton::clicked, this, [this] { m_contacts->Edit(); });
    connect(m_ui->deleteButton, &QPushButton::clicked, this, [this] { m_contacts->Delete(); });
    connect(m_ui->searchButton, &QPushButton::clicked, this, [this] { m_contacts->Search(); });
    connect(m_ui->copyButton, &QPushButton::clicked, this, [this] { m_contacts->CopyToList(); });
    connect(m_ui->moveButton, &QPushButton::clicked, this, [this] { m_contacts->MoveToList(); });
    connect(
        m_ui->copyToRemoveListButton, &QPushButton::clicked, this, [this] { m_contacts->CopyToAssignedRemoveList(); });
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

CDlgListContacts::~CDlgListContacts()
{
    // The table model speaks to the contacts model: it goes first.
    m_ui->contactsTableView->setModel(nullptr);
    // As a child of this window the table model would otherwise be deleted by the QObject base,
    // after the m_contacts member it refers to is gone. If exec never ran, the pointer is null and
    // the delete does nothing.
    delete m_table;
    if (m_contacts)
        m_contacts->Close();
}

int CDlgListContacts::exec()
{
    // Built here and not in the constructor: m_strListName is set only after construction, and
    // TableFile is pure virtual, so the base constructor couldn't call it.
    m_contacts = std::make_unique<ContactsModel>(m_kind, theApp.m_szDatabaseFolder, m_strListName, TableFile(), m_owner,
        m_forms, static_cast<ContactsFeedback&>(*this));
    setWindowTitle(QString::fromStdString(m_contacts->Caption()));
    m_table = new ContactsTableModel(*m_contacts, this);
    // The view gets its model only after a successful open, so it never asks for rows of a list
    // that isn't open. On failure the window isn't shown and m_nContactCount keeps its value.
    if (!m_contacts->Open())
        return QDialog::Rejected;
    QTableView* view = m_ui->contactsTableView;
    view->setModel(m_table);
    // Section widths can be set only once the view has a model, because the header has no sections
    // before that.
    const auto& columns = ContactColumns(m_kind);
    for (size_t c = 0; c < columns.size(); ++c)
        view->horizontalHeader()->resizeSection(int(c), columns[c].width);
    return QDialog::exec();
}

void CDlgListContacts::done(int result)
{
    // OK, Cancel and Escape all end in done, which makes it the one place to take the count. The
    // IsOpen test keeps a repeated call from closing the model again.
    if (m_contacts && m_contacts->IsOpen())
        m_nContactCount = m_contacts->Close();
    QDialog::done(result);
}

bool CDlgListContacts::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key; everything else goes on to the base class. The key is
    // tested before m_contacts is touched, since the view also receives events before exec has
    // created the model.
    if (watched == m_ui->contactsTableView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        m_contacts->FindNext();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgListContacts::OnHeaderClicked(int column)
{
    // Tested before the wait cursor and the label appear, so a refused sort shows nothing.
    if (!m_contacts->CanSortByHeader())
        return;
    WaitCursor(true);
    QLabel wait(QStringLiteral("Please wait while sorting list..."), this, Qt::Tool | Qt::FramelessWindowHint);
    // The label must not take the activation from this window while it is up.
    wait.setAttribute(Qt::WA_ShowWithoutActivating);
    wait.setMargin(12);
    wait.adjustSize();
    // A tool window is placed in screen coordinates, hence the mapping from the view's centre;
    // half the label's size is subtracted to centre it.
    wait.move(m_ui->contactsTableView->mapToGlobal(m_ui->contactsTableView->rect().center() - wait.rect().center()));
    wait.show();
    // The sort blocks the event loop, so the label has to be painted at once or it would stay
    // blank until the end.
    wait.repaint();
    // Selected rows stay selected wherever the sort puts them.
    std::vector<int> selected;
    // Row numbers change with the sort but record numbers still name the same contacts, so the
    // selection is carried over by record. Example: rows 0 and 1 hold records 12 and 5, kept as 5,
    // 12; if the sort puts them on rows 3 and 8, those two rows are selected again.
    for (int row : SelectedRows())
        selected.push_back(m_contacts->RecordNumber(row));
    // binary_search below needs ascending order.
    std::sort(selected.begin(), selected.end());
    m_contacts->SortByHeader(column);
    std::vector<int> rows;
    // With nothing selected the scan ends at once, and SelectRows then gets an empty list.
    for (int row = 0; row < m_contacts->RowCount() && !selected.empty(); ++row)
        if (std::binary_search(selected.begin(), selected.end(), m_contacts->RecordNumber(row)))
            rows.push_back(row);
    SelectRows(rows);
    WaitCursor(false);
}

void CDlgListContacts::OnDoubleClicked()
{
    // Without a selected row there is nothing to edit.
    if (!SelectedRows().empty())
        m_contacts->Edit();
}

std::optional<SearchRequest> CDlgListContacts::AskSearch()
{
    CDlgSearchContact dialog(this);
    // The search dialog ends with its own result code, so any other result counts as a cancel.
    if (dialog.exec() != CDlgSearchContact::kSearch)
        return std::nullopt;
    return SearchRequest { dialog.m_strFind.toStdString(), dialog.m_nSearchBy };
}

bool CDlgListContacts::ConfirmCopyToRemoveList(const std::string& removeList)
{
    CDlgCopyToRemoveList dialog(QString::fromStdString(removeList), this);
    return dialog.exec() == QDialog::Accepted;
}

std::vector<int> CDlgListContacts::SelectedRows() const
{
    std::vector<int> rows;
    // The view has no selection model until exec gives it a table model; before that the answer is
    // an empty list.
    if (QItemSelectionModel* selection = m_ui->contactsTableView->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            rows.push_back(index.row());
    // The selection model promises no order, so the rows are sorted to give callers ascending
    // numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDlgListContacts::SelectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    const int last = m_table->columnCount() - 1;
    // Neighbouring rows are joined into one range, which keeps a large selection cheap. Rows 3, 4,
    // 5, 9 become the ranges 3 to 5 and 9 to 9. The rows should be ascending, as otherwise fewer
    // of them join.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(m_table->index(rows[i], 0), m_table->index(rows[j], last));
        i = j + 1;
    }
    // The new selection replaces the old one, so an empty list of rows clears it.
    m_ui->contactsTableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CDlgListContacts::ShowRow(int row)
{
    QTableView* view = m_ui->contactsTableView;
    const QModelIndex index = m_table->index(row, 0);
    // NoUpdate moves the current row without touching the selection, which SelectRows sets
    // separately.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view->scrollTo(index);
    // The focus returns to the table so that the next F3 reaches the event filter.
    view->setFocus();
}

// ---- the fax-list window ------------------------------------------------------------------

CDlgFaxListContacts::CDlgFaxListContacts(const ContactsOwner& owner, QWidget* parent)
    : CDlgListContacts(ContactListKind::FaxList, owner, parent)
{
}

void CDlgFaxListContacts::RunAddDialog()
{
    // The dialog stores through the window's own model, so its result needs no handling here.
    CDlgAddContact dialog(Contacts(), this);
    dialog.exec();
}

std::optional<ContactCells> CDlgFaxListContacts::RunEditDialog(const ContactCells& fields)
{
    return EditWith<CDlgEditContact>(this, fields);
}

std::optional<std::string> CDlgFaxListContacts::RunDestinationDialog(const char* helpTopic)
{
    return DestinationFrom<CDlgDestinationFaxList>(this, helpTopic);
}

// ---- the remove-list window ---------------------------------------------------------------

CDlgRemoveListContacts::CDlgRemoveListContacts(const ContactsOwner& owner, QWidget* parent)
    : CDlgListContacts(ContactListKind::RemoveList, owner, parent)
{
}

void CDlgRemoveListContacts::RunAddDialog()
{
    // Every contact added before the dialog closes carries the time it was opened.
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char date[16] = {}, time[16] = {}, shownDate[16] = {}, shownTime[16] = {};
    // std::tm counts years from 1900 and months from 0: 124 and 2 stand for March 2024.
    MakeDateDDMMYYYY(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    MakeTimeHHMM(local.tm_hour, local.tm_min, time);
    // The display texts are made from the fixed DDMMYYYY and HHMM forms, so the date and time must
    // be built first.
    DateToDisplay(date, shownDate, Forms().dateOrder);
    TimeToDisplay(time, shownTime, Forms().timeFormat);
    CDlgAddRemoveContact dialog(Contacts(), QString::fromLatin1(shownDate), QString::fromLatin1(shownTime), this);
    dialog.exec();
}

std::optional<ContactCells> CDlgRemoveListContacts::RunEditDialog(const ContactCells& fields)
{
    // The same steps as for fax lists, with the dialog that has the remove-list columns.
    return EditWith<CDlgEditRemoveContact>(this, fields);
}

std::optional<std::string> CDlgRemoveListContacts::RunDestinationDialog(const char* helpTopic)
{
    return DestinationFrom<CDlgDestinationRemoveList>(this, helpTopic);
}
