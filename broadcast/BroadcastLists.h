#pragma once

#include <string>

#include "outside/listdb/ListDatabase.h"

// FaxLists.dbf and AssignList.dbf, open while a broadcast's recipients are chosen; closed
// with their holder.
struct BroadcastLists {
    DBHANDLE faxLists = nullptr;
    DBHANDLE assignList = nullptr;

    BroadcastLists() = default;
    BroadcastLists(const BroadcastLists&) = delete;
    BroadcastLists& operator=(const BroadcastLists&) = delete;
    ~BroadcastLists() { Close(); }

    // Opens the folder's FaxLists.dbf, and its AssignList.dbf where that exists too; false,
    // with nothing opened, when there is no FaxLists.dbf.
    bool OpenWhereTheyExist(const std::string& databaseFolder);
    void Close();
};
