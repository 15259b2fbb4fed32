#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "outside/listdb/DbfFile.h"
#include "outside/listdb/IndexColumn.h"
#include "outside/listdb/IndexFile.h"
#include "outside/listdb/KeyIndex.h"
#include "outside/listdb/RecordCodec.h"
#include "outside/listdb/TableSchema.h"

// One open table file, shared by every handle of the process that names it, and guarded by
// its own mutex. Its look-ups come from the index file beside it when that was made from the
// table as it is, else they are built on the first call that needs them (and saved when the
// table is flushed); they are dropped whenever the file changed behind our back.
class SharedTable {
public:
    explicit SharedTable(TableKind kind);
    ~SharedTable();
    SharedTable(const SharedTable&) = delete;
    SharedTable& operator=(const SharedTable&) = delete;

    int Open(const std::string& path);

    TableKind Kind() const { return m_schema.kind; }
    const std::string& Path() const { return m_path; }

    int Count(uint32_t* count);
    // The caller's record is zeroed when the slot holds no readable record.
    int Get(uint32_t recno, void* record);
    int Set(uint32_t recno, const void* record);
    int Add(const void* record);
    int Delete(uint32_t recno);
    int Pack();

    // Each gives the lowest live record number that matches, or 0.
    uint32_t FindPrimary(std::string_view text);
    uint32_t FindSecondary(std::string_view text);
    uint32_t FindSame(const void* record);
    uint32_t FindOtherWithPrimary(const void* record, uint32_t exclude);
    // Remove lists: for each of count records (laid out one after another), a live entry
    // with its fax number, compared by its digits, or 0. The look-ups of a batch overlap.
    void FindNumbers(const void* records, size_t count, uint32_t* found);

    // The live record numbers in the order of a tag.
    int Order(std::string_view tag, std::vector<uint32_t>* order);

    int BeginBulk();
    int EndBulk();
    // Header count, data and index file on disk.
    int Flush();
    // Builds the look-ups when needed and writes the index file.
    int SaveIndex();

private:
    enum class Slot : uint8_t { Live, Deleted, Damaged };

    int Refresh();
    int Reload();
    // The look-ups built, the key look-ups brought up to the last record.
    int EnsureIndex();
    // The same, but the key look-ups may stay behind.
    int EnsureIndexWithoutKeys();
    // In a bulk pass the adds to a table that refuses them by identity alone leave the key
    // look-ups behind, to be brought up in one go by the first call that needs them (a
    // broadcast's temporary phone book never does).
    bool DefersKeys() const;
    int CatchUpKeys();
    void DropIndex();
    IndexStamp CurrentIndexStamp() const;
    // Takes the look-ups from the index file when it was made from the table as it is now.
    bool LoadIndexFile();
    int SaveIndexFile();
    // Called before each change to the table that the look-ups see.
    void ForgetIndexFile();
    struct Hashes {
        uint64_t identity = 0;
        uint64_t primary = 0;
        uint64_t secondary = 0;
    };
    Hashes HashesOf(const uint8_t* stored) const;
    Hashes KeyHashesOf(const uint8_t* stored) const; // the key look-ups' only, not the identity's
    // Calls change with each look-up the schema has and the record's hash for it.
    template <class Change> void ForEachLookup(const Hashes& hashes, Change change);
    template <class Change> void ForEachKeyLookup(const Hashes& hashes, Change change);
    void IndexRecord(const Hashes& hashes, uint32_t recno);
    void UnindexRecord(const uint8_t* stored, uint32_t recno);
    // The live record a change replaces, read with the look-ups current.
    int ReadLiveForChange(uint32_t recno, std::vector<uint8_t>* old);
    // After old was overwritten at recno: it leaves the look-ups and the slot takes its new state.
    void MarkReplaced(uint32_t recno, const uint8_t* old, Slot now);
    uint32_t FindKeyText(const SchemaKey& key, std::string_view text);
    // The lowest live record that matches the probe (a stored-form record) by a key, or by
    // its identity when key is null; exclude is passed over.
    uint32_t Lookup(const uint8_t* probe, const SchemaKey* key, uint32_t exclude);
    uint32_t Lookup(const uint8_t* probe, const SchemaKey* key, uint64_t hash, uint32_t exclude);
    const uint8_t* EncodeNew(const void* record);
    // The probe of a look-up by key: only the key fields of the caller's record encoded.
    const uint8_t* EncodeKeys(const void* record);
    void EncodeKeys(const void* record, uint8_t* out) const;
    const KeyIndex& IndexOf(const SchemaKey* key) const;
    const uint8_t* RecordWithText(int field, std::string_view text);
    void MarkWritten();
    int FlushLocked();

    const TableSchema& m_schema;
    std::mutex m_mutex;
    std::string m_path;
    DbfFile m_file;
    RecordCodec m_codec;
    DbfFile::Stamp m_stamp;
    bool m_ownWrite = false;
    bool m_dataDirty = false;
    bool m_indexFileStale = false;
    // The index file holds the look-ups as they are, under the stamp m_indexFileStamp, which
    // only changes in fields no look-up reads have made old.
    bool m_indexFileKept = false;
    IndexStamp m_indexFileStamp;
    int m_bulkDepth = 0;
    uint32_t m_appendsSinceHeader = 0;

    bool m_indexed = false;
    uint32_t m_keysThrough = 0; // the key look-ups hold records 1..m_keysThrough
    IndexColumn<Slot> m_slots;
    KeyIndex m_identity;
    KeyIndex m_primary;
    KeyIndex m_secondary;
    std::unique_ptr<IndexFileMapping> m_mapping; // what the look-ups were loaded from
    // Buffers of the calls, kept between them: the caller's record in stored form, a record
    // read from the file, and the record a change replaces.
    std::vector<uint8_t> m_probe;
    std::vector<uint8_t> m_probes; // a batch of probes, one after another
    std::vector<uint64_t> m_probeHashes;
    std::vector<const SchemaKey*> m_probeKeys;
    std::vector<uint8_t> m_stored;
    std::vector<uint8_t> m_old;
};
