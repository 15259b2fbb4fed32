#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/listdb/IndexColumn.h"

class IndexFileWriter;
class IndexFileMapping;

// Record numbers by the 64-bit hash of a key. The records of one hash form a chain in
// ascending record order, so a look-up meets the lowest match first however many records
// share a key, and building the index from a table is linear whatever the key distribution.
// Callers compare the records themselves; equal hashes only make them candidates.
class KeyIndex {
public:
    void Clear();
    // Room for records 1..records without growing.
    void Reserve(size_t records);
    // recno must not be in the index.
    void Insert(uint64_t hash, uint32_t recno);
    // recno must be in the index.
    void Erase(uint32_t recno);
    // Starts loading the hash's first slot, so that the look-ups of one record overlap.
    void Prefetch(uint64_t hash) const
    {
        if (m_heads.size() != 0)
            __builtin_prefetch(&m_heads[hash & (m_heads.size() - 1)]);
    }
    // Once the slot is loaded: starts loading the hash of the first record whose slot carries
    // the hash's tag, and gives that record (0 when none), so its stored bytes can be loaded
    // too. Only a guess: the look-up itself checks everything.
    uint32_t PrefetchFirst(uint64_t hash) const;

    // Calls visit(recno) in ascending order for the records of the hash until it returns false.
    // A chain only ascends, so even a damaged index file cannot make the walk loop or stray.
    template <typename Visit> void ForEach(uint64_t hash, Visit&& visit) const
    {
        for (uint32_t recno = FirstOf(hash); recno != 0 && visit(recno);) {
            uint32_t next = m_next[recno - 1];
            recno = next > recno && next <= m_next.size() ? next : 0;
        }
    }

    void Save(IndexFileWriter& writer) const;
    // False when the file's arrays do not fit an index of that many records.
    bool Load(IndexFileMapping& mapping, size_t records);

private:
    static constexpr uint32_t kEmpty = 0;
    static constexpr uint32_t kErased = UINT32_MAX;

    // Links come from a file: every one is checked before it is followed.
    bool Valid(uint32_t recno) const;
    bool Holds(size_t slot, uint64_t hash) const;
    uint32_t FirstOf(uint64_t hash) const;
    // The slot of the hash's chain, or the free slot where it would go.
    size_t FindSlot(uint64_t hash) const;
    void Rehash(size_t capacity);
    void Grow(uint32_t recno);

    // By record (recno - 1): its hash, the next record of its chain (0 at the end), and the
    // previous one (for a chain's first record: its last).
    IndexColumn<uint64_t> m_hash;
    IndexColumn<uint32_t> m_next;
    IndexColumn<uint32_t> m_prev;
    // Open addressing over the distinct hashes: the first record of each chain, with the top
    // half of its hash so that most probes stay inside this array.
    struct Head {
        uint32_t recno;
        uint32_t tag;
    };
    IndexColumn<Head> m_heads;
    uint64_t m_occupied = 0; // chains and erased slots: both lengthen the probes
};
