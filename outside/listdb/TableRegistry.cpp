/*
 * Hands out one shared table object per file on disk. Acquire turns the path into its canonical
 * form, looks it up in a map of weak pointers and opens the file only when no live table is left
 * there. The map does not keep a table alive, the handles do, and one mutex guards the map in both
 * Acquire and FlushAll.
 */
#include "outside/listdb/TableRegistry.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "outside/listdb/ListDbCodes.h"
#include "outside/listdb/SharedTable.h"

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::weak_ptr<SharedTable>>& Tables()
{
    static std::map<std::string, std::weak_ptr<SharedTable>> tables;
    return tables;
}

} // namespace

int TableRegistry::Acquire(const std::string& path, TableKind kind, std::shared_ptr<SharedTable>* table)
{
    char resolved[PATH_MAX];
    // Resolving links and relative parts makes two spellings of one file meet at one key. It fails
    // for a file that does not exist, so a table must be created before it is acquired.
    if (!realpath(path.c_str(), resolved))
        return kListDbMissing;
    std::string key(resolved);

    // Held across Open as well, so two threads asking for the same file cannot each build a table
    // for it.
    std::lock_guard lock(RegistryMutex());
    auto& tables = Tables();
    auto found = tables.find(key);
    if (found != tables.end()) {
        if (auto shared = found->second.lock()) {
            if (shared->Kind() != kind)
                return kListDbBadArgument;
            uint32_t count = 0;
            int result = shared->Count(&count); // also takes in changes made behind our back
            if (result != kListDbOk)
                return result;
            *table = std::move(shared);
            return kListDbOk;
        }
        tables.erase(found);
    }
    auto fresh = std::make_shared<SharedTable>(kind);
    int result = fresh->Open(key);
    if (result != kListDbOk)
        return result;
    tables[key] = fresh;
    *table = std::move(fresh);
    return kListDbOk;
}

void TableRegistry::FlushAll()
{
    // Strong pointers are gathered under the lock and flushed after it, so disk writes do not hold
    // up Acquire and no table can vanish before its turn.
    std::vector<std::shared_ptr<SharedTable>> open;
    {
        std::lock_guard lock(RegistryMutex());
        for (auto& [path, weak] : Tables())
            if (auto shared = weak.lock())
                open.push_back(std::move(shared));
    }
    for (auto& table : open)
        table->Flush();
}
