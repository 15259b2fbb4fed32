#pragma once

#include <cstdint>
#include <string>

#include "outside/listdb/TableSchema.h"

// The index file beside each table (.mdx, _P.MDX for phone books) holds a small versioned
// descriptor: the tags and their keys, and the size and record count of the table when the
// descriptor was written. The orderings themselves are built in memory from the table, which
// stays the only source of truth; a missing, foreign or stale descriptor is simply rewritten.
struct IndexDescriptor {
    uint32_t recordCount = 0;
    uint64_t tableSize = 0;
};

// The index file of a table: "X.PHB" -> "X_P.MDX", "X.dbf" -> "X.mdx", "X.DBF" -> "X.MDX".
std::string IndexPathFor(const std::string& tablePath, TableKind kind);

std::string FormatIndexDescriptor(const TableSchema& schema, const IndexDescriptor& descriptor);
// False when the file is missing, of another version or of another kind of table.
bool ReadIndexDescriptor(const std::string& path, const TableSchema& schema, IndexDescriptor* descriptor);
// Written to a temporary file and renamed into place.
int WriteIndexDescriptor(const std::string& path, const TableSchema& schema, const IndexDescriptor& descriptor);
