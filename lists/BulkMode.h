#pragma once

#include <vector>

#include "outside/listdb/ListDatabase.h"

// A bulk pass's tables in the list database's bulk mode (look-ups in memory, appends and
// header writes batched) from Start to End; ended at the latest when the object goes, and
// always before the tables are packed or closed.
class BulkMode {
public:
    BulkMode() = default;
    BulkMode(const BulkMode&) = delete;
    BulkMode& operator=(const BulkMode&) = delete;
    ~BulkMode() { End(); }

    void PhoneBook(DBHANDLE handle)
    {
        if (handle && CL_OptimizeStart(handle) == kListDbOk)
            m_phoneBooks.push_back(handle);
    }
    void RemoveList(DBHANDLE handle)
    {
        if (handle && Remove_OptimizeStart(handle) == kListDbOk)
            m_removeLists.push_back(handle);
    }
    void End()
    {
        for (DBHANDLE handle : m_phoneBooks)
            CL_OptimizeSuspend(handle);
        for (DBHANDLE handle : m_removeLists)
            Remove_OptimizeSuspend(handle);
        m_phoneBooks.clear();
        m_removeLists.clear();
    }

private:
    std::vector<DBHANDLE> m_phoneBooks;
    std::vector<DBHANDLE> m_removeLists;
};
