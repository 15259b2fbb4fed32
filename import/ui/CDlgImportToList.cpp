/*
 * Lets the operator pick or type the name of the list an import goes to. The constructor fills the
 * combo box from the catalogue of the chosen kind, and accept checks the text before it reaches
 * m_strListName. That member is set just before the dialog is accepted, so it is to be read after
 * an accepted run.
 */
#include "import/ui/CDlgImportToList.h"

#include <QStringList>

#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgImportToList.h"

namespace {

// The names of every list of the catalogue; a catalogue that cannot be read ends the
// program after its message.
QStringList CatalogueNames(ImportListKind kind, QWidget* parent)
{
    const bool faxLists = kind == ImportListKind::FaxList;
    const std::string path = theApp.m_szDatabaseFolder + (faxLists ? kFaxListsFile : kRemoveListsFile);
    int error = 0;
    DBHANDLE table = faxLists ? FaxListsDatabase_Open(path.c_str(), &error)
                              : RemoveLists_DatabaseOpen(path.c_str(), &error, "LISTNAME");
    // Both are tested: a handle that comes with an error code is not used either.
    if (!table || error != kListDbOk) {
        MessageBox::Show(parent, QStringLiteral("Error opening the database"), QMessageBox::Critical);
        EndProgramOnListFailure();
        // EndProgramOnListFailure may come back to its caller, so the empty list lets the
        // constructor finish with nothing to choose from.
        return {};
    }
    int count = 0;
    if ((faxLists ? FaxLists_GetRecCount(table, &count) : RemoveLists_GetRecCount(table, &count)) != kListDbOk) {
        MessageBox::Show(
            parent, QStringLiteral("Error getting the record count from the database."), QMessageBox::Critical);
        EndProgramOnListFailure();
        return {};
    }
    QStringList names;
    // Records are numbered from 1, so with a count of 3 the loop reads 1, 2 and 3. A record that
    // cannot be read is left out without a message, and the others are still offered.
    for (int recno = 1; recno <= count; ++recno) {
        if (faxLists) {
            FaxListEntry row {};
            if (FaxLists_GetItem(table, recno, &row) == kListDbOk)
                names << QString::fromUtf8(row.listName);
        } else {
            RemoveListEntry row {};
            if (RemoveLists_GetItem(table, recno, &row) == kListDbOk)
                names << QString::fromUtf8(row.listName);
        }
    }
    if (Database_Close(table, faxLists ? kKindFaxLists : kKindRemoveLists) != kListDbOk)
        MessageBox::Show(parent, QStringLiteral("Error closing the database."), QMessageBox::Warning);
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

CDlgImportToList::CDlgImportToList(ImportListKind kind, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgImportToList>())
    , m_kind(kind)
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    const bool faxList = kind == ImportListKind::FaxList;
    setWindowTitle(faxList ? QStringLiteral("Import to a Fax List") : QStringLiteral("Import to a Remove List"));
    m_ui->promptLabel->setText(faxList ? QStringLiteral("The name of the Fax List to import the data to:")
                                       : QStringLiteral("The name of the Remove List to import the data to:"));
    m_ui->listComboBox->addItems(CatalogueNames(kind, this));
    // An empty catalogue gives index -1, no selection; otherwise the first name in sorted order is
    // preselected.
    m_ui->listComboBox->setCurrentIndex(m_ui->listComboBox->count() > 0 ? 0 : -1);
    connect(m_ui->continueButton, &QPushButton::clicked, this, &CDlgImportToList::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgImportToList::reject);
}

CDlgImportToList::~CDlgImportToList() = default;

void CDlgImportToList::accept()
{
    const QString name = m_ui->listComboBox->currentText();
    QString refusal;
    // The check sees the trimmed name, while m_strListName below keeps the text as it was typed,
    // outer spaces included. A caller that needs the trimmed form has to trim it again.
    switch (CheckListName(TrimListName(name.toStdString()))) {
    case ListNameCheck::Ok:
        break;
    case ListNameCheck::Empty:
        refusal = m_kind == ImportListKind::FaxList
            ? QStringLiteral("Please specify a Fax List to import the data to.")
            : QStringLiteral("Please specify a Remove List to import the data to.");
        break;
    case ListNameCheck::TooLong:
        refusal = QStringLiteral("The list name cannot be longer than 100 characters.");
        break;
    case ListNameCheck::ForbiddenCharacter:
    case ListNameCheck::ControlCharacter:
        refusal = QString::fromUtf8(kListNameRuleMessage);
        break;
    }
    // A refusal leaves the dialog open with the typed text in place, so the operator can correct
    // it.
    if (!refusal.isEmpty()) {
        MessageBox::Show(this, refusal, QMessageBox::Warning);
        m_ui->listComboBox->setFocus();
        return;
    }
    m_strListName = name;
    CDlgCentered::accept();
}
