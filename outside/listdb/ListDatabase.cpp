/*
 * Offers plain functions for phone books, fax lists, assign lists and remove lists over shared
 * table objects. An open call gets the table from TableRegistry and wraps it in a handle that the
 * caller owns until the close call. The functions of each family name their TableKind and pass on
 * to generic helpers, which check the handle, the pointers and the record number before they call
 * the table. Operations answer with a result code, while searches answer with a number where 0
 * means that nothing was found.
 */
#include "outside/listdb/ListDatabase.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/listdb/DbfFile.h"
#include "outside/listdb/IndexFile.h"
#include "outside/listdb/ListPaths.h"
#include "outside/listdb/SharedTable.h"
#include "outside/listdb/TableRegistry.h"

// One caller's opening of a table. The shared pointer keeps the table alive as long as the handle
// exists. bulkDepth counts the bulk sections begun through this handle and not yet ended, so that
// CloseTable ends just those.
struct ListDbHandle {
    std::shared_ptr<SharedTable> table;
    int bulkDepth = 0;
};

namespace {

// Adds the extension itself, so callers pass the path without it; "book.PHB" would be looked up as
// "book.PHB.PHB".
std::string PhoneBookFile(const char* path)
{
    return ResolveCaseInsensitive(std::string(path) + ".PHB");
}

// The path is used as given, while the open functions pass theirs through ResolveCaseInsensitive
// first.
int CreateTable(const std::string& path, TableKind kind)
{
    const TableSchema& schema = SchemaOf(kind);
    int result = DbfFile::Create(path, schema.DbfFields());
    if (result != kListDbOk)
        return result;
    // The index file is only a help: a table without one still opens and gets it back.
    std::shared_ptr<SharedTable> table;
    if (TableRegistry::Acquire(path, kind, &table) == kListDbOk)
        table->SaveIndex();
    return kListDbOk;
}

// The outcome goes to *error on success as well as on failure. The returned handle belongs to the
// caller, who must hand it to the close function of the same kind, since that is what deletes it.
DBHANDLE OpenTable(const std::string& path, TableKind kind, int* error)
{
    int ignored = 0;
    int* out = error ? error : &ignored;
    std::shared_ptr<SharedTable> table;
    *out = TableRegistry::Acquire(path, kind, &table);
    if (*out != kListDbOk)
        return nullptr;
    auto* handle = new ListDbHandle;
    handle->table = std::move(table);
    return handle;
}

// The tag is only checked: an unknown one fails the open, a null one is accepted, and neither is
// kept in the handle. The order of records is chosen anew in each call of Enumerate.
DBHANDLE OpenTableOnTag(const char* path, TableKind kind, int* error, const char* tag)
{
    if (!path || (tag && !SchemaOf(kind).FindTag(tag))) {
        if (error)
            *error = kListDbBadArgument;
        return nullptr;
    }
    return OpenTable(ResolveCaseInsensitive(path), kind, error);
}

// Refuses a null handle and one of another kind. Without this a phone book handle given to a fax
// list function would have its records copied in the wrong layout. A handle that was closed must
// not come here, as its memory is gone.
bool Is(DBHANDLE handle, TableKind kind)
{
    return handle && handle->table && handle->table->Kind() == kind;
}

int CloseTable(DBHANDLE handle, TableKind kind)
{
    if (!Is(handle, kind))
        return kListDbBadArgument;
    int result = kListDbOk;
    // Sections left open by the caller are ended here, otherwise the table would stay in bulk mode
    // for its other users. With a depth of 2 both are ended even if the first fails, and the first
    // failure is the one returned.
    while (handle->bulkDepth > 0) {
        --handle->bulkDepth;
        int ended = handle->table->EndBulk();
        if (result == kListDbOk)
            result = ended;
    }
    // The handle goes even when ending a section failed, so a caller must not close it a second
    // time after an error.
    delete handle;
    return result;
}

int Count(DBHANDLE handle, TableKind kind, int* count)
{
    if (!Is(handle, kind) || !count)
        return kListDbBadArgument;
    // Starts at zero because *count is written even when the table's Count fails.
    uint32_t n = 0;
    int result = handle->table->Count(&n);
    *count = int(n);
    return result;
}

int Get(DBHANDLE handle, TableKind kind, int recno, void* record)
{
    if (!Is(handle, kind) || !record)
        return kListDbBadArgument;
    // Records are numbered from 1. Without this test the cast below would turn -1 into 4294967295.
    // The buffer is cleared so that a caller who ignores the result does not read old data; it
    // must hold the schema's recordSize bytes.
    if (recno < 1) {
        memset(record, 0, SchemaOf(kind).recordSize);
        return kListDbNoSuchRecord;
    }
    return handle->table->Get(uint32_t(recno), record);
}

int Set(DBHANDLE handle, TableKind kind, int recno, const void* record)
{
    if (!Is(handle, kind) || !record)
        return kListDbBadArgument;
    if (recno < 1)
        return kListDbNoSuchRecord;
    return handle->table->Set(uint32_t(recno), record);
}

int Add(DBHANDLE handle, TableKind kind, const void* record, int* error)
{
    // The same code is returned and stored in *error, so a caller may use either and pass null for
    // error.
    int result = (!Is(handle, kind) || !record) ? int(kListDbBadArgument) : handle->table->Add(record);
    if (error)
        *error = result;
    return result;
}

int Delete(DBHANDLE handle, TableKind kind, int recno)
{
    if (!Is(handle, kind))
        return kListDbBadArgument;
    if (recno < 1)
        return kListDbNoSuchRecord;
    return handle->table->Delete(uint32_t(recno));
}

// Answers 0 for a bad handle or a null record too, so a caller cannot tell these from a record
// that was not found.
int FindSame(DBHANDLE handle, TableKind kind, const void* record)
{
    return Is(handle, kind) && record ? int(handle->table->FindSame(record)) : 0;
}

int FindOtherWithPrimary(DBHANDLE handle, TableKind kind, const void* record, int recno)
{
    if (!Is(handle, kind) || !record)
        return 0;
    // Zero and negative numbers are all passed on as 0, which is no record's number. A negative
    // one would otherwise become a large unsigned number.
    return int(handle->table->FindOtherWithPrimary(record, recno > 0 ? uint32_t(recno) : 0));
}

int Pack(DBHANDLE handle, TableKind kind)
{
    return Is(handle, kind) ? handle->table->Pack() : kListDbBadArgument;
}

int SearchName(DBHANDLE handle, TableKind kind, const char* name)
{
    if (!Is(handle, kind) || !name)
        return 0;
    return int(handle->table->FindPrimary(name));
}

// Unlike the open functions, this refuses a null tag, because the tag selects the order here.
int Enumerate(DBHANDLE handle, TableKind kind, const char* tag, EnumItemsCallback callback, void* context)
{
    if (!Is(handle, kind) || !tag || !callback)
        return kListDbBadArgument;
    // The order is taken first, so the callback may read and write the table as it goes.
    std::vector<uint32_t> order;
    int result = handle->table->Order(tag, &order);
    if (result != kListDbOk)
        return result;
    // The callback ends the walk by returning 0. That gives kListDbStopped even at the last
    // record, so kListDbOk means that every call asked to go on. The list is a snapshot: records
    // added by the callback are not visited.
    for (uint32_t recno : order)
        if (callback(int(recno), context) == 0)
            return kListDbStopped;
    return kListDbOk;
}

int StartBulk(DBHANDLE handle, TableKind kind)
{
    if (!Is(handle, kind))
        return kListDbBadArgument;
    int result = handle->table->BeginBulk();
    // Only successful starts are counted, so that each counted one has an end to match.
    if (result == kListDbOk)
        ++handle->bulkDepth;
    return result;
}

int EndBulk(DBHANDLE handle, TableKind kind)
{
    if (!Is(handle, kind) || handle->bulkDepth == 0)
        return kListDbBadArgument;
    // Lowered before the call, so a section whose end failed is not ended again by CloseTable. The
    // test above keeps a handle from ending a section it did not begin.
    --handle->bulkDepth;
    return handle->table->EndBulk();
}

// Translates the callers' kind numbers for the Database functions. Phone books have no case here,
// so those functions refuse them; they are closed, packed and edited through the CL functions.
// When the answer is false *out stays unwritten and must not be read.
bool KindOf(int kind, TableKind* out)
{
    switch (kind) {
    case kKindFaxLists:
        *out = TableKind::FaxLists;
        return true;
    case kKindAssignList:
        *out = TableKind::AssignList;
        return true;
    case kKindRemoveLists:
        *out = TableKind::RemoveLists;
        return true;
    case kKindRemoveList:
        *out = TableKind::RemoveList;
        return true;
    default:
        return false;
    }
}

int RemoveFile(const std::string& path)
{
    if (unlink(path.c_str()) == 0)
        return kListDbOk;
    // A file that was not there is kept apart from a real failure, since DeleteTableFiles accepts
    // a missing index.
    return errno == ENOENT ? kListDbMissing : kListDbIoError;
}

// Removes a table and its index file; the table's absence is what counts.
int DeleteTableFiles(const std::string& table, TableKind kind)
{
    // Both removals are tried whatever the first one gives, so an index left without its table
    // goes too. If the table was removed, a missing index still counts as success, but an index
    // that could not be removed is an error. If the table was not removed, its own result is
    // returned.
    int result = RemoveFile(table);
    int indexResult = RemoveFile(ResolveCaseInsensitive(IndexPathFor(table, kind)));
    if (result == kListDbOk && indexResult == kListDbIoError)
        return kListDbIoError;
    return result;
}

} // namespace

// Phone books.

DBHANDLE CL_OpenPhoneBook(const char* path, int* error)
{
    // Tested before PhoneBookFile, which builds a std::string from the path and must not be given
    // null.
    if (!path) {
        if (error)
            *error = kListDbBadArgument;
        return nullptr;
    }
    return OpenTable(PhoneBookFile(path), TableKind::PhoneBook, error);
}

int CL_CreatePhoneBook(const char* path)
{
    return path ? CreateTable(std::string(path) + ".PHB", TableKind::PhoneBook) : int(kListDbBadArgument);
}

// Answers 1 or 0, unlike Database_Exists, which answers with a result code.
int CL_PhoneBookExists(const char* path)
{
    return path && RegularFileExists(PhoneBookFile(path)) ? 1 : 0;
}

int CL_DeletePhoneBook(const char* path)
{
    if (!path)
        return kListDbBadArgument;
    std::string table = PhoneBookFile(path);
    return DeleteTableFiles(table, TableKind::PhoneBook);
}

int CL_ClosePhoneBook(DBHANDLE handle)
{
    return CloseTable(handle, TableKind::PhoneBook);
}
int CL_GetRecCount(DBHANDLE handle, int* count)
{
    return Count(handle, TableKind::PhoneBook, count);
}
// The record comes before the number here, the reverse of CL_ModifyItem and of the GetItem
// functions of the other tables.
int CL_GetItem(DBHANDLE handle, ContactRecord* record, int recno)
{
    return Get(handle, TableKind::PhoneBook, recno, record);
}
// The last argument is accepted and ignored.
int CL_AddItem(DBHANDLE handle, const ContactRecord* record, int* error, int)
{
    return Add(handle, TableKind::PhoneBook, record, error);
}
int CL_ModifyItem(DBHANDLE handle, int recno, const ContactRecord* record)
{
    return Set(handle, TableKind::PhoneBook, recno, record);
}
int CL_DeleteItem(DBHANDLE handle, int recno)
{
    return Delete(handle, TableKind::PhoneBook, recno);
}
int CL_Pack(DBHANDLE handle)
{
    return Pack(handle, TableKind::PhoneBook);
}

int CL_VerifyIfExists(DBHANDLE handle, const ContactRecord* record, int)
{
    return FindSame(handle, TableKind::PhoneBook, record);
}

int CL_VerifyIfDuplicated(DBHANDLE handle, const ContactRecord* record, int recno)
{
    return FindOtherWithPrimary(handle, TableKind::PhoneBook, record, recno);
}

int CL_EnumItems(DBHANDLE handle, const char* tag, EnumItemsCallback callback, void* context)
{
    return Enumerate(handle, TableKind::PhoneBook, tag, callback, context);
}
int CL_OptimizeStart(DBHANDLE handle)
{
    return StartBulk(handle, TableKind::PhoneBook);
}
// Each successful CL_OptimizeStart needs one of these calls. One too many gives
// kListDbBadArgument, and sections still open are ended when the handle is closed.
int CL_OptimizeSuspend(DBHANDLE handle)
{
    return EndBulk(handle, TableKind::PhoneBook);
}

// FaxLists.dbf.

int FaxListsDatabase_Exists(const char* path)
{
    // The answer is kListDbOk or kListDbMissing, not 1 or 0.
    return Database_Exists(path);
}
int FaxListDatabase_Create(const char* path)
{
    return path ? CreateTable(path, TableKind::FaxLists) : int(kListDbBadArgument);
}
DBHANDLE FaxListsDatabase_Open(const char* path, int* error)
{
    return OpenTableOnTag(path, TableKind::FaxLists, error, nullptr);
}
int FaxListsDatabase_Close(DBHANDLE handle)
{
    return CloseTable(handle, TableKind::FaxLists);
}
int FaxLists_GetRecCount(DBHANDLE handle, int* count)
{
    return Count(handle, TableKind::FaxLists, count);
}
int FaxLists_GetItem(DBHANDLE handle, int recno, FaxListEntry* entry)
{
    return Get(handle, TableKind::FaxLists, recno, entry);
}
int FaxLists_SetItem(DBHANDLE handle, int recno, const FaxListEntry* entry)
{
    return Set(handle, TableKind::FaxLists, recno, entry);
}
int FaxLists_AddList(DBHANDLE handle, const FaxListEntry* entry, int* error)
{
    return Add(handle, TableKind::FaxLists, entry, error);
}
int FaxLists_DeleteList(DBHANDLE handle, int recno)
{
    return Delete(handle, TableKind::FaxLists, recno);
}
int FaxLists_SearchListName(DBHANDLE handle, const char* name)
{
    return SearchName(handle, TableKind::FaxLists, name);
}
int FaxLists_EnumItems(DBHANDLE handle, const char* tag, EnumItemsCallback callback, void* context)
{
    return Enumerate(handle, TableKind::FaxLists, tag, callback, context);
}
int FaxLists_OptimizeStart(DBHANDLE handle)
{
    return StartBulk(handle, TableKind::FaxLists);
}
int FaxLists_OptimizeSuspend(DBHANDLE handle)
{
    return EndBulk(handle, TableKind::FaxLists);
}

// Reads the fax list's entry, opens the phone book it names in the folder of the fax list table,
// and asks that for its count. A failure at any step gives 0, the same as an empty phone book.
int NumberOfItemsInFaxList(DBHANDLE faxLists, int recno)
{
    FaxListEntry entry;
    // The name is joined to a folder below, so anything but a plain file name is turned down. A
    // successful read also shows that the handle is good, which the use of faxLists->table relies
    // on.
    if (FaxLists_GetItem(faxLists, recno, &entry) != kListDbOk || !IsPlainFileName(entry.phoneBookFile))
        return 0;
    // The count of the phone book itself, not the cached one: it bounds the reading loops.
    std::string folder = faxLists->table->Path();
    // "/data/FaxLists.dbf" becomes "/data/". Without a slash, npos + 1 is 0 and the folder becomes
    // empty, which leaves a relative path.
    folder.erase(folder.rfind('/') + 1);
    std::string file = entry.phoneBookFile;
    // CL_OpenPhoneBook adds the extension again, so "Clients.PHB" has to be cut to "Clients".
    auto dot = file.rfind('.');
    if (dot != std::string::npos)
        file.erase(dot);
    int error = 0;
    DBHANDLE phoneBook = CL_OpenPhoneBook((folder + file).c_str(), &error);
    if (!phoneBook)
        return 0;
    int count = 0;
    if (CL_GetRecCount(phoneBook, &count) != kListDbOk)
        count = 0;
    CL_ClosePhoneBook(phoneBook);
    return count;
}

// RmvLists.dbf.

int RemoveLists_DatabaseCreate(const char* path)
{
    return path ? CreateTable(path, TableKind::RemoveLists) : int(kListDbBadArgument);
}
DBHANDLE RemoveLists_DatabaseOpen(const char* path, int* error, const char* tag)
{
    return OpenTableOnTag(path, TableKind::RemoveLists, error, tag);
}
int RemoveLists_GetRecCount(DBHANDLE handle, int* count)
{
    return Count(handle, TableKind::RemoveLists, count);
}
int RemoveLists_GetItem(DBHANDLE handle, int recno, RemoveListEntry* entry)
{
    return Get(handle, TableKind::RemoveLists, recno, entry);
}
int RemoveLists_SetItem(DBHANDLE handle, int recno, const RemoveListEntry* entry)
{
    return Set(handle, TableKind::RemoveLists, recno, entry);
}
int RemoveLists_AddList(DBHANDLE handle, const RemoveListEntry* entry, int* error)
{
    return Add(handle, TableKind::RemoveLists, entry, error);
}
int RemoveLists_DeleteList(DBHANDLE handle, int recno)
{
    return Delete(handle, TableKind::RemoveLists, recno);
}
int RemoveLists_SearchListName(DBHANDLE handle, const char* name)
{
    return SearchName(handle, TableKind::RemoveLists, name);
}
int RemoveLists_EnumItems(DBHANDLE handle, const char* tag, EnumItemsCallback callback, void* context)
{
    return Enumerate(handle, TableKind::RemoveLists, tag, callback, context);
}
int RemoveLists_OptimizeStart(DBHANDLE handle)
{
    return StartBulk(handle, TableKind::RemoveLists);
}
int RemoveLists_OptimizeSuspend(DBHANDLE handle)
{
    return EndBulk(handle, TableKind::RemoveLists);
}

// Remove lists.

int Remove_DatabaseCreate(const char* path)
{
    return path ? CreateTable(path, TableKind::RemoveList) : int(kListDbBadArgument);
}
DBHANDLE Remove_DatabaseOpen(const char* path, int* error, const char* tag)
{
    return OpenTableOnTag(path, TableKind::RemoveList, error, tag);
}
// Takes the path without its extension, while Remove_DatabaseCreate and Remove_DatabaseOpen take
// the full file name.
int Remove_DeleteDatabase(const char* path)
{
    if (!path)
        return kListDbBadArgument;
    std::string table = ResolveCaseInsensitive(std::string(path) + ".DBF");
    return DeleteTableFiles(table, TableKind::RemoveList);
}
int Remove_GetRecCount(DBHANDLE handle, int* count)
{
    return Count(handle, TableKind::RemoveList, count);
}
int Remove_GetItem(DBHANDLE handle, int recno, RemoveContactRecord* record)
{
    return Get(handle, TableKind::RemoveList, recno, record);
}
int Remove_SetItem(DBHANDLE handle, int recno, const RemoveContactRecord* record)
{
    return Set(handle, TableKind::RemoveList, recno, record);
}
int Remove_AddItem(DBHANDLE handle, const RemoveContactRecord* record, int* error)
{
    return Add(handle, TableKind::RemoveList, record, error);
}
int Remove_VerifyIfExists(DBHANDLE handle, const RemoveContactRecord* record, int)
{
    return FindSame(handle, TableKind::RemoveList, record);
}
int Remove_VerifyIfDuplicated(DBHANDLE handle, const RemoveContactRecord* record, int recno)
{
    return FindOtherWithPrimary(handle, TableKind::RemoveList, record, recno);
}
// The form for one record: a bad argument gives 0, just like a number that is not in the list.
int Remove_VerifyIfFaxExists(DBHANDLE handle, const RemoveContactRecord* record)
{
    int found = 0;
    return Remove_VerifyIfFaxesExist(handle, record, 1, &found) == kListDbOk ? found : 0;
}
int Remove_VerifyIfFaxesExist(DBHANDLE handle, const RemoveContactRecord* records, int count, int* found)
{
    // With a count of 0 found may be null, but records may not. Otherwise found needs room for
    // count answers.
    if (!Is(handle, TableKind::RemoveList) || !records || count < 0 || (count > 0 && !found))
        return kListDbBadArgument;
    // Record numbers stay far below 2^31: the unsigned answers are the ints the caller reads.
    static_assert(sizeof(int) == sizeof(uint32_t));
    handle->table->FindNumbers(records, size_t(count), reinterpret_cast<uint32_t*>(found));
    return kListDbOk;
}
// Does no lower-casing of its own: the answer is that of Remove_VerifyIfFaxExists.
int Remove_VerIfExists_alllower(DBHANDLE handle, const RemoveContactRecord* record)
{
    return Remove_VerifyIfFaxExists(handle, record);
}
int Remove_OptimizeStart(DBHANDLE handle)
{
    return StartBulk(handle, TableKind::RemoveList);
}
int Remove_OptimizeSuspend(DBHANDLE handle)
{
    return EndBulk(handle, TableKind::RemoveList);
}

// AssignList.dbf.

int AssignList_DatabaseCreate(const char* path)
{
    return path ? CreateTable(path, TableKind::AssignList) : int(kListDbBadArgument);
}
DBHANDLE AssignList_DatabaseOpen(const char* path, int* error, const char* tag)
{
    return OpenTableOnTag(path, TableKind::AssignList, error, tag);
}
int AssignList_GetRecCount(DBHANDLE handle, int* count)
{
    return Count(handle, TableKind::AssignList, count);
}
int AssignList_GetItem(DBHANDLE handle, int recno, AssignListEntry* entry)
{
    return Get(handle, TableKind::AssignList, recno, entry);
}
int AssignList_SetItem(DBHANDLE handle, int recno, const AssignListEntry* entry)
{
    return Set(handle, TableKind::AssignList, recno, entry);
}
// Has no error argument, so the return value is the only report of a failure.
int AssignList_Add(DBHANDLE handle, const AssignListEntry* entry)
{
    return Add(handle, TableKind::AssignList, entry, nullptr);
}
// Mode 1 looks for the entry's faxListName through the primary key; any other mode looks for its
// removeListName through the secondary key. Only that one field of the entry is read.
int AssignList_Search(DBHANDLE handle, const AssignListEntry* entry, int mode)
{
    if (!Is(handle, TableKind::AssignList) || !entry)
        return 0;
    // A name that fills its field has no terminator: read no further than the field.
    if (mode == 1)
        return int(handle->table->FindPrimary(
            std::string_view(entry->faxListName, strnlen(entry->faxListName, sizeof entry->faxListName))));
    return int(handle->table->FindSecondary(
        std::string_view(entry->removeListName, strnlen(entry->removeListName, sizeof entry->removeListName))));
}

// Every table.

int Database_Exists(const char* path)
{
    return path && RegularFileExists(ResolveCaseInsensitive(path)) ? int(kListDbOk) : int(kListDbMissing);
}

// The kind must match the one the handle was opened with: a valid but different kind is refused by
// CloseTable and the handle stays open. The local table is read only after KindOf has set it.
int Database_Close(DBHANDLE handle, int kind)
{
    TableKind table;
    return KindOf(kind, &table) ? CloseTable(handle, table) : int(kListDbBadArgument);
}

int Database_Pack(DBHANDLE handle, int kind)
{
    TableKind table;
    return KindOf(kind, &table) ? Pack(handle, table) : int(kListDbBadArgument);
}

int Database_DeleteItem(DBHANDLE handle, int kind, int recno)
{
    TableKind table;
    return KindOf(kind, &table) ? Delete(handle, table, recno) : int(kListDbBadArgument);
}

// Needs no handle, as it works through the registry from which OpenTable gets its tables, and it
// returns no result.
void ListDatabase_FlushAll()
{
    TableRegistry::FlushAll();
}
