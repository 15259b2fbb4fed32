/*
 * Builds an empty list database in a folder. The files named in kStarterDatabaseFiles are cleared
 * first, then the tables are created one after another, and finally the catalogue of remove lists
 * gets its row for the master remove list. The first table that cannot be created ends the run
 * with its error.
 */
#include "lists/StarterDatabase.h"

#include <filesystem>
#include <system_error>

#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListStore.h"
#include "outside/listdb/ListDatabase.h"

int WriteStarterDatabase(const std::string& requestedFolder)
{
    std::string folder = WithTrailingSeparator(requestedFolder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const char* file : kStarterDatabaseFiles)
        std::filesystem::remove(folder + file, error);

    struct Table {
        const char* file;
        int (*create)(const char*);
    };
    const Table tables[]
        = { { kFaxListsFile, FaxListDatabase_Create }, { kRemoveListsFile, RemoveLists_DatabaseCreate },
              { kAssignListFile, AssignList_DatabaseCreate }, { kMasterRemoveListFile, Remove_DatabaseCreate } };
    for (const Table& table : tables)
        if (int result = table.create((folder + table.file).c_str()); result != kListDbOk)
            return result;

    int result = kListDbOk;
    DBHANDLE removeLists = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &result, "LISTNAME");
    if (!removeLists)
        return result;
    result = ListStore::AddMasterRemoveListRow(removeLists);
    int closed = Database_Close(removeLists, kKindRemoveLists);
    // The handle is closed even after a failed add, whose error then takes precedence over the one
    // from closing.
    return result != kListDbOk ? result : closed;
}
