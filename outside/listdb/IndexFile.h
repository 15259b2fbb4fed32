#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outside/listdb/TableSchema.h"

// The index file beside each table (.mdx, _P.MDX for phone books) keeps the table's look-ups
// in our own format: a stamp of the table they were built from, then arrays of numbers. The
// table stays the only source of truth: an index file whose stamp is not the table's (the
// table was changed by another program, or by us after a crash) is built again.

// The index file of a table: "X.PHB" -> "X_P.MDX", "X.dbf" -> "X.mdx", "X.DBF" -> "X.MDX".
std::string IndexPathFor(const std::string& tablePath, TableKind kind);

struct IndexStamp {
    uint64_t kind = 0;
    uint64_t records = 0;
    uint64_t tableSize = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint64_t headerHash = 0; // the table's header and field descriptors
    bool operator==(const IndexStamp&) const = default;
};

uint64_t HashBytes(const uint8_t* bytes, size_t size);

class IndexFileWriter {
public:
    explicit IndexFileWriter(const IndexStamp& stamp);
    void AddValue(uint64_t value);
    template <class T> void AddArray(const T* data, size_t count) { AddBytes(data, count * sizeof(T)); }
    // Through the safe replacement of kept files: a reader never sees half of it.
    int Write(const std::string& path) const;

private:
    void AddBytes(const void* data, size_t bytes);
    struct Section {
        const void* data;
        uint64_t bytes;
        uint64_t value; // for a value section
    };
    IndexStamp m_stamp;
    std::vector<Section> m_sections;
};

// Gives the index file at path the stamp now in place of was, its arrays untouched: for a
// table changed only in fields no look-up reads. False (the file left as it was) when the file
// does not hold was.
bool RestampIndexFile(const std::string& path, const IndexStamp& was, const IndexStamp& now);

// A private mapping of an index file: the arrays are read from disk as they are used, and
// changes to them stay in this process.
class IndexFileMapping {
public:
    IndexFileMapping() = default;
    ~IndexFileMapping();
    IndexFileMapping(const IndexFileMapping&) = delete;
    IndexFileMapping& operator=(const IndexFileMapping&) = delete;

    // False when the file is missing, damaged or of another stamp.
    bool Open(const std::string& path, const IndexStamp& expected);
    // The sections in the order they were added; false past the end.
    bool TakeValue(uint64_t* value);
    template <class T> bool TakeArray(T** data, size_t* count)
    {
        void* bytes = nullptr;
        uint64_t size = 0;
        if (!TakeBytes(&bytes, &size) || size % sizeof(T) != 0)
            return false;
        *data = static_cast<T*>(bytes);
        *count = size_t(size / sizeof(T));
        return true;
    }

private:
    bool TakeBytes(void** data, uint64_t* size);

    uint8_t* m_base = nullptr;
    size_t m_length = 0;
    size_t m_at = 0;
};
