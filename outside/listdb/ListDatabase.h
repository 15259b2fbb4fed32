#pragma once

#include "outside/listdb/ListDbCodes.h"
#include "outside/listdb/ListRecords.h"

// The list database: phone books (CL_), the fax-list catalogue FaxLists.dbf (FaxLists_), the
// remove-list catalogue RmvLists.dbf (RemoveLists_), remove lists (Remove_), the assignments
// AssignList.dbf (AssignList_) and calls for every table (Database_).
//
// Opens give a handle and fill *error (0: opened); every other call returns 0 for success or
// a ListDbResult. Record numbers run from 1 to the record count, deleted slots included; a
// deleted record keeps its number until the table is packed and no search, verify or
// enumeration reports it again. Adds refuse with 4 the same record (phone books: every text
// field equal; remove lists: every field but the date and time removed) or a list name
// already in its catalogue (compared without regard to case).
struct ListDbHandle;
using DBHANDLE = ListDbHandle*;

// Called in tag order with each live record number; return nonzero to go on, 0 to stop.
// The enumerations return 0 when every record was visited, 1 when the callback stopped them.
using EnumItemsCallback = int (*)(int recno, void* context);

// Phone books, named by their path without extension (<path>.PHB with <path>_P.MDX).
DBHANDLE CL_OpenPhoneBook(const char* path, int* error);
int CL_CreatePhoneBook(const char* path);
int CL_PhoneBookExists(const char* path); // nonzero when the phone book exists
int CL_DeletePhoneBook(const char* path);
int CL_ClosePhoneBook(DBHANDLE handle);
int CL_GetRecCount(DBHANDLE handle, int* count);
int CL_GetItem(DBHANDLE handle, ContactRecord* record, int recno);
int CL_AddItem(DBHANDLE handle, const ContactRecord* record, int* error, int reserved);
int CL_ModifyItem(DBHANDLE handle, int recno, const ContactRecord* record);
int CL_DeleteItem(DBHANDLE handle, int recno);
int CL_Pack(DBHANDLE handle);
int CL_VerifyIfExists(DBHANDLE handle, const ContactRecord* record, int mode); // recno or 0
int CL_VerifyIfDuplicated(DBHANDLE handle, const ContactRecord* record, int recno); // another recno or 0
int CL_EnumItems(DBHANDLE handle, const char* tag, EnumItemsCallback callback, void* context);
int CL_OptimizeStart(DBHANDLE handle);
int CL_OptimizeSuspend(DBHANDLE handle);

// FaxLists.dbf.
int FaxListsDatabase_Exists(const char* path); // 0 when it exists, 5 when missing
int FaxListDatabase_Create(const char* path);
DBHANDLE FaxListsDatabase_Open(const char* path, int* error);
int FaxListsDatabase_Close(DBHANDLE handle);
int FaxLists_GetRecCount(DBHANDLE handle, int* count);
int FaxLists_GetItem(DBHANDLE handle, int recno, FaxListEntry* entry);
int FaxLists_SetItem(DBHANDLE handle, int recno, const FaxListEntry* entry);
int FaxLists_AddList(DBHANDLE handle, const FaxListEntry* entry, int* error);
int FaxLists_DeleteList(DBHANDLE handle, int recno);
int FaxLists_SearchListName(DBHANDLE handle, const char* name); // recno or 0
int FaxLists_EnumItems(DBHANDLE handle, const char* tag, EnumItemsCallback callback, void* context);
int FaxLists_OptimizeStart(DBHANDLE handle);
int FaxLists_OptimizeSuspend(DBHANDLE handle);
// The record count of the phone book named by a catalogue row (0 when it cannot be read).
int NumberOfItemsInFaxList(DBHANDLE faxLists, int recno);

// RmvLists.dbf, opened on LISTNAME.
int RemoveLists_DatabaseCreate(const char* path);
DBHANDLE RemoveLists_DatabaseOpen(const char* path, int* error, const char* tag);
int RemoveLists_GetRecCount(DBHANDLE handle, int* count);
int RemoveLists_GetItem(DBHANDLE handle, int recno, RemoveListEntry* entry);
int RemoveLists_SetItem(DBHANDLE handle, int recno, const RemoveListEntry* entry);
int RemoveLists_AddList(DBHANDLE handle, const RemoveListEntry* entry, int* error);
int RemoveLists_DeleteList(DBHANDLE handle, int recno);
int RemoveLists_SearchListName(DBHANDLE handle, const char* name);
int RemoveLists_EnumItems(DBHANDLE handle, const char* tag, EnumItemsCallback callback, void* context);
int RemoveLists_OptimizeStart(DBHANDLE handle);
int RemoveLists_OptimizeSuspend(DBHANDLE handle);

// Remove lists (MASTERREMOVELIST.dbf and <name>.DBF), by path with extension, opened on
// RMV_PHONE; Remove_DeleteDatabase takes the path without extension.
int Remove_DatabaseCreate(const char* path);
DBHANDLE Remove_DatabaseOpen(const char* path, int* error, const char* tag);
int Remove_DeleteDatabase(const char* path);
int Remove_GetRecCount(DBHANDLE handle, int* count);
int Remove_GetItem(DBHANDLE handle, int recno, RemoveContactRecord* record);
int Remove_SetItem(DBHANDLE handle, int recno, const RemoveContactRecord* record);
int Remove_AddItem(DBHANDLE handle, const RemoveContactRecord* record, int* error);
int Remove_VerifyIfExists(DBHANDLE handle, const RemoveContactRecord* record, int mode); // recno or 0
int Remove_VerifyIfDuplicated(DBHANDLE handle, const RemoveContactRecord* record, int recno);
// Membership of a fax number: compared by its digits, so "(555) 123-4567" also stops
// "555-123-4567". Nonzero (the record number) when found.
int Remove_VerifyIfFaxExists(DBHANDLE handle, const RemoveContactRecord* record);
// The same for count records at once, each answer in found: faster for a long run of numbers.
int Remove_VerifyIfFaxesExist(DBHANDLE handle, const RemoveContactRecord* records, int count, int* found);
int Remove_VerIfExists_alllower(DBHANDLE handle, const RemoveContactRecord* record);
int Remove_OptimizeStart(DBHANDLE handle);
int Remove_OptimizeSuspend(DBHANDLE handle);

// AssignList.dbf, opened on A_FAXLIST.
int AssignList_DatabaseCreate(const char* path);
DBHANDLE AssignList_DatabaseOpen(const char* path, int* error, const char* tag);
int AssignList_GetRecCount(DBHANDLE handle, int* count);
int AssignList_GetItem(DBHANDLE handle, int recno, AssignListEntry* entry);
int AssignList_SetItem(DBHANDLE handle, int recno, const AssignListEntry* entry);
int AssignList_Add(DBHANDLE handle, const AssignListEntry* entry); // 4: that fax list has a row
// mode 1: by the entry's fax-list name; 0: by its remove-list name. Lowest recno or 0.
int AssignList_Search(DBHANDLE handle, const AssignListEntry* entry, int mode);

// Every table; kind is a ListDbKind and must be the handle's.
int Database_Exists(const char* path); // 0 when it exists, 5 when missing
int Database_Close(DBHANDLE handle, int kind);
int Database_Pack(DBHANDLE handle, int kind);
int Database_DeleteItem(DBHANDLE handle, int kind, int recno);

// Flushes every open table; used before the program ends on a fatal list failure.
void ListDatabase_FlushAll();
