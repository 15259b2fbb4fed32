/*
 * Keeps the contacts of one open list as rows in memory and carries out the window's commands on
 * rows and stored records together. Open fills the rows; edits and deletes then reach a record by
 * the number kept in its row, after Holds confirms it still is the contact shown. Deleted records
 * keep their slots until a pack, so their numbers are collected and the rows are afterwards
 * renumbered or read anew. Copy and move open a second table and write its count to the catalogue.
 * Questions, messages and the selection go through the feedback object.
 */
#include "lists/ContactsModel.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <ctime>

#include "lists/ContactTable.h"
#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/RecordFields.h"
#include "shell/FieldHelpers.h"

namespace {

constexpr int kSortLimit = 10000; // heading clicks are ignored above this many rows
constexpr int kRowByRowLimit = 2000; // larger selections are walked in place, then refilled
// Pattern and cell are both cut to this length before they are compared, so in longer texts the
// part beyond it has no influence on a match.
constexpr size_t kSearchedBytes = 63;

const char* const kNoSelections = "No selections.";
const char* const kNotFound = "Cannot find contact in the database.";
const char* const kDeleteWarning = "WARNING: Deleting contact(s) is permanent.\nAre you sure want to permanently "
                                   "delete selected contact(s)?";
const char* const kAccessError = "Error accessing the database.";

// The search compares without regard to case.
std::string Upper(std::string_view text)
{
    // Plain ASCII is raised in place, without a detour through UTF-16. One byte of 0x80 or above
    // sends the whole original text through QString, because letters outside ASCII take several
    // bytes in UTF-8. That result can be longer than the input: "ß" becomes "SS".
    std::string out(text);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    if (!ascii)
        out = QString::fromUtf8(text.data(), qsizetype(text.size())).toUpper().toStdString();
    return out;
}

} // namespace

// Nothing is opened here; the rows stay empty until Open. The feedback object is held by reference
// and must outlive the model. The folder gets its trailing separator now because paths are later
// made by plain concatenation.
ContactsModel::ContactsModel(ContactListKind kind, std::string databaseFolder, std::string listName,
    std::string tableFile, ContactsOwner owner, DisplayForms forms, ContactsFeedback& feedback)
    : m_kind(kind)
    , m_folder(WithTrailingSeparator(std::move(databaseFolder)))
    , m_listName(std::move(listName))
    , m_tableFile(std::move(tableFile))
    , m_owner(std::move(owner))
    , m_forms(forms)
    , m_feedback(feedback)
{
}

// Defined here and not in the header, where ContactTable is only declared: the unique_ptr needs
// the complete type to delete it.
ContactsModel::~ContactsModel() = default;

std::string ContactsModel::Caption() const
{
    return "[" + m_folder + m_tableFile + "]";
}

std::string ContactsModel::TablePath() const
{
    // The two kinds name their tables differently: "/data/" and "Clients.PHB" give "/data/Clients"
    // for a fax list, while a remove list keeps its ".DBF".
    const std::string path = m_folder + m_tableFile;
    return m_kind == ContactListKind::FaxList ? CutAtLastFullStop(path) : path;
}

std::string ContactsModel::CatalogueFile() const
{
    return m_kind == ContactListKind::FaxList ? kFaxListsFile : kRemoveListsFile;
}

void ContactsModel::Fatal(const std::string& text, NoticeIcon icon)
{
    // The message has to come before the call that ends the program. Callers still return straight
    // after Fatal, so none of them goes on with a failed table.
    m_feedback.Notice(text, icon);
    EndProgramOnListFailure();
}

bool ContactsModel::IsOpen() const
{
    return m_table && m_table->Handle();
}

bool ContactsModel::Open()
{
    // A missing table is told apart from one that fails to open, so that its message can name the
    // path.
    const std::string path = TablePath();
    if (!ContactTable::Exists(m_kind, path)) {
        Fatal(WithName("Cannot open '%s' database.", path));
        return false;
    }
    int error = 0;
    m_table = ContactTable::Open(m_kind, path, m_forms, &error);
    // An open counts as failed on either sign, no table or an error code. The pointer is then
    // cleared, so IsOpen stays false.
    if (!m_table || error != 0) {
        m_table.reset();
        Fatal("Error opening the database.", NoticeIcon::Stop);
        return false;
    }
    BusyCursor wait(m_feedback);
    return Fill();
}

bool ContactsModel::Fill()
{
    // The count is read before the observer hears of a reset: a failure here leaves the old rows
    // in place and no BeforeReset without its AfterReset.
    int count = 0;
    if (m_table->Count(&count) != kListDbOk) {
        Fatal(kAccessError, NoticeIcon::Stop);
        return false;
    }
    if (m_observer)
        m_observer->BeforeReset();
    m_rows.clear();
    m_deletedSlots.clear();
    m_rows.reserve(size_t(count));
    ContactCells cells;
    for (int recno = 1; recno <= count; ++recno) {
        // A deleted slot not yet packed away, or a record that cannot be read, has no row.
        if (m_table->Read(recno, &cells) != kListDbOk) {
            // Slots already deleted when the list was opened are noted too. A later pack drops
            // them together with those deleted in this window, and both shift the numbers of the
            // records behind them.
            m_deletedSlots.push_back(recno);
            continue;
        }
        // All cells of a row share one string, each closed by '\0', which also keeps empty cells
        // in their place: "Ann", "" and "555" become "Ann\0\0555\0". Cell depends on this layout.
        Row_ row { recno, {} };
        for (const std::string& cell : cells) {
            row.packed += cell;
            row.packed += '\0';
        }
        m_rows.push_back(std::move(row));
    }
    if (m_observer)
        m_observer->AfterReset();
    return true;
}

bool ContactsModel::Refill()
{
    // The views are emptied before the pack, since the old rows carry record numbers that the pack
    // makes stale. The pack's result is not needed: if deleted slots remain, Fill skips them and
    // notes them again. The rows come back in record order.
    if (m_observer)
        m_observer->BeforeReset();
    m_rows.clear();
    if (m_observer)
        m_observer->AfterReset();
    m_table->Pack();
    return Fill();
}

int ContactsModel::Close()
{
    if (!IsOpen())
        return 0;
    BusyCursor wait(m_feedback);
    // The count must be read while the table is still open. It is one of record slots, so it can
    // exceed the number of rows.
    int count = 0;
    if (m_table->Count(&count) != kListDbOk) {
        m_feedback.Notice("Error accessing the database. Cannot get the record count", NoticeIcon::Stop);
        count = 0;
    }
    if (m_table->Close() != kListDbOk)
        m_feedback.Notice("Error closing the database.", NoticeIcon::None);
    // Dropped even when closing reported an error, so a second Close returns 0 at once.
    m_table.reset();
    return count;
}

std::string_view ContactsModel::Cell(int row, int column) const
{
    // Walks from one '\0' to the next. For column 2 of "Ann\0\0555\0" the start goes from 0 to 4
    // to 5 and the end is 8, giving "555". A column past the last gives an empty text; the row
    // itself must exist. The view points into the row's string and must not be used after that row
    // is changed, moved or removed.
    std::string_view packed = m_rows[size_t(row)].packed;
    size_t start = 0;
    for (int c = 0; c < column; ++c) {
        start = packed.find('\0', start);
        if (start == std::string_view::npos)
            return {};
        ++start;
    }
    size_t end = packed.find('\0', start);
    return end == std::string_view::npos ? std::string_view {} : packed.substr(start, end - start);
}

ContactCells ContactsModel::Row(int row) const
{
    // Copies the texts, so the result stays valid after the row is removed, and has one cell for
    // each column of the kind.
    ContactCells cells;
    const size_t columns = ContactColumns(m_kind).size();
    for (size_t c = 0; c < columns; ++c)
        cells.emplace_back(Cell(row, int(c)));
    return cells;
}

void ContactsModel::InsertRow(int at, int recno, const ContactCells& cells)
{
    Row_ row { recno, {} };
    for (const std::string& cell : cells) {
        row.packed += cell;
        row.packed += '\0';
    }
    // The observer is called directly before and after the change, so that a view sees the old row
    // count in the first call and the new one in the second. RemoveRow keeps the same order.
    if (m_observer)
        m_observer->BeforeInsert(at);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    if (m_observer)
        m_observer->AfterInsert();
}

void ContactsModel::RemoveRow(int row)
{
    // Takes away the row alone; its record is deleted beforehand by the caller. The rows below
    // move up by one, which callers walking a selection must allow for.
    if (m_observer)
        m_observer->BeforeRemove(row);
    m_rows.erase(m_rows.begin() + row);
    if (m_observer)
        m_observer->AfterRemove();
}

void ContactsModel::PackAndRenumber()
{
    // After a failed pack the slots are still there, so the row numbers and the list of deleted
    // slots both stay as they are.
    if (m_table->Pack() != kListDbOk)
        return;
    // The binary search below needs ascending numbers, but slots are noted in the order of the
    // deleted rows, which after a sort or an add is not record order.
    std::sort(m_deletedSlots.begin(), m_deletedSlots.end());
    for (Row_& row : m_rows) {
        // Each record moves down by the number of deleted slots before it. With slots 2 and 5
        // deleted, record 1 stays 1, record 3 becomes 2 and record 7 becomes 5. This relies on the
        // pack keeping the order of the remaining records.
        auto before = std::lower_bound(m_deletedSlots.begin(), m_deletedSlots.end(), row.recno);
        row.recno -= int(before - m_deletedSlots.begin());
    }
    m_deletedSlots.clear();
}

AddOutcome ContactsModel::AddContact(const ContactCells& fields)
{
    ContactCells cells = fields;
    // The dialog supplies just the editable columns; the others are added as empty texts so that
    // the table gets a full row.
    cells.resize(ContactColumns(m_kind).size());
    int error = 0;
    int result = m_table->Add(cells, &error);
    // Tested before the general result, because a duplicate has its own message and outcome.
    if (error == kListDbAlreadyStored) {
        m_feedback.Notice(
            "Cannot add the new contact.\nThis record already exists in the database.", NoticeIcon::Exclamation);
        return AddOutcome::AlreadyStored;
    }
    int count = 0;
    ContactCells stored;
    // The new record is taken from the last slot, so the count serves as its number. It is read
    // back so that the row shows the texts as stored, not as typed.
    if (result != kListDbOk || error != 0 || m_table->Count(&count) != kListDbOk
        || m_table->Read(count, &stored) != kListDbOk) {
        m_feedback.Notice("Cannot add the new contact.\nError writting the database.", NoticeIcon::Exclamation);
        return AddOutcome::Failed;
    }
    // The row goes to the top although its record is the last one; the current sort order is not
    // applied to it.
    InsertRow(0, count, stored);
    return AddOutcome::Stored;
}

void ContactsModel::Edit()
{
    const std::vector<int> selected = m_feedback.SelectedRows();
    if (selected.empty()) {
        m_feedback.Notice("Please select one item from the list.", NoticeIcon::None);
        return;
    }
    if (selected.size() > 1) {
        m_feedback.Notice("Please select only one item from the list.", NoticeIcon::None);
        return;
    }
    const int row = selected.front();
    const int recno = RecordNumber(row);
    ContactCells cells = Row(row);
    // The stored record may have changed since the row was read. Without this check the edit could
    // overwrite a different contact.
    if (!m_table->Holds(recno, cells)) {
        m_feedback.Notice(kNotFound, NoticeIcon::None);
        return;
    }
    // Cutting the row to its first cells works because the editable columns come first.
    cells.resize(size_t(EditableColumnCount(m_kind)));
    std::optional<ContactCells> edited = m_feedback.EditContact(cells);
    if (!edited)
        return;
    // The record itself does not count as a duplicate of its own edit.
    if (m_table->FindOtherSame(*edited, recno) != 0) {
        m_feedback.Notice(
            "Cannot modify the information.\nThis record already exists in the database.", NoticeIcon::Exclamation);
        return;
    }
    ContactCells written;
    if (m_table->Modify(recno, *edited, &written) != kListDbOk) {
        m_feedback.Notice("Cannot modify the information.\nError writting the database.", NoticeIcon::Exclamation);
        return;
    }
    // The row is rebuilt from what Modify wrote, so columns the dialog does not show are brought
    // up to date as well. It keeps its place even if the edit changes the text the rows are sorted
    // by.
    m_rows[size_t(row)].packed.clear();
    for (const std::string& cell : written) {
        m_rows[size_t(row)].packed += cell;
        m_rows[size_t(row)].packed += '\0';
    }
    if (m_observer)
        m_observer->RowChanged(row);
}

bool ContactsModel::DeleteRecordOfRow(int row)
{
    const int recno = RecordNumber(row);
    if (!m_table->Holds(recno, Row(row))) {
        Fatal(kNotFound);
        return false;
    }
    if (m_table->Delete(recno) != kListDbOk) {
        Fatal("Error deleting from the database.");
        return false;
    }
    // The slot stays until a pack, so the numbers in all other rows remain valid while a selection
    // is being deleted. The row is left to the caller.
    m_deletedSlots.push_back(recno);
    return true;
}

void ContactsModel::Delete()
{
    const std::vector<int> selected = m_feedback.SelectedRows();
    if (selected.empty()) {
        m_feedback.Notice(kNoSelections, NoticeIcon::None);
        return;
    }
    if (!m_feedback.Ask(kDeleteWarning))
        return;
    ProgressSteps progress(&m_feedback, int(selected.size()));
    BusyCursor wait(m_feedback);
    if (selected.size() <= size_t(kRowByRowLimit)) {
        int removed = 0;
        for (int s : selected) {
            // The selection is ascending, so each earlier removal has moved the remaining rows up
            // by one: rows 3, 5 and 6 are removed as 3, 4 and 4.
            const int row = s - removed;
            if (!DeleteRecordOfRow(row))
                return;
            RemoveRow(row);
            ++removed;
            progress.Advance();
        }
        PackAndRenumber();
    } else {
        // Here the rows stay where they are during the walk, so the selected indexes hold without
        // correction. One refill then replaces thousands of single removals, each of which would
        // shift the rows behind it and notify the observer.
        for (int row : selected) {
            if (!DeleteRecordOfRow(row))
                return;
            progress.Advance();
        }
        Refill();
    }
    // The old row indexes now stand for other contacts, so the selection is cleared.
    m_feedback.SelectRows({});
}

void ContactsModel::Search()
{
    std::optional<SearchRequest> request = m_feedback.AskSearch();
    if (!request)
        return;
    const int column = SearchColumn(m_kind, request->searchBy);
    // The pattern is prepared once before the loop; each cell gets the same cut and the same
    // upper-casing, in the same order, so that the two are comparable.
    const std::string pattern = Upper(text::Utf8Prefix(request->pattern, kSearchedBytes));
    std::vector<int> matches;
    for (int row = 0; row < RowCount(); ++row)
        if (MatchPattern(Upper(text::Utf8Prefix(Cell(row, column), kSearchedBytes)).c_str(), pattern.c_str()))
            matches.push_back(row);
    m_feedback.SelectRows(matches);
    if (matches.empty()) {
        m_nFindPos = 0;
        m_feedback.Notice("No matches found.", NoticeIcon::Exclamation);
        return;
    }
    m_feedback.ShowRow(matches.front());
    // Stored as row plus one, because 0 means that no walk is under way and row 0 is a possible
    // match.
    m_nFindPos = matches.front() + 1;
}

void ContactsModel::FindNext()
{
    if (m_nFindPos == 0)
        return;
    // The walk follows the selection as it is now, not the matches Search found, so rows the user
    // has since selected or deselected are taken into account.
    const std::vector<int> selected = m_feedback.SelectedRows();
    // Finds the first selected row at or after the remembered one. With rows 4, 9 and 12 selected
    // and position 10, row 9 is shown and 13 stored; the next call shows 12 and stores 0, which
    // ends the walk.
    auto shown = std::lower_bound(selected.begin(), selected.end(), m_nFindPos - 1);
    if (shown == selected.end()) {
        m_nFindPos = 0;
        return;
    }
    m_feedback.ShowRow(*shown);
    auto next = shown + 1;
    m_nFindPos = next == selected.end() ? 0 : *next + 1;
}

bool ContactsModel::ReadCatalogueRow(DBHANDLE catalogue, const std::string& name, std::string* path)
{
    // Record number 0 means that the name is not in the catalogue. The conditions below stop at
    // the first failure, so *path is to be used only when the result is true.
    const int recno = m_kind == ContactListKind::FaxList ? FaxLists_SearchListName(catalogue, name.c_str())
                                                         : RemoveLists_SearchListName(catalogue, name.c_str());
    if (m_kind == ContactListKind::FaxList) {
        FaxListEntry row;
        return recno != 0 && FaxLists_GetItem(catalogue, recno, &row) == kListDbOk
            && PhoneBookPathOf(m_folder, row, path);
    }
    RemoveListEntry row;
    return recno != 0 && RemoveLists_GetItem(catalogue, recno, &row) == kListDbOk
        && RemoveListPathOf(m_folder, row, path);
}

void ContactsModel::WriteDestinationCount(const std::string& name, int count)
{
    DBHANDLE catalogue = m_owner.catalogue;
    const std::string file = CatalogueFile();
    const bool fax = m_kind == ContactListKind::FaxList;
    const int recno
        = fax ? FaxLists_SearchListName(catalogue, name.c_str()) : RemoveLists_SearchListName(catalogue, name.c_str());
    // A name no longer in the catalogue is no error: nothing is written, but the owner's display
    // is still updated below.
    if (recno != 0) {
        FaxListEntry faxRow;
        RemoveListEntry removeRow;
        if ((fax ? FaxLists_GetItem(catalogue, recno, &faxRow) : RemoveLists_GetItem(catalogue, recno, &removeRow))
            != kListDbOk) {
            Fatal(WithName("Error in the '%s' database.", file));
            return;
        }
        // The count is set in both structures to avoid a branch; the one matching the kind was
        // read above and is the one written. Reading the whole row first keeps its other fields
        // unchanged.
        faxRow.contactCount = removeRow.contactCount = count;
        if ((fax ? FaxLists_SetItem(catalogue, recno, &faxRow) : RemoveLists_SetItem(catalogue, recno, &removeRow))
            != kListDbOk) {
            Fatal(WithName("Error writing in the '%s' database.", file));
            return;
        }
    }
    if (m_owner.updateContactCount)
        m_owner.updateContactCount(name, count);
}

void ContactsModel::CopyToList()
{
    CopyOrMove(false);
}

void ContactsModel::MoveToList()
{
    CopyOrMove(true);
}

void ContactsModel::CopyOrMove(bool move)
{
    const bool fax = m_kind == ContactListKind::FaxList;
    const std::vector<int> selected = m_feedback.SelectedRows();
    if (selected.empty()) {
        m_feedback.Notice(kNoSelections, NoticeIcon::None);
        return;
    }
    const char* topic = fax ? (move ? "Move_contacts_to_a_Fax_list.htm" : "Copy_contacts_to_a_Fax_List.htm")
                            : (move ? "Move_to_a_Remove_List.htm" : "Copy_to_a_Remove_List.htm");
    std::optional<std::string> destination = m_feedback.ChooseDestination(topic);
    if (!destination)
        return;
    // A move deletes from this list, so it asks the same question as Delete, before anything is
    // opened or written.
    if (move && !m_feedback.Ask(kDeleteWarning))
        return;
    // Only a move removes rows, so a copy needs no in-place walk however large the selection is.
    const bool inPlace = move && selected.size() > size_t(kRowByRowLimit);
    ProgressSteps progress(&m_feedback, inPlace ? RowCount() : int(selected.size()));

    std::string path;
    if (!ReadCatalogueRow(m_owner.catalogue, *destination, &path)) {
        Fatal(fax ? "Error in FaxLists.dbf" : "Error in RmvLists.dbf");
        return;
    }
    // Has to be settled before the destination is opened, as it would otherwise be this list's own
    // table opened a second time.
    if (*destination == m_listName) {
        m_feedback.Notice(fax
                ? "The two fax lists selected are identical.\nYou must select two different fax lists."
                : "The two Remove lists selected are identical.\nPlease select two different Remove lists.",
            NoticeIcon::None);
        return;
    }
    if (!ContactTable::Exists(m_kind, path)) {
        Fatal(WithName("Cannot open '%s' database.", *destination));
        return;
    }
    int error = 0;
    std::unique_ptr<ContactTable> target = ContactTable::Open(m_kind, path, m_forms, &error);
    if (!target || error != 0) {
        if (fax)
            Fatal(WithName("Error opening '%s' database.", *destination));
        else
            Fatal("Error opening the database.", NoticeIcon::Stop);
        return;
    }

    BusyCursor wait(m_feedback);
    int removed = 0;
    for (int s : selected) {
        // The same correction as in Delete. In a copy nothing is removed, so the index stays that
        // of the selection.
        const int row = inPlace ? s : s - removed;
        // Cells and name are copied out because RemoveRow destroys the string they come from.
        const ContactCells cells = Row(row);
        const std::string name(Cell(row, NameColumn(m_kind)));
        int addError = 0;
        const int result = target->Add(cells, &addError);
        // A contact the destination already holds counts as arrived: a move deletes it here
        // although nothing was added there. Adding comes before deleting, so a failed add never
        // costs the contact.
        const bool inDestination = addError == kListDbAlreadyStored || (result == kListDbOk && addError == 0);
        if (addError == kListDbAlreadyStored)
            m_feedback.Notice(WithName("Cannot copy the '%s' contact. It already exists.", name), NoticeIcon::None);
        else if (!inDestination)
            // A contact that did not reach the destination stays in this list.
            m_feedback.Notice(WithName("Cannot copy the '%s' contact.", name), NoticeIcon::Exclamation);
        if (move && inDestination) {
            const int recno = RecordNumber(row);
            // Unlike in Delete, a mismatch or a failed deletion does not end the program: the
            // contact stays in this list as well, and the loop goes on with the next row.
            if (!m_table->Holds(recno, cells)) {
                m_feedback.Notice(kNotFound, NoticeIcon::None);
            } else if (m_table->Delete(recno) != kListDbOk) {
                m_feedback.Notice("Error deleting from the database.", NoticeIcon::None);
            } else {
                m_deletedSlots.push_back(recno);
                if (!inPlace) {
                    RemoveRow(row);
                    ++removed;
                }
            }
        }
        progress.Advance();
    }
    // Packing waits until the loop is over, because it changes the record numbers that the
    // remaining rows still use.
    if (move) {
        if (inPlace) {
            if (!Refill())
                return;
        } else {
            PackAndRenumber();
        }
        m_feedback.SelectRows({});
    }

    // Taken from the destination after all additions and before it is closed; the catalogue gets
    // this figure, not one computed from the selection.
    int count = 0;
    if (target->Count(&count) != kListDbOk) {
        Fatal(WithName("Cannot read the '%s' Phone Book.", *destination));
        return;
    }
    if (target->Close() != kListDbOk)
        m_feedback.Notice("Error closing the database.", NoticeIcon::None);
    WriteDestinationCount(*destination, count);
}

void ContactsModel::CopyToAssignedRemoveList()
{
    // The clock is read once, so all contacts of one copy carry the same date and time of removal.
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char date[16] = {}, time[16] = {};
    // The tm structure counts years from 1900 and months from 0, hence the two additions.
    MakeDateDDMMYYYY(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    MakeTimeHHMM(local.tm_hour, local.tm_min, time);

    const std::vector<int> selected = m_feedback.SelectedRows();
    if (selected.empty()) {
        m_feedback.Notice(kNoSelections, NoticeIcon::None);
        return;
    }
    const std::string removeListsPath = m_folder + kRemoveListsFile;
    if (Database_Exists(removeListsPath.c_str()) == kListDbMissing) {
        m_feedback.Notice("Cannot find the RmvLists.dbf.", NoticeIcon::None);
        return;
    }
    AssignListEntry assignment;
    memset(&assignment, 0, sizeof assignment);
    // The record serves as search key first and is then overwritten by the assignment found.
    // Zeroing it leaves no stray bytes around the name.
    SetField(assignment.faxListName, m_listName);
    const int assigned = AssignList_Search(m_owner.assignList, &assignment, 1);
    if (assigned == 0 || AssignList_GetItem(m_owner.assignList, assigned, &assignment) != kListDbOk) {
        Fatal("Error in AssignList.dbf");
        return;
    }
    const std::string removeList(FieldText(assignment.removeListName));
    if (!m_feedback.ConfirmCopyToRemoveList(removeList))
        return;

    BusyCursor wait(m_feedback);
    ProgressSteps progress(&m_feedback, int(selected.size()));
    int error = 0;
    // The owner's catalogue is the one of the fax lists here, so the remove lists' catalogue is
    // opened separately and has to be closed on the ways out below.
    DBHANDLE catalogue = RemoveLists_DatabaseOpen(removeListsPath.c_str(), &error, "LISTNAME");
    if (!catalogue || error != 0) {
        Fatal(WithName("Error opening the '%s' database.", kRemoveListsFile));
        return;
    }
    std::string path;
    const int recno = RemoveLists_SearchListName(catalogue, removeList.c_str());
    RemoveListEntry entry;
    if (recno == 0 || RemoveLists_GetItem(catalogue, recno, &entry) != kListDbOk
        || !RemoveListPathOf(m_folder, entry, &path)) {
        Database_Close(catalogue, kKindRemoveLists);
        Fatal("Error in RmvLists.dbf");
        return;
    }
    // The catalogue is needed only to find the table's path, so it is closed during the copying
    // and opened again for the new count.
    if (Database_Close(catalogue, kKindRemoveLists) != kListDbOk)
        m_feedback.Notice("Error closing RmvLists.dbf.", NoticeIcon::None);

    DBHANDLE target = Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE");
    if (!target || error != 0) {
        m_feedback.Notice("Error opening the Remove database.", NoticeIcon::Stop);
        return;
    }
    for (int row : selected) {
        const ContactRecord contact = ContactRecordFromRow(Row(row), m_forms);
        RemoveContactRecord removed;
        // Fields that are not filled below stay zero. The copies take the size of the destination
        // field, so the contact's fields must be at least as long.
        memset(&removed, 0, sizeof removed);
        memcpy(removed.name, contact.name, sizeof removed.name);
        memcpy(removed.company, contact.company, sizeof removed.company);
        memcpy(removed.faxNumber, contact.faxNumber, sizeof removed.faxNumber);
        memcpy(removed.email, contact.email, sizeof removed.email);
        SetField(removed.dateRemoved, date);
        SetField(removed.timeRemoved, time);
        int addError = 0;
        Remove_AddItem(target, &removed, &addError);
        // A duplicate is reported and the loop continues, so one contact already stored does not
        // hold up the others.
        if (addError == kListDbAlreadyStored)
            m_feedback.Notice(WithName("Cannot copy the '%s' contact. It already exists.", FieldText(contact.name)),
                NoticeIcon::None);
        progress.Advance();
    }
    int count = 0;
    if (Remove_GetRecCount(target, &count) != kListDbOk) {
        Database_Close(target, kKindRemoveList);
        Fatal("Error in Remove database.", NoticeIcon::Stop);
        return;
    }
    if (Database_Close(target, kKindRemoveList) != kListDbOk)
        m_feedback.Notice("Error closing the Remove database.", NoticeIcon::Stop);

    catalogue = RemoveLists_DatabaseOpen(removeListsPath.c_str(), &error, "LISTNAME");
    if (!catalogue || error != 0) {
        Fatal("Error opening the database");
        return;
    }
    // Looked up again by name, since the record number from the first opening need not hold after
    // the catalogue was closed. The row is read afresh too, so that only its count changes. If the
    // list is gone by now, nothing is written.
    const int again = RemoveLists_SearchListName(catalogue, removeList.c_str());
    if (again != 0 && RemoveLists_GetItem(catalogue, again, &entry) == kListDbOk) {
        entry.contactCount = count;
        if (RemoveLists_SetItem(catalogue, again, &entry) != kListDbOk) {
            Database_Close(catalogue, kKindRemoveLists);
            Fatal("Error in RmvLists.dbf");
            return;
        }
    }
    if (Database_Close(catalogue, kKindRemoveLists) != kListDbOk)
        m_feedback.Notice("Error closing the RmvLists.dbf.", NoticeIcon::None);
}

bool ContactsModel::CanSortByHeader() const
{
    return RowCount() <= kSortLimit;
}

void ContactsModel::SortByHeader(int column)
{
    if (!CanSortByHeader())
        return;
    // A new column starts ascending, the same one again reverses. The sort column begins at -1, so
    // the first click on a heading is ascending.
    m_bAscending = column == m_nSortColumn ? !m_bAscending : true;
    m_nSortColumn = column;
    // A sort can move every row, so it is reported as a reset. SortItems does not notify the
    // observer itself. Record numbers travel with their rows, so later commands still reach the
    // right record.
    if (m_observer)
        m_observer->BeforeReset();
    SortItems(column, m_bAscending, 0, -1);
    if (m_observer)
        m_observer->AfterReset();
}

bool ContactsModel::SortItems(int column, bool ascending, int low, int high)
{
    if (column < 0 || size_t(column) >= ContactColumns(m_kind).size())
        return false;
    // An empty list gives -1 again here and ends at the range check below.
    if (high == -1)
        high = RowCount() - 1;
    if (high <= low)
        return false;
    // Exact byte comparison of the texts: numbers and dates sort as text ("10" before "9").
    const std::string pivot(Cell((low + high) / 2, column));
    // The pivot is a copy because the swaps below move the strings a view would point into. Both
    // tests are strict, so rows equal to the pivot stop both scans and a column of equal texts is
    // still split near the middle.
    auto before = [&](int row) { return ascending ? Cell(row, column) < pivot : Cell(row, column) > pivot; };
    auto after = [&](int row) { return ascending ? Cell(row, column) > pivot : Cell(row, column) < pivot; };
    int i = low, j = high;
    while (i <= j) {
        while (i < high && before(i))
            ++i;
        while (j > low && after(j))
            --j;
        if (i <= j) {
            // Rows with equal texts are not exchanged, but both indexes must still advance, or the
            // loop would not end.
            if (Cell(i, column) != Cell(j, column))
                std::swap(m_rows[size_t(i)], m_rows[size_t(j)]);
            ++i;
            --j;
        }
    }
    // Both indexes have moved at least once, so each part is smaller than the range and the
    // recursion ends. For "9", "10", "2" ascending, the pivot "10" changes places with "9"; then
    // rows 1 to 2 are sorted, giving "10", "2", "9". Equal texts may change their relative order.
    if (low < j)
        SortItems(column, ascending, low, j);
    if (i < high)
        SortItems(column, ascending, i, high);
    return true;
}
