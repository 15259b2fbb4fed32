#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "outside/listdb/DbfFile.h"

enum class TableKind { PhoneBook, RemoveList, FaxLists, RemoveLists, AssignList };

// How a key field is compared: exactly, letters folded to upper case, or by its digits only.
enum class KeyForm { Exact, Upper, Digits };

struct SchemaField {
    const char* dbfName;
    char dbfType; // 'C' text, 'N' number
    uint8_t dbfWidth;
    uint16_t recordOffset; // in the caller's record
    uint16_t recordWidth; // text: bytes including the terminator; number: 4
    bool identity; // part of "the same record" for the add and verify calls
};

struct SchemaTag {
    const char* name;
    int field; // index into fields; -1 orders by record number
    KeyForm form;
    bool numeric;
};

struct SchemaKey {
    int field = -1;
    KeyForm form = KeyForm::Exact;
};

struct TableSchema {
    TableKind kind;
    const char* kindName;
    size_t recordSize;
    std::vector<SchemaField> fields;
    std::vector<SchemaTag> tags;
    SchemaKey primary; // searched by name or fax number
    SchemaKey secondary; // remove lists: digits of the fax number; assignments: remove-list name
    bool uniquePrimary; // an add or a write refuses a primary key already stored (error 4)
    bool hasIdentity; // an add refuses the same record (error 4)

    std::vector<DbfFile::Field> DbfFields() const;
    const SchemaTag* FindTag(std::string_view name) const;
};

const TableSchema& SchemaOf(TableKind kind);
