/*
 * Keeps record numbers in one probe table whose length is zero or a power of two, so masking a
 * hash gives its first slot and a probe wraps at the end. Rehash reinserts the live entries and
 * drops the erased ones.
 */
#include "outside/listdb/HashIndex.h"

void HashIndex::Clear()
{
    m_slots.clear();
    m_mask = 0;
    m_occupied = 0;
}

void HashIndex::Reserve(size_t entries)
{
    size_t capacity = 16;
    while (capacity < entries * 2)
        capacity *= 2;
    if (capacity > m_slots.size())
        Rehash(capacity);
}

void HashIndex::Rehash(size_t capacity)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(capacity, Slot { 0, kEmpty });
    m_mask = capacity - 1;
    m_occupied = 0;
    for (const Slot& slot : old)
        if (slot.recno != kEmpty && slot.recno != kErased)
            Insert(slot.hash, slot.recno);
}

void HashIndex::Insert(uint64_t hash, uint32_t recno)
{
    // Leaves at least half the slots empty, so probes end: 16 slots take 8 entries and the ninth
    // doubles them.
    if ((m_occupied + 1) * 2 > m_slots.size())
        Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
    size_t i = hash & m_mask;
    while (m_slots[i].recno != kEmpty)
        i = (i + 1) & m_mask;
    m_slots[i] = Slot { hash, recno };
    ++m_occupied;
}

void HashIndex::Erase(uint64_t hash, uint32_t recno)
{
    if (m_slots.empty())
        return;
    for (size_t i = hash & m_mask; m_slots[i].recno != kEmpty; i = (i + 1) & m_mask) {
        if (m_slots[i].recno == recno && m_slots[i].hash == hash) {
            m_slots[i].recno = kErased;
            return;
        }
    }
}
