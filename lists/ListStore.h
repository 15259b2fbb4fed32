#pragma once

#include <string>
#include <vector>

#include "outside/listdb/ListDatabase.h"

class ListStoreMessages;

// The outcome of a list operation; the management windows turn it into their own messages.
enum class ListResult {
    Done,
    BadName, // fails the list-name rule
    FileExists, // a phone book or table of that name is already in the folder
    NameTaken, // the catalogue already holds the name
    NotFound, // no catalogue row of that name
    ReadFailed,
    WriteFailed,
    DeleteFailed,
    AssignmentFailed, // AssignList.dbf could not be opened, read or written
    MasterRemoveList, // the master remove list cannot be renamed or deleted
    CreateFailed,
    Refused, // the run was refused with its message before it changed anything
    Cancelled, // the operator cancelled
};

// Catalogue tables the management windows need.
enum class StoreTable { FaxLists, RemoveLists, MasterRemoveList, AssignList };

struct RepairReport {
    int masterRowsAdded = 0;
    int assignmentsAdded = 0; // fax lists that had no AssignList row
    int assignmentsReset = 0; // rows naming a remove list that does not exist
    int assignmentsRemoved = 0; // rows of fax lists that do not exist
    int countsCorrected = 0; // catalogue counts that were not their table's
    std::vector<std::string> brokenRows; // catalogue rows whose file is missing or not a plain name
};

// The rules every user of the list tables applies: file names, list names, creation of the
// missing tables, create, rename, delete, assign, the cached counts, and the repair of the
// store's invariants. Handles a window keeps open are passed in; other tables are opened
// and closed inside the operation.
class ListStore {
public:
    ListStore(std::string databaseFolder, ListStoreMessages& messages);

    const std::string& Folder() const { return m_folder; }
    std::string TablePath(const std::string& file) const { return m_folder + file; }

    // Announces a missing table, creates it empty and reports whether it had to; a table that
    // cannot be created ends the program after its message. A new master remove list is
    // entered in RmvLists.dbf at once.
    bool CreateIfMissing(StoreTable table);
    // Every table of the store, in the order the fax list window checks them.
    void CreateMissingTables();
    // Adds the master remove list's catalogue row unless it is there; 0 or the add's error.
    static int AddMasterRemoveListRow(DBHANDLE removeLists);

    ListResult CreateFaxList(DBHANDLE faxLists, DBHANDLE assignList, const std::string& name,
        const std::string& comment, const std::string& removeList);
    // A remove-list table that cannot be made takes its new catalogue row with it, after its
    // message.
    ListResult CreateRemoveList(DBHANDLE removeLists, const std::string& name);
    // The importers' creation, without refusal messages: true when the list was made, false
    // when its name is refused, its file exists, the catalogue holds the name or it could not
    // be made (nothing of it is left then).
    bool CreateFaxListIfNew(DBHANDLE faxLists, DBHANDLE assignList, const std::string& name, const std::string& comment,
        const std::string& removeList);
    bool CreateRemoveListIfNew(DBHANDLE removeLists, const std::string& name);
    ListResult RenameFaxList(DBHANDLE faxLists, DBHANDLE assignList, const std::string& oldName,
        const std::string& newName, const std::string& comment);
    ListResult RenameRemoveList(DBHANDLE removeLists, const std::string& oldName, const std::string& newName);
    // filesDeleted is false when the list's files could not all be removed (the rows are).
    ListResult DeleteFaxList(DBHANDLE faxLists, DBHANDLE assignList, const std::string& name, bool* filesDeleted);
    ListResult DeleteRemoveList(DBHANDLE removeLists, const std::string& name, bool* filesDeleted);
    // A fax list without an assignment row is left as it is.
    ListResult AssignRemoveList(const std::string& faxList, const std::string& removeList);

    // The rows of FaxLists.dbf; 0 when it is missing or cannot be read.
    int CountFaxLists() const;

    // A list's catalogue row by its name: Done, NotFound or ReadFailed.
    static ListResult FindFaxList(DBHANDLE faxLists, const std::string& name, FaxListEntry* row);
    static ListResult FindRemoveList(DBHANDLE removeLists, const std::string& name, RemoveListEntry* row);

    // Cached counts: the row is read, its count set and written back at the same number.
    ListResult WriteFaxListCount(DBHANDLE faxLists, const std::string& name, int count);
    ListResult WriteRemoveListCount(DBHANDLE removeLists, const std::string& name, int count);

    // Restores the invariants a management window relies on.
    RepairReport Repair();

private:
    ListResult ReassignRemoveList(const std::string& from, const std::string& to);

    std::string m_folder;
    ListStoreMessages& m_messages;
};
