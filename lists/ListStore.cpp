/*
 * Keeps the fax list catalogue, the remove list catalogue and the table that assigns remove lists
 * to fax lists in step with the files that hold the contacts. Most methods find a row by name in a
 * catalogue the caller has open, then change row, assignment and file in an order chosen so that a
 * refusal comes early or can be undone. Changes that start from a remove list open AssignList.dbf
 * themselves for that one step. Steps common to both catalogues are templates over the row type.
 * CreateMissingTables supplies absent tables, and Repair compares the catalogues with the files
 * and the assignments and mends what it can.
 */
#include "lists/ListStore.h"

#include <strings.h>

#include <cstring>
#include <set>

#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListStoreMessages.h"
#include "lists/RecordFields.h"
#include "outside/listdb/ListPaths.h"
#include "outside/listdb/RecordCodec.h"

namespace {

// List names are compared through this key, so "Sales" and "SALES" count as one name in SameName
// and in the sets that Repair builds.
std::string Folded(std::string_view name)
{
    return KeyOf(name, KeyForm::Upper);
}

bool SameName(const std::string& a, const std::string& b)
{
    return Folded(a) == Folded(b);
}

// What CreateIfMissing needs for one table: the file to look for, the warning before creating it,
// the error if that fails, and the call that creates it.
struct MissingTable {
    const char* file;
    const char* warning;
    const char* failure;
    int (*create)(const char*);
};

MissingTable MissingTableOf(StoreTable table)
{
    switch (table) {
    case StoreTable::FaxLists:
        return { kFaxListsFile, "Cannot find the FaxLists.dbf. It will be created.", "Cannot create the FaxLists.dbf.",
            FaxListDatabase_Create };
    case StoreTable::RemoveLists:
        return { kRemoveListsFile, "Cannot find the RmvLists.dbf. It will be created.",
            "Cannot create the RmvLists.dbf.", RemoveLists_DatabaseCreate };
    case StoreTable::MasterRemoveList:
        return { kMasterRemoveListFile, "Cannot find the MASTERREMOVELIST.dbf. It will be created.",
            "Cannot create the MASTERREMOVELIST.dbf.", Remove_DatabaseCreate };
    // AssignList leaves the switch and takes the return below, so the function gives a value on
    // every path. Having no default lets a compiler point out an enumerator that has no case.
    case StoreTable::AssignList:
        break;
    }
    return { kAssignListFile, "Cannot find the AssignList.dbf. It will be created.",
        "Cannot create the AssignList.dbf.", AssignList_DatabaseCreate };
}

// The calls of one catalogue table, so that the steps both catalogues share are written once.
template <class Row> struct Catalogue;
// The general template is only declared, so using a row type without a specialisation here fails
// to compile instead of calling the wrong table's functions.
template <> struct Catalogue<FaxListEntry> {
    static constexpr auto Count = FaxLists_GetRecCount;
    static constexpr auto Get = FaxLists_GetItem;
    static constexpr auto Set = FaxLists_SetItem;
    static constexpr auto Search = FaxLists_SearchListName;
};
template <> struct Catalogue<RemoveListEntry> {
    static constexpr auto Count = RemoveLists_GetRecCount;
    static constexpr auto Get = RemoveLists_GetItem;
    static constexpr auto Set = RemoveLists_SetItem;
    static constexpr auto Search = RemoveLists_SearchListName;
};

// The outcome of adding or rewriting a catalogue row: the unique name index refuses a taken name.
ListResult CatalogueWriteResult(int error)
{
    if (error == kListDbAlreadyStored)
        return ListResult::NameTaken;
    return error == kListDbOk ? ListResult::Done : ListResult::WriteFailed;
}

// Search gives 0 for a name it cannot find, and record numbers start at 1. The row may be used
// only when the result is Done; recno is also set when the read fails.
template <class Row> ListResult ReadNamedRow(DBHANDLE catalogue, const std::string& name, int* recno, Row* row)
{
    *recno = Catalogue<Row>::Search(catalogue, name.c_str());
    if (*recno == 0)
        return ListResult::NotFound;
    return Catalogue<Row>::Get(catalogue, *recno, row) == kListDbOk ? ListResult::Done : ListResult::ReadFailed;
}

// Checks the new name, finds the old name's row and writes it under the new name; prepare
// changes the row's other fields before it is written.
template <class Row, class Prepare>
ListResult RenameRow(DBHANDLE catalogue, const std::string& oldName, const std::string& newName, Prepare prepare)
{
    if (CheckListName(newName) != ListNameCheck::Ok)
        return ListResult::BadName;
    int recno = 0;
    Row row;
    ListResult read = ReadNamedRow(catalogue, oldName, &recno, &row);
    if (read != ListResult::Done)
        return read;
    // Another row holding the new name refuses it before anything is written.
    int other = Catalogue<Row>::Search(catalogue, newName.c_str());
    // Finding the row that is being renamed is no conflict. Saving a list under its unchanged name
    // therefore passes, which lets RenameFaxList change the comment alone.
    if (other != 0 && other != recno)
        return ListResult::NameTaken;
    prepare(&row);
    SetField(row.listName, newName);
    // The index can still refuse the name at this point, and CatalogueWriteResult turns that into
    // NameTaken instead of a plain write failure.
    return CatalogueWriteResult(Catalogue<Row>::Set(catalogue, recno, &row));
}

// Reads the whole row first and writes it back with one field changed, so the name, file and other
// fields keep their values.
template <class Row> ListResult WriteCount(DBHANDLE catalogue, const std::string& name, int count)
{
    int recno = 0;
    Row row;
    ListResult read = ReadNamedRow(catalogue, name, &recno, &row);
    if (read != ListResult::Done)
        return read;
    row.contactCount = count;
    // The name is not touched here, so a failed write is reported as WriteFailed without looking
    // for a taken name.
    return Catalogue<Row>::Set(catalogue, recno, &row) == kListDbOk ? ListResult::Done : ListResult::WriteFailed;
}

// Calls visit with every row that reads back; the others are passed over.
template <class Row, class Visit> void ForEachReadableRow(DBHANDLE catalogue, Visit visit)
{
    int count = 0;
    Catalogue<Row>::Count(catalogue, &count);
    for (int recno = 1; recno <= count; ++recno) {
        Row row;
        if (Catalogue<Row>::Get(catalogue, recno, &row) == kListDbOk)
            visit(row);
    }
}

// A count a catalogue row holds is its table's record count: one that an import or a copy
// cut short (a crash, a kill) left behind is set right.
template <class Row, class TableCount> int CorrectCounts(DBHANDLE catalogue, TableCount tableCount)
{
    int rows = 0;
    int corrected = 0;
    Catalogue<Row>::Count(catalogue, &rows);
    for (int recno = 1; recno <= rows; ++recno) {
        Row row;
        int count = 0;
        // A row is left alone when it cannot be read, when tableCount returns false because the
        // real count is unknown, or when the counts agree. With 120 stored and 95 in the table,
        // the row is rewritten with 95 and corrected goes up by one; with 95 in both, nothing is
        // written.
        if (Catalogue<Row>::Get(catalogue, recno, &row) != kListDbOk || !tableCount(row, &count)
            || count == row.contactCount)
            continue;
        row.contactCount = count;
        if (Catalogue<Row>::Set(catalogue, recno, &row) == kListDbOk)
            ++corrected;
    }
    return corrected;
}

// Runs an operation on AssignList.dbf opened for it alone; a close that fails fails the operation.
template <class Operation> ListResult WithOwnAssignList(const std::string& path, Operation operation)
{
    int error = 0;
    // Opened with the A_FAXLIST tag, as in Repair; the searches made on this handle look rows up
    // by fax list name.
    DBHANDLE assignList = AssignList_DatabaseOpen(path.c_str(), &error, "A_FAXLIST");
    if (!assignList)
        return ListResult::AssignmentFailed;
    ListResult result = operation(assignList);
    // The close runs whatever the operation returned, but its failure replaces only a Done result,
    // so an earlier and more telling error reaches the caller.
    if (Database_Close(assignList, kKindAssignList) != kListDbOk && result == ListResult::Done)
        result = ListResult::AssignmentFailed;
    return result;
}

void SetComment(FaxListEntry* row, const std::string& comment)
{
    // Cuts a long comment at kMaxListCommentLength instead of refusing it. A comment three
    // characters over the limit loses its last three, and a shorter or empty one goes in whole.
    SetField(row->comment, std::string_view(comment).substr(0, kMaxListCommentLength));
}

// Takes a just-added catalogue row out again when the list's files could not be made.
void RemoveRow(DBHANDLE catalogue, int kind, int recno)
{
    // A recno of 0 means the row was not found, so nothing is deleted. The pack runs only after a
    // successful delete, since a deleted record stays in the table as a marked one until then.
    if (recno > 0 && Database_DeleteItem(catalogue, kind, recno) == kListDbOk)
        Database_Pack(catalogue, kind);
}

} // namespace

ListStore::ListStore(std::string databaseFolder, ListStoreMessages& messages)
    : m_folder(WithTrailingSeparator(std::move(databaseFolder)))
    , m_messages(messages)
{
}

void ListStore::CreateMissingTables()
{
    // The order matters: creating the master remove list's table adds a row to RmvLists.dbf, so
    // that catalogue has to exist first.
    for (StoreTable table :
        { StoreTable::FaxLists, StoreTable::RemoveLists, StoreTable::MasterRemoveList, StoreTable::AssignList })
        CreateIfMissing(table);
}

// Returns true when the table was absent, not when it was created: both failure paths also return
// true if EndProgramOnListFailure comes back.
bool ListStore::CreateIfMissing(StoreTable table)
{
    MissingTable missing = MissingTableOf(table);
    std::string path = TablePath(missing.file);
    if (Database_Exists(path.c_str()) == kListDbOk)
        return false;
    m_messages.Warning(missing.warning);
    if (missing.create(path.c_str()) != kListDbOk) {
        m_messages.Error(missing.failure);
        EndProgramOnListFailure();
        return true;
    }
    // A new master table also needs its catalogue row, or it could not be found by name like the
    // other remove lists. The catalogue is opened just for this.
    if (table == StoreTable::MasterRemoveList) {
        int error = 0;
        DBHANDLE removeLists = RemoveLists_DatabaseOpen(TablePath(kRemoveListsFile).c_str(), &error, "LISTNAME");
        if (!removeLists) {
            m_messages.Error("Error opening the RmvLists.dbf.");
            EndProgramOnListFailure();
            return true;
        }
        AddMasterRemoveListRow(removeLists);
        // A failed close is reported and the program goes on, whereas failing to create the table
        // or open the catalogue calls EndProgramOnListFailure.
        if (Database_Close(removeLists, kKindRemoveLists) != kListDbOk)
            m_messages.Error("Error closing the RmvLists database.");
    }
    return true;
}

// Returns the error of the add, so kListDbOk means that the row is new. Repair relies on this to
// count only rows it really added, not a master row that was there already.
int ListStore::AddMasterRemoveListRow(DBHANDLE removeLists)
{
    RemoveListEntry row {};
    SetField(row.listName, kMasterRemoveListName);
    SetField(row.databaseFile, kMasterRemoveListFile);
    int error = 0;
    RemoveLists_AddList(removeLists, &row, &error);
    return error;
}

ListResult ListStore::CreateFaxList(DBHANDLE faxLists, DBHANDLE assignList, const std::string& requestedName,
    const std::string& comment, const std::string& removeList)
{
    // The trimmed name is used for the check, the file, the row and the assignment, so all of them
    // carry the same text.
    std::string name = TrimListName(requestedName);
    if (CheckListName(name) != ListNameCheck::Ok)
        return ListResult::BadName;
    // This path has no extension, and the phone book calls in this method take it that way; the
    // catalogue row stores the file name with kPhoneBookExtension.
    std::string phoneBook = TablePath(name);
    if (CL_PhoneBookExists(phoneBook.c_str()))
        return ListResult::FileExists;

    FaxListEntry row {};
    SetField(row.listName, name);
    SetField(row.phoneBookFile, name + kPhoneBookExtension);
    SetComment(&row, comment);
    int error = 0;
    // The row goes in before the phone book is made, so a name the index refuses returns here with
    // no file to clean up.
    FaxLists_AddList(faxLists, &row, &error);
    if (error != kListDbOk)
        return CatalogueWriteResult(error);
    // Looked up now because the undo steps below need the record number. If the search gives 0,
    // RemoveRow does nothing.
    int recno = FaxLists_SearchListName(faxLists, name.c_str());

    // Invariant: row, phone book and assignment exist together or not at all.
    if (CL_CreatePhoneBook(phoneBook.c_str()) != kListDbOk) {
        RemoveRow(faxLists, kKindFaxLists, recno);
        return ListResult::CreateFailed;
    }
    AssignListEntry assignment {};
    SetField(assignment.faxListName, name);
    // An empty removeList means the master list, so a new fax list never starts with an empty
    // assignment.
    SetField(assignment.removeListName, removeList.empty() ? kMasterRemoveListName : removeList);
    int added = AssignList_Add(assignList, &assignment);
    if (added == kListDbAlreadyStored) {
        // A row left behind by an older list of this name: it now belongs to the new one.
        int stale = AssignList_Search(assignList, &assignment, 1);
        // If the search finds no row after all, added keeps its kListDbAlreadyStored value and the
        // undo below runs.
        added = stale > 0 ? AssignList_SetItem(assignList, stale, &assignment) : added;
    }
    // Undoes the earlier steps in reverse, first the phone book and then the catalogue row.
    if (added != kListDbOk) {
        CL_DeletePhoneBook(phoneBook.c_str());
        RemoveRow(faxLists, kKindFaxLists, recno);
        return ListResult::AssignmentFailed;
    }
    return ListResult::Done;
}

ListResult ListStore::CreateRemoveList(DBHANDLE removeLists, const std::string& requestedName)
{
    std::string name = TrimListName(requestedName);
    if (CheckListName(name) != ListNameCheck::Ok)
        return ListResult::BadName;
    std::string table = TablePath(name + kRemoveListExtension);
    // Only a clear "missing" answer lets the list be made. Any other result, an error included,
    // counts as an existing file, so a table that could not be examined is not overwritten.
    if (Database_Exists(table.c_str()) != kListDbMissing)
        return ListResult::FileExists;

    RemoveListEntry row {};
    SetField(row.listName, name);
    SetField(row.databaseFile, name + kRemoveListExtension);
    int error = 0;
    // As with fax lists, the row comes first: a name refused by the index returns before any table
    // is created.
    RemoveLists_AddList(removeLists, &row, &error);
    if (error != kListDbOk)
        return CatalogueWriteResult(error);
    if (Remove_DatabaseCreate(table.c_str()) != kListDbOk) {
        // The catalogue must not name a table that does not exist.
        RemoveRow(removeLists, kKindRemoveLists, RemoveLists_SearchListName(removeLists, name.c_str()));
        m_messages.Error(WithName("Cannot create the '%s' database.", name));
        return ListResult::CreateFailed;
    }
    return ListResult::Done;
}

bool ListStore::CreateFaxListIfNew(DBHANDLE faxLists, DBHANDLE assignList, const std::string& name,
    const std::string& comment, const std::string& removeList)
{
    // Every reason for not creating the list, from a bad name to a failed assignment, becomes
    // false; callers that must tell them apart use CreateFaxList.
    return CreateFaxList(faxLists, assignList, name, comment, removeList) == ListResult::Done;
}

bool ListStore::CreateRemoveListIfNew(DBHANDLE removeLists, const std::string& name)
{
    return CreateRemoveList(removeLists, name) == ListResult::Done;
}

ListResult ListStore::RenameFaxList(DBHANDLE faxLists, DBHANDLE assignList, const std::string& oldName,
    const std::string& requestedName, const std::string& comment)
{
    // The catalogue first: a refused name then changes nothing. The file keeps its name.
    std::string newName = TrimListName(requestedName);
    // The new comment travels in the same write as the new name, so a refused name leaves the old
    // comment in place too.
    ListResult renamed
        = RenameRow<FaxListEntry>(faxLists, oldName, newName, [&](FaxListEntry* row) { SetComment(row, comment); });
    if (renamed != ListResult::Done)
        return renamed;

    // Assignments refer to a fax list by its name, so the row is searched under the old name and
    // has to follow the rename.
    AssignListEntry assignment {};
    SetField(assignment.faxListName, oldName);
    int a = AssignList_Search(assignList, &assignment, 1);
    if (a == 0) {
        // Every fax list has its assignment row; one that lost it gets the master list.
        SetField(assignment.faxListName, newName);
        SetField(assignment.removeListName, kMasterRemoveListName);
        return AssignList_Add(assignList, &assignment) == kListDbOk ? ListResult::Done : ListResult::AssignmentFailed;
    }
    // Reads the full row before changing the fax list name, so the remove list assigned to it is
    // kept.
    if (AssignList_GetItem(assignList, a, &assignment) != kListDbOk)
        return ListResult::AssignmentFailed;
    SetField(assignment.faxListName, newName);
    return AssignList_SetItem(assignList, a, &assignment) == kListDbOk ? ListResult::Done
                                                                       : ListResult::AssignmentFailed;
}

ListResult ListStore::RenameRemoveList(
    DBHANDLE removeLists, const std::string& oldName, const std::string& requestedName)
{
    // The master list's name is fixed because new, repaired and reassigned rows all point to it
    // through kMasterRemoveListName; renaming it would leave them naming no list.
    if (IsMasterRemoveList(oldName))
        return ListResult::MasterRemoveList;
    std::string newName = TrimListName(requestedName);
    ListResult renamed = RenameRow<RemoveListEntry>(removeLists, oldName, newName, [](RemoveListEntry*) {});
    if (renamed != ListResult::Done)
        return renamed;
    // Assignments hold the remove list's name as text, so each one with the old name is rewritten
    // once the catalogue has accepted the new one.
    return ReassignRemoveList(oldName, newName);
}

// Points each assignment that names the remove list from at the list to instead, and returns Done
// when none does. Used for renames and, with the master list as target, before a delete.
ListResult ListStore::ReassignRemoveList(const std::string& from, const std::string& to)
{
    return WithOwnAssignList(TablePath(kAssignListFile), [&](DBHANDLE assignList) {
        int count = 0;
        if (AssignList_GetRecCount(assignList, &count) != kListDbOk)
            return ListResult::AssignmentFailed;
        // One walk over the rows: each row changes at most once, also when the new name equals
        // the old one but for case.
        for (int recno = 1; recno <= count; ++recno) {
            AssignListEntry row;
            int read = AssignList_GetItem(assignList, recno, &row);
            // Deleted records still take up record numbers until a pack, so they are expected here
            // and skipped; any other read error ends the walk.
            if (read == kListDbDeletedRecord)
                continue;
            if (read != kListDbOk)
                return ListResult::AssignmentFailed;
            if (!SameName(FieldText(row.removeListName), from))
                continue;
            SetField(row.removeListName, to);
            if (AssignList_SetItem(assignList, recno, &row) != kListDbOk)
                return ListResult::AssignmentFailed;
        }
        return ListResult::Done;
    });
}

// Done with filesDeleted false means that the list is gone from the catalogue but its phone book
// could not be deleted. The flag starts as true, so it says something only when the result is
// Done.
ListResult ListStore::DeleteFaxList(DBHANDLE faxLists, DBHANDLE assignList, const std::string& name, bool* filesDeleted)
{
    *filesDeleted = true;
    int recno = 0;
    FaxListEntry row;
    // The row is read before it is deleted because the phone book's file name is taken from it
    // further down.
    ListResult read = ReadNamedRow(faxLists, name, &recno, &row);
    if (read != ListResult::Done)
        return read;
    if (FaxLists_DeleteList(faxLists, recno) != kListDbOk)
        return ListResult::DeleteFailed;
    Database_Pack(faxLists, kKindFaxLists);

    AssignListEntry assignment {};
    SetField(assignment.faxListName, name);
    int a = AssignList_Search(assignList, &assignment, 1);
    // A list without an assignment row is no error, so 0 from the search simply moves on to the
    // file.
    if (a != 0 && Database_DeleteItem(assignList, kKindAssignList, a) != kListDbOk)
        return ListResult::AssignmentFailed;

    // A row's file name is outside input: only a plain name inside the folder is deleted.
    std::string phoneBook;
    if (!PhoneBookPathOf(m_folder, row, &phoneBook) || CL_DeletePhoneBook(phoneBook.c_str()) != kListDbOk)
        *filesDeleted = false;
    return ListResult::Done;
}

ListResult ListStore::DeleteRemoveList(DBHANDLE removeLists, const std::string& name, bool* filesDeleted)
{
    *filesDeleted = true;
    // The master list is refused before anything is read or changed: it is the list that the fax
    // lists of a deleted remove list fall back to.
    if (IsMasterRemoveList(name))
        return ListResult::MasterRemoveList;
    int recno = 0;
    RemoveListEntry row;
    ListResult read = ReadNamedRow(removeLists, name, &recno, &row);
    if (read != ListResult::Done)
        return read;
    // The fax lists move to the master list before their remove list goes, so no assignment
    // ever names a list that no longer exists.
    ListResult reassigned = ReassignRemoveList(FieldText(row.listName), kMasterRemoveListName);
    if (reassigned != ListResult::Done)
        return reassigned;
    // The record number found above still holds here, because the reassignment in between writes
    // only to AssignList.dbf.
    if (RemoveLists_DeleteList(removeLists, recno) != kListDbOk)
        return ListResult::DeleteFailed;
    std::string table;
    // Remove_DeleteDatabase gets the path without its extension, unlike Remove_DatabaseCreate,
    // which gets the full file name. A failure here only clears filesDeleted, since the catalogue
    // row is already deleted.
    if (!RemoveListPathOf(m_folder, row, &table)
        || Remove_DeleteDatabase(CutAtLastFullStop(table).c_str()) != kListDbOk)
        *filesDeleted = false;
    Database_Pack(removeLists, kKindRemoveLists);
    return ListResult::Done;
}

ListResult ListStore::AssignRemoveList(const std::string& faxList, const std::string& removeList)
{
    return WithOwnAssignList(TablePath(kAssignListFile), [&](DBHANDLE assignList) {
        AssignListEntry row {};
        SetField(row.faxListName, faxList);
        int recno = AssignList_Search(assignList, &row, 1);
        // A fax list with no assignment row is left as it is and reported as Done; no row is added
        // here.
        if (recno == 0)
            return ListResult::Done;
        if (AssignList_GetItem(assignList, recno, &row) != kListDbOk)
            return ListResult::AssignmentFailed;
        SetField(row.removeListName, removeList);
        return AssignList_SetItem(assignList, recno, &row) == kListDbOk ? ListResult::Done
                                                                        : ListResult::AssignmentFailed;
    });
}

int ListStore::CountFaxLists() const
{
    int error = 0;
    DBHANDLE faxLists = FaxListsDatabase_Open(TablePath(kFaxListsFile).c_str(), &error);
    // Failing to open or count the catalogue gives 0, the same answer as an empty catalogue, so
    // the result suits display better than decisions.
    if (!faxLists)
        return 0;
    int count = 0;
    if (FaxLists_GetRecCount(faxLists, &count) != kListDbOk)
        count = 0;
    Database_Close(faxLists, kKindFaxLists);
    return count;
}

ListResult ListStore::FindFaxList(DBHANDLE faxLists, const std::string& name, FaxListEntry* row)
{
    int recno = 0;
    return ReadNamedRow(faxLists, name, &recno, row);
}

ListResult ListStore::FindRemoveList(DBHANDLE removeLists, const std::string& name, RemoveListEntry* row)
{
    int recno = 0;
    return ReadNamedRow(removeLists, name, &recno, row);
}

ListResult ListStore::WriteFaxListCount(DBHANDLE faxLists, const std::string& name, int count)
{
    return WriteCount<FaxListEntry>(faxLists, name, count);
}

ListResult ListStore::WriteRemoveListCount(DBHANDLE removeLists, const std::string& name, int count)
{
    return WriteCount<RemoveListEntry>(removeLists, name, count);
}

// Works in a fixed order: the master row, the names of both catalogues, the assignments that
// depend on those names, and last the cached counts. A table that does not open is skipped along
// with the steps that need it.
RepairReport ListStore::Repair()
{
    RepairReport report;
    int error = 0;
    DBHANDLE faxLists = FaxListsDatabase_Open(TablePath(kFaxListsFile).c_str(), &error);
    DBHANDLE removeLists = RemoveLists_DatabaseOpen(TablePath(kRemoveListsFile).c_str(), &error, "LISTNAME");
    DBHANDLE assignList = AssignList_DatabaseOpen(TablePath(kAssignListFile).c_str(), &error, "A_FAXLIST");

    std::set<std::string> removeListNames;
    if (removeLists) {
        // The master row is added before the remove list names are collected, so that assignments
        // to the master list are recognised in the pass below.
        if (Database_Exists(TablePath(kMasterRemoveListFile).c_str()) == kListDbOk
            && AddMasterRemoveListRow(removeLists) == kListDbOk)
            ++report.masterRowsAdded;
        ForEachReadableRow<RemoveListEntry>(removeLists, [&](const RemoveListEntry& row) {
            removeListNames.insert(Folded(FieldText(row.listName)));
            std::string table;
            // A row whose file is absent, or whose file name RemoveListPathOf rejects, is only
            // reported; it stays in the catalogue and its name still counts as known.
            if (!RemoveListPathOf(m_folder, row, &table) || Database_Exists(table.c_str()) != kListDbOk)
                report.brokenRows.push_back(std::string(kRemoveListsFile) + ": " + FieldText(row.listName));
        });
    }

    std::vector<std::string> faxListNames;
    if (faxLists) {
        ForEachReadableRow<FaxListEntry>(faxLists, [&](const FaxListEntry& row) {
            faxListNames.push_back(FieldText(row.listName));
            std::string phoneBook;
            if (!PhoneBookPathOf(m_folder, row, &phoneBook) || !CL_PhoneBookExists(phoneBook.c_str()))
                report.brokenRows.push_back(std::string(kFaxListsFile) + ": " + FieldText(row.listName));
        });
    }

    // Both tables are needed: without the fax list names, known would be empty and every
    // assignment would look like an orphan and be deleted.
    if (assignList && faxLists) {
        std::set<std::string> known;
        for (const std::string& name : faxListNames)
            known.insert(Folded(name));
        std::set<std::string> assigned;
        int count = 0;
        AssignList_GetRecCount(assignList, &count);
        for (int recno = 1; recno <= count; ++recno) {
            AssignListEntry row;
            if (AssignList_GetItem(assignList, recno, &row) != kListDbOk)
                continue;
            std::string faxList = Folded(FieldText(row.faxListName));
            // Removes assignments of unknown fax lists and all but the first for a known one. With
            // rows for "Sales", "SALES" and an unknown "Old", the first is kept, the second fails
            // the insert and the third fails the lookup.
            if (!known.count(faxList) || !assigned.insert(faxList).second) {
                if (Database_DeleteItem(assignList, kKindAssignList, recno) == kListDbOk)
                    ++report.assignmentsRemoved;
                continue;
            }
            // Without an open remove list catalogue no names were collected, so the check is
            // skipped instead of resetting each assignment to the master list.
            if (removeLists && !removeListNames.count(Folded(FieldText(row.removeListName)))) {
                SetField(row.removeListName, kMasterRemoveListName);
                if (AssignList_SetItem(assignList, recno, &row) == kListDbOk)
                    ++report.assignmentsReset;
            }
        }
        // Gives the fax lists that ended the walk without an assignment one to the master list.
        // The sets hold folded keys, while faxListNames keeps the spelling that is stored.
        for (const std::string& name : faxListNames) {
            if (assigned.count(Folded(name)))
                continue;
            AssignListEntry row {};
            SetField(row.faxListName, name);
            SetField(row.removeListName, kMasterRemoveListName);
            if (AssignList_Add(assignList, &row) == kListDbOk)
                ++report.assignmentsAdded;
        }
        // The pack waits until the walk and the additions are over, because packing inside the
        // loop would shift the record numbers still to be visited.
        if (report.assignmentsRemoved > 0)
            Database_Pack(assignList, kKindAssignList);
    }

    if (faxLists)
        report.countsCorrected += CorrectCounts<FaxListEntry>(faxLists, [&](const FaxListEntry& row, int* count) {
            std::string path;
            int error = 0;
            // Returning false keeps the stored count, so a missing phone book, already listed
            // among the broken rows, is not written down as an empty one.
            if (!PhoneBookPathOf(m_folder, row, &path) || !CL_PhoneBookExists(path.c_str()))
                return false;
            DBHANDLE phoneBook = CL_OpenPhoneBook(path.c_str(), &error);
            bool counted = phoneBook && CL_GetRecCount(phoneBook, count) == kListDbOk;
            // The phone book is closed whether or not the count could be read, before the next
            // row's book is opened.
            if (phoneBook)
                CL_ClosePhoneBook(phoneBook);
            return counted;
        });
    if (removeLists)
        report.countsCorrected
            += CorrectCounts<RemoveListEntry>(removeLists, [&](const RemoveListEntry& row, int* count) {
                   std::string path;
                   int error = 0;
                   if (!RemoveListPathOf(m_folder, row, &path) || Database_Exists(path.c_str()) != kListDbOk)
                       return false;
                   // Each remove list is opened only to count it. Its handle closes as
                   // kKindRemoveList, the kind for a single list, whereas the catalogue itself
                   // closes as kKindRemoveLists.
                   DBHANDLE table = Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE");
                   bool counted = table && Remove_GetRecCount(table, count) == kListDbOk;
                   if (table)
                       Database_Close(table, kKindRemoveList);
                   return counted;
               });

    if (assignList)
        Database_Close(assignList, kKindAssignList);
    if (removeLists)
        Database_Close(removeLists, kKindRemoveLists);
    if (faxLists)
        Database_Close(faxLists, kKindFaxLists);
    return report;
}
