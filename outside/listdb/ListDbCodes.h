#pragma once

// Results of the list database calls. 0 is success; 1 is kept free because the enumerations
// return it when the callback stopped the walk.
enum ListDbResult : int {
    kListDbOk = 0,
    kListDbStopped = 1,
    kListDbBadArgument = 2,
    kListDbIoError = 3,
    kListDbAlreadyStored = 4,
    kListDbMissing = 5,
    kListDbBadFormat = 6,
    kListDbNoSuchRecord = 7,
    kListDbLocked = 8,
    kListDbFull = 9, // the table has reached the 2 GiB that dBASE offsets allow
    kListDbDeletedRecord = 10,
    kListDbDamagedRecord = 11,
    kListDbReadOnly = 12,
    kListDbDiskFull = 13, // no room left on the file system
};

// The kind passed to Database_Close, Database_Pack and Database_DeleteItem.
enum ListDbKind : int {
    kKindFaxLists = 0,
    kKindAssignList = 1,
    kKindRemoveLists = 2,
    kKindRemoveList = 3,
};
