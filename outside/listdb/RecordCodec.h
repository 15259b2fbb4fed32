#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "outside/listdb/CodePage.h"
#include "outside/listdb/DbfFile.h"
#include "outside/listdb/TableSchema.h"

// Moves the caller's records into the fields of one table file and back. Fields are found by
// name and type, so a table whose columns another program reordered, widened or extended
// still reads; columns we do not know, or of another type than ours (a memo where we keep
// text), count as absent and keep their bytes when a record is rewritten. Text is converted
// from and to the code page the table declares.
class RecordCodec {
public:
    // Fails when the file lacks the key fields the schema searches by. codePage: null for UTF-8.
    bool Bind(const TableSchema& schema, const std::vector<DbfFile::Field>& fields, uint32_t recordLength,
        const CodePage* codePage);

    // base: the stored record to update, or null for a new one (unknown columns blank).
    void Encode(const void* record, const uint8_t* base, uint8_t* out) const;
    // Only that field of the caller's record into out.
    void EncodeField(const void* record, int schemaField, uint8_t* out) const;
    void Decode(const uint8_t* stored, void* record) const;

    // The stored text of a schema field without its padding (empty when the file lacks it),
    // in the table's code page.
    std::string_view FieldText(const uint8_t* stored, int schemaField) const;
    int32_t FieldNumber(const uint8_t* stored, int schemaField) const;

    // Whether the comparable form of a key field of a stored record is empty; its hash.
    bool KeyEmpty(const uint8_t* stored, const SchemaKey& key) const;
    uint64_t KeyHash(const uint8_t* stored, const SchemaKey& key) const;
    bool SameKey(const uint8_t* a, const uint8_t* b, const SchemaKey& key) const;
    // The identity fields: the "same record" of the add and verify calls.
    uint64_t IdentityHash(const uint8_t* stored) const;
    bool SameIdentity(const uint8_t* a, const uint8_t* b) const;

    // Every field a look-up reads holds the same bytes in both stored records.
    bool SameLookupFields(const uint8_t* a, const uint8_t* b) const;

    uint32_t RecordLength() const { return m_recordLength; }

private:
    struct Slot {
        int column = -1; // index into the file's fields
        uint32_t offset = 0;
        uint8_t width = 0;
    };
    const TableSchema* m_schema = nullptr;
    const CodePage* m_codePage = nullptr;
    std::vector<Slot> m_slots;
    uint32_t m_recordLength = 0;
};

// The comparable form of a text under a key form.
std::string KeyOf(std::string_view text, KeyForm form);
