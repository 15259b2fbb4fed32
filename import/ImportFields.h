#pragma once

#include <cstddef>
#include <span>

// The two kinds of list an import fills.
enum class ImportListKind { FaxList, RemoveList };

// One contact field an import fills: its header-line name, the column the wizard's default
// settings take it from, the longest text it takes (the wizard and the header import differ
// for dates and times), and where it lies in the list's record.
struct ImportField {
    const char* headerName;
    int defaultColumn; // 1-based
    size_t wizardRoom;
    size_t headerRoom;
    size_t offset; // in ContactRecord or RemoveContactRecord
    size_t width; // bytes of the record field, terminator included
    bool isCount; // the number of faxes sent: text of its room, then a decimal number
};

// In the order of the header names (FaxListHeaderNames, RemoveListHeaderNames), which is
// also the order the wizard builds the fields in; the fax number comes first.
std::span<const ImportField> ImportFieldsOf(ImportListKind kind);

// Bytes of the record an import of the kind fills.
size_t ImportRecordSize(ImportListKind kind);
