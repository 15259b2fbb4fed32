/*
 * Opens and closes the two list databases as a pair of which the second is optional. The existence
 * checks answer 0 for a file that is there, hence the comparisons with 0.
 */
#include "broadcast/BroadcastLists.h"

#include "lists/ListFiles.h"
#include "outside/listdb/ListDbCodes.h"

bool BroadcastLists::OpenWhereTheyExist(const std::string& databaseFolder)
{
    const std::string faxListsPath = databaseFolder + kFaxListsFile;
    if (FaxListsDatabase_Exists(faxListsPath.c_str()) != 0)
        return false;
    int error = 0;
    faxLists = FaxListsDatabase_Open(faxListsPath.c_str(), &error);
    const std::string assignPath = databaseFolder + kAssignListFile;
    if (Database_Exists(assignPath.c_str()) == 0)
        assignList = AssignList_DatabaseOpen(assignPath.c_str(), &error, "A_FAXLIST");
    return true;
}

void BroadcastLists::Close()
{
    if (faxLists)
        Database_Close(faxLists, kKindFaxLists);
    if (assignList)
        Database_Close(assignList, kKindAssignList);
    // Cleared so that the destructor, running after an explicit Close, closes nothing twice.
    faxLists = assignList = nullptr;
}
