#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Record numbers by the 64-bit hash of a key, several per hash: open addressing with linear
// probing, so a million entries cost one flat array instead of a million allocations.
// Callers compare the records themselves; equal hashes only make them candidates.
class HashIndex {
public:
    void Clear();
    void Reserve(size_t entries);
    void Insert(uint64_t hash, uint32_t recno);
    void Erase(uint64_t hash, uint32_t recno);

    template <typename Visit> void ForEach(uint64_t hash, Visit&& visit) const
    {
        if (m_slots.empty())
            return;
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.recno == kEmpty)
                return;
            if (slot.recno != kErased && slot.hash == hash)
                visit(slot.recno);
        }
    }

private:
    static constexpr uint32_t kEmpty = 0;
    static constexpr uint32_t kErased = UINT32_MAX;
    struct Slot {
        uint64_t hash;
        uint32_t recno;
    };
    void Rehash(size_t capacity);

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_occupied = 0; // live and erased slots: both lengthen the probes
};
