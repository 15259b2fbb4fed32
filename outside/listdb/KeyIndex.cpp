/*
 * Finds the records of a hash through a probe table of chain heads, with the chains themselves
 * held in arrays indexed by record number. Insert and Erase keep each chain ascending and the
 * head's previous link on the chain's last record, so appending takes no walk. Save and Load pass
 * the arrays through an index file in a fixed order.
 */
#include "outside/listdb/KeyIndex.h"

#include "outside/listdb/IndexFile.h"

#include <vector>

void KeyIndex::Clear()
{
    m_hash.Clear();
    m_next.Clear();
    m_prev.Clear();
    m_heads.Clear();
    m_occupied = 0;
}

void KeyIndex::Reserve(size_t records)
{
    if (records > m_hash.size()) {
        m_hash.Resize(records, 0);
        m_next.Resize(records, 0);
        m_prev.Resize(records, 0);
    }
    size_t capacity = 16;
    while (capacity < records * 2)
        capacity *= 2;
    if (capacity > m_heads.size())
        Rehash(capacity);
}

void KeyIndex::Grow(uint32_t recno)
{
    if (recno <= m_hash.size())
        return;
    size_t records = m_hash.size() < 16 ? 16 : m_hash.size();
    // Doubling keeps repeated appends cheap: with 16 entries, record 40 leads to 32 and then 64.
    while (records < recno)
        records *= 2;
    m_hash.Resize(records, 0);
    m_next.Resize(records, 0);
    m_prev.Resize(records, 0);
}

namespace {
uint32_t TagOf(uint64_t hash)
{
    return uint32_t(hash >> 32);
}
} // namespace

bool KeyIndex::Valid(uint32_t recno) const
{
    return recno >= 1 && recno <= m_hash.size();
}

bool KeyIndex::Holds(size_t slot, uint64_t hash) const
{
    const Head& head = m_heads[slot];
    return head.tag == TagOf(hash) && Valid(head.recno) && m_hash[head.recno - 1] == hash;
}

// Remembers the first reusable slot but probes on to an empty one, since the hash's own chain may
// lie behind an erased slot. The table must therefore keep an empty slot. Callers need Holds to
// learn which kind of slot they got.
size_t KeyIndex::FindSlot(uint64_t hash) const
{
    size_t mask = m_heads.size() - 1;
    size_t freeSlot = SIZE_MAX;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (m_heads[i].recno == kEmpty)
            return freeSlot != SIZE_MAX ? freeSlot : i;
        if (Holds(i, hash))
            return i;
        if (!Valid(m_heads[i].recno) && freeSlot == SIZE_MAX)
            freeSlot = i;
    }
}

uint32_t KeyIndex::PrefetchFirst(uint64_t hash) const
{
    if (m_heads.size() == 0)
        return 0;
    size_t mask = m_heads.size() - 1;
    for (size_t i = hash & mask, probes = 0; m_heads[i].recno != kEmpty && probes < m_heads.size();
         i = (i + 1) & mask, ++probes) {
        const Head& head = m_heads[i];
        if (head.tag == TagOf(hash) && Valid(head.recno)) {
            __builtin_prefetch(&m_hash[head.recno - 1]);
            return head.recno;
        }
    }
    return 0;
}

uint32_t KeyIndex::FirstOf(uint64_t hash) const
{
    if (m_heads.size() == 0)
        return 0;
    size_t slot = FindSlot(hash);
    return Holds(slot, hash) ? m_heads[slot].recno : 0;
}

void KeyIndex::Rehash(size_t capacity)
{
    // Copied first, because Assign overwrites the storage. Only the heads move: the links go by
    // record number and stay right.
    std::vector<Head> old(m_heads.data(), m_heads.data() + m_heads.size());
    m_heads.Assign(capacity, Head { kEmpty, 0 });
    m_occupied = 0;
    for (const Head& head : old) {
        if (Valid(head.recno)) {
            m_heads[FindSlot(m_hash[head.recno - 1])] = head;
            ++m_occupied;
        }
    }
}

void KeyIndex::Insert(uint64_t hash, uint32_t recno)
{
    // Must come before FindSlot, since a rehash changes the slot positions.
    if ((m_occupied + 1) * 2 > m_heads.size())
        Rehash(m_heads.size() < 16 ? 16 : m_heads.size() * 2);
    Grow(recno);
    size_t slot = FindSlot(hash);
    bool chained = Holds(slot, hash);
    m_hash[recno - 1] = hash;
    if (!chained) {
        // An erased slot taken again is already counted in m_occupied.
        if (m_heads[slot].recno == kEmpty)
            ++m_occupied;
        m_heads[slot] = Head { recno, TagOf(hash) };
        m_next[recno - 1] = 0;
        // A record alone in its chain is its own last record, so the next Insert finds the tail
        // here.
        m_prev[recno - 1] = recno;
        return;
    }
    uint32_t head = m_heads[slot].recno;
    uint32_t tail = m_prev[head - 1];
    if (!Valid(tail))
        return;
    if (recno > tail) { // records are added at the end: the usual case
        m_next[tail - 1] = recno;
        m_prev[recno - 1] = tail;
        m_next[recno - 1] = 0;
        m_prev[head - 1] = recno;
        return;
    }
    if (recno < head) {
        m_next[recno - 1] = head;
        m_prev[recno - 1] = tail;
        m_prev[head - 1] = recno;
        m_heads[slot].recno = recno;
        return;
    }
    // A record changed back to this key: its place is inside the chain.
    uint32_t after = head;
    while (Valid(m_next[after - 1]) && m_next[after - 1] < recno)
        after = m_next[after - 1];
    // For the chain 3, 7, 12 and record 9, the walk stops at 7 and this is 12. A following record
    // exists because recno is below the tail.
    uint32_t before = m_next[after - 1];
    if (!Valid(before))
        return;
    m_next[after - 1] = recno;
    m_prev[recno - 1] = after;
    m_next[recno - 1] = before;
    m_prev[before - 1] = recno;
}

void KeyIndex::Erase(uint32_t recno)
{
    if (!Valid(recno) || m_heads.size() == 0)
        return;
    size_t slot = FindSlot(m_hash[recno - 1]);
    if (!Holds(slot, m_hash[recno - 1]))
        return;
    uint32_t head = m_heads[slot].recno;
    uint32_t next = m_next[recno - 1];
    uint32_t prev = m_prev[recno - 1];
    if (recno == head) {
        // The slot is marked erased rather than empty, so that probes for other hashes still pass
        // over it. m_occupied keeps counting it.
        if (next == 0) {
            m_heads[slot].recno = kErased;
        } else if (Valid(next)) {
            m_prev[next - 1] = prev; // the chain's last record
            m_heads[slot].recno = next;
        }
        return;
    }
    if (!Valid(prev))
        return;
    // With the chain 3, 7, 12, erasing 7 links 3 and 12 to each other. Erasing 12 instead leaves 0
    // as the next link of 7, and the head's previous link must then name 7 as the new tail.
    m_next[prev - 1] = next;
    if (Valid(next))
        m_prev[next - 1] = prev;
    else
        m_prev[head - 1] = prev;
}

void KeyIndex::Save(IndexFileWriter& writer) const
{
    // The order here must match the order of the Take calls in Load.
    writer.AddValue(m_occupied);
    writer.AddArray(m_heads.data(), m_heads.size());
    writer.AddArray(m_hash.data(), m_hash.size());
    writer.AddArray(m_next.data(), m_next.size());
    writer.AddArray(m_prev.data(), m_prev.size());
}

bool KeyIndex::Load(IndexFileMapping& mapping, size_t records)
{
    // Clearing first means that a failed Load leaves an empty index and not the former one.
    Clear();
    uint64_t occupied = 0;
    size_t heads = 0;
    size_t hashes = 0;
    size_t nexts = 0;
    size_t prevs = 0;
    Head* headData = nullptr;
    uint64_t* hashData = nullptr;
    uint32_t* nextData = nullptr;
    uint32_t* prevData = nullptr;
    if (!mapping.TakeValue(&occupied) || !mapping.TakeArray(&headData, &heads) || !mapping.TakeArray(&hashData, &hashes)
        || !mapping.TakeArray(&nextData, &nexts) || !mapping.TakeArray(&prevData, &prevs))
        return false;
    // The probes need a power of two with room to spare; every record needs its links.
    if (heads < 16 || (heads & (heads - 1)) != 0 || occupied * 2 > heads || hashes < records || nexts != hashes
        || prevs != hashes)
        return false;
    // The columns point into the mapping from here on, so it must outlive them or until they have
    // grown into memory of their own.
    m_heads.Adopt(headData, heads);
    m_hash.Adopt(hashData, hashes);
    m_next.Adopt(nextData, nexts);
    m_prev.Adopt(prevData, prevs);
    m_occupied = occupied;
    return true;
}
