#pragma once

#include <memory>
#include <string>

#include "outside/listdb/TableSchema.h"

class SharedTable;

// The process-wide set of open tables: every handle on one file shares one table object, so
// a pack or a write through one handle is seen at once through every other.
namespace TableRegistry {

int Acquire(const std::string& path, TableKind kind, std::shared_ptr<SharedTable>* table);

// Writes every open table's header count, data and descriptor to disk.
void FlushAll();

} // namespace TableRegistry
