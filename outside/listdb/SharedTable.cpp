/*
 * Keeps one fixed-record table file open and answers reads, changes and searches on it by record
 * number, counted from 1. A call takes the mutex, checks through Refresh whether the file changed
 * outside, and where it searches or changes records also has the look-ups built. The caller's
 * record is encoded to stored form, its hash picks candidates from a look-up, and the candidates'
 * stored bytes decide. A change that touches key or identity fields removes the index file first,
 * then writes the table, then updates the look-ups in memory. Flushing syncs the data and saves
 * the look-ups again for the next open.
 */
#include "outside/listdb/SharedTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "outside/listdb/ListDbCodes.h"
#include "outside/platform/TextCodec.h"

namespace {

// In bulk mode the header count is written at least this often; the records themselves are
// always written at once.
constexpr uint32_t kBulkHeaderInterval = 1000;

// The live record numbers sorted by a key each stored record gives.
template <class KeyOfStored> int SortedLiveRecords(DbfFile& file, KeyOfStored keyOf, std::vector<uint32_t>* order)
{
    using Key = decltype(keyOf(static_cast<const uint8_t*>(nullptr)));
    // The pair sorts by key, then by record number, so records with equal keys come out in file
    // order.
    std::vector<std::pair<Key, uint32_t>> keyed;
    keyed.reserve(file.RecordCount());
    int result = file.Scan([&](uint32_t recno, const uint8_t* stored) {
        if (stored[0] == ' ')
            keyed.emplace_back(keyOf(stored), recno);
        return true;
    });
    std::sort(keyed.begin(), keyed.end());
    order->reserve(keyed.size());
    for (const auto& entry : keyed)
        order->push_back(entry.second);
    // The order is filled even when the scan failed, so callers must go by the result and not by a
    // list that has entries.
    return result;
}

// The same for a text key: each sorts as its first eight bytes in one integer, the rest
// compared only on a tie, so a million keys sort without moving a million strings.
template <class TextOfStored>
int SortedLiveRecordsByText(DbfFile& file, TextOfStored textOf, std::vector<uint32_t>* order)
{
    // The entry holds an offset and not a pointer, because the arena may move its bytes each time
    // it grows during the scan.
    struct Entry {
        uint64_t prefix;
        uint32_t offset; // of the rest, in the arena
        uint32_t restLength;
        uint32_t recno;
    };
    std::string arena;
    std::vector<Entry> entries;
    entries.reserve(file.RecordCount());
    int result = file.Scan([&](uint32_t recno, const uint8_t* stored) {
        if (stored[0] != ' ')
            return true;
        const std::string key = textOf(stored);
        // Keys hold no zero byte, so zeros after a short key order it before its extensions.
        uint64_t prefix = 0;
        // The first byte lands in the highest position, so comparing integers compares bytes from
        // left to right. "ab" gives 0x6162000000000000 and "abc" gives 0x6162630000000000, which
        // puts "ab" first. The cast keeps bytes above 0x7F from being sign-extended over the
        // others.
        for (size_t i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (i < key.size() ? uint8_t(key[i]) : 0u);
        const size_t head = std::min<size_t>(8, key.size());
        // The offset is the arena's size before the rest is appended. A ten-byte key leaves a rest
        // of two bytes; a key of eight or fewer leaves a rest of length 0.
        entries.push_back(Entry { prefix, uint32_t(arena.size()), uint32_t(key.size() - head), recno });
        arena.append(key, head, std::string::npos);
        return true;
    });
    // Taken only after the scan, when the arena no longer grows; an earlier view could point to
    // released memory.
    const std::string_view rests(arena);
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        int rest = rests.substr(a.offset, a.restLength).compare(rests.substr(b.offset, b.restLength));
        // The record number settles equal keys, since std::sort alone does not keep their order.
        return rest != 0 ? rest < 0 : a.recno < b.recno;
    });
    order->reserve(entries.size());
    for (const Entry& entry : entries)
        order->push_back(entry.recno);
    return result;
}

} // namespace

SharedTable::SharedTable(TableKind kind)
    : m_schema(SchemaOf(kind))
{
}

SharedTable::~SharedTable()
{
    std::lock_guard lock(m_mutex);
    // The result is dropped, as a destructor cannot return it; a caller that must know whether the
    // data reached the disk calls Flush before.
    FlushLocked();
}

int SharedTable::Open(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // Set before Reload, which opens the table and finds its index file by this path. An empty
    // path tells FlushLocked that there is nothing to flush.
    m_path = path;
    return Reload();
}

// Starts over from the file at m_path. The look-ups go first, because their record numbers belong
// to the contents read before.
int SharedTable::Reload()
{
    DropIndex();
    int result = m_file.Open(m_path);
    if (result != kListDbOk)
        return result;
    if (!m_codec.Bind(
            m_schema, m_file.Fields(), m_file.RecordLength(), CodePage::ForLanguageDriver(m_file.LanguageDriver()))) {
        m_file.Close();
        return kListDbBadFormat;
    }
    m_ownWrite = false;
    // The stamp must be read before LoadIndexFile, which compares the index file against a stamp
    // built from m_stamp.
    result = m_file.CurrentStamp(&m_stamp);
    // Without a usable index file the flag stays set, so the first flush after the look-ups are
    // built writes one.
    if (result == kListDbOk)
        m_indexFileStale = !LoadIndexFile();
    return result;
}

// Ties an index file to one state of the table: kind, record count, size, modification time and a
// hash of the header. Size and time come from m_stamp and not from the disk, so m_stamp has to be
// brought up to date before this is called.
IndexStamp SharedTable::CurrentIndexStamp() const
{
    const std::vector<uint8_t>& header = m_file.HeaderBytes();
    return IndexStamp { uint64_t(m_schema.kind), m_file.RecordCount(), uint64_t(m_stamp.size),
        int64_t(m_stamp.modified.tv_sec), int64_t(m_stamp.modified.tv_nsec), HashBytes(header.data(), header.size()) };
}

// Takes the arrays in the order SaveIndexFile adds them: slots, identity, primary, secondary.
// Look-ups the schema lacks are skipped on both sides; changing the order or a condition on one
// side alone would load one array as another.
bool SharedTable::LoadIndexFile()
{
    auto mapping = std::make_unique<IndexFileMapping>();
    if (!mapping->Open(IndexPathFor(m_path, m_schema.kind), CurrentIndexStamp()))
        return false;
    Slot* slots = nullptr;
    size_t count = 0;
    size_t records = m_file.RecordCount();
    // There is one slot for each record, so any other count means the arrays do not belong to this
    // table.
    bool ok = mapping->TakeArray(&slots, &count) && count == records;
    ok = ok && (!m_schema.hasIdentity || m_identity.Load(*mapping, records));
    ok = ok && (m_schema.primary.field < 0 || m_primary.Load(*mapping, records));
    ok = ok && (m_schema.secondary.field < 0 || m_secondary.Load(*mapping, records));
    if (!ok) {
        // An earlier Load may have succeeded before a later one failed; clearing them all keeps a
        // half-loaded set from being used once the local mapping is gone.
        DropIndex();
        return false;
    }
    m_slots.Adopt(slots, count);
    m_mapping = std::move(mapping);
    m_indexed = true;
    // Holds because SaveIndexFile catches the key look-ups up before it writes, so a saved file
    // covers the last record too.
    m_keysThrough = uint32_t(count);
    m_indexFileKept = true;
    m_indexFileStamp = CurrentIndexStamp();
    return true;
}

void SharedTable::ForgetIndexFile()
{
    // Gone before the table changes: a crash before the next save, even within one tick of
    // the file clock, can never leave an index file that seems to fit the changed table.
    if ((m_indexFileStale && !m_indexFileKept) || m_file.ReadOnly()) // a table we may not write stays as it is
        return;
    unlink(IndexPathFor(m_path, m_schema.kind).c_str());
    // With these two values the next call returns at once, so a run of adds removes the file a
    // single time, until a save sets m_indexFileKept again.
    m_indexFileStale = true;
    m_indexFileKept = false;
}

// The key look-ups are caught up first, since LoadIndexFile takes a saved file as covering all
// records. The stamp is read after that, because our own writes have moved the size and time it
// was last read with.
int SharedTable::SaveIndexFile()
{
    int result = CatchUpKeys();
    if (result == kListDbOk)
        result = m_file.CurrentStamp(&m_stamp);
    if (result != kListDbOk)
        return result;
    const IndexStamp stamp = CurrentIndexStamp();
    const std::string path = IndexPathFor(m_path, m_schema.kind);
    // Only counts and dates changed (a broadcast's write-back): the arrays on disk still hold.
    if (m_indexFileKept && RestampIndexFile(path, m_indexFileStamp, stamp)) {
        m_indexFileStamp = stamp;
        return kListDbOk;
    }
    // Cleared until the write succeeds, so a failed write is not later restamped as if it held the
    // look-ups.
    m_indexFileKept = false;
    IndexFileWriter writer(stamp);
    writer.AddArray(m_slots.data(), m_slots.size());
    // Saving needs no hashes, so an empty set is passed; the walk is used for its fixed order of
    // look-ups.
    ForEachLookup(Hashes {}, [&](KeyIndex& index, uint64_t) { index.Save(writer); });
    result = writer.Write(path);
    if (result == kListDbOk) {
        m_indexFileKept = true;
        m_indexFileStamp = stamp;
    }
    return result;
}

// Decides whether what we hold still describes the file. A changed stamp leads to Reload, unless
// our own write explains it.
int SharedTable::Refresh()
{
    // A bulk pass owns its table; everywhere else another program may have edited or
    // replaced the file since our last call.
    if (m_bulkDepth > 0)
        return kListDbOk;
    DbfFile::Stamp now;
    if (m_file.CurrentStamp(&now) != kListDbOk)
        return Reload();
    struct stat byName { };
    // The stamp describes the file we hold open, stat the one the path names now. A program that
    // saves by renaming a new file over the old leaves us on the old inode, whose stamp need not
    // change. When the path names nothing, the open file stays in use.
    if (stat(m_path.c_str(), &byName) == 0 && (byName.st_ino != now.inode || byName.st_dev != now.device))
        return Reload();
    // Our own write moved the stamp, so it is adopted; reloading here would throw the look-ups
    // away after each change.
    if (m_ownWrite) {
        m_stamp = now;
        m_ownWrite = false;
    } else if (!(now == m_stamp)) {
        return Reload();
    }
    return kListDbOk;
}

// Sets one flag for each later step: Refresh adopts the new stamp, and FlushLocked syncs the data
// and saves the index file.
void SharedTable::MarkWritten()
{
    m_ownWrite = true;
    m_dataDirty = true;
    m_indexFileStale = true;
}

void SharedTable::DropIndex()
{
    m_indexed = false;
    m_keysThrough = 0;
    m_indexFileKept = false;
    m_slots.Clear();
    m_identity.Clear();
    m_primary.Clear();
    m_secondary.Clear();
    // Released last, since the slots and look-ups cleared above may still refer to arrays inside
    // it.
    m_mapping.reset();
}

SharedTable::Hashes SharedTable::HashesOf(const uint8_t* stored) const
{
    Hashes hashes = KeyHashesOf(stored);
    if (m_schema.hasIdentity)
        hashes.identity = m_codec.IdentityHash(stored);
    return hashes;
}

SharedTable::Hashes SharedTable::KeyHashesOf(const uint8_t* stored) const
{
    Hashes hashes;
    if (m_schema.primary.field >= 0)
        hashes.primary = m_codec.KeyHash(stored, m_schema.primary);
    if (m_schema.secondary.field >= 0)
        hashes.secondary = m_codec.KeyHash(stored, m_schema.secondary);
    return hashes;
}

// Visits identity, primary, secondary in that order. The layout of the index file follows from it,
// so LoadIndexFile must change along with it.
template <class Change> void SharedTable::ForEachLookup(const Hashes& hashes, Change change)
{
    if (m_schema.hasIdentity)
        change(m_identity, hashes.identity);
    ForEachKeyLookup(hashes, change);
}

template <class Change> void SharedTable::ForEachKeyLookup(const Hashes& hashes, Change change)
{
    if (m_schema.primary.field >= 0)
        change(m_primary, hashes.primary);
    if (m_schema.secondary.field >= 0)
        change(m_secondary, hashes.secondary);
}

void SharedTable::IndexRecord(const Hashes& hashes, uint32_t recno)
{
    ForEachLookup(hashes, [recno](KeyIndex& index, uint64_t hash) { index.Insert(hash, recno); });
}

void SharedTable::UnindexRecord(const uint8_t* stored, uint32_t recno)
{
    ForEachLookup(HashesOf(stored), [recno](KeyIndex& index, uint64_t) { index.Erase(recno); });
}

// The look-ups are made current before the read, because the change that follows must be able to
// take the old record out of them.
int SharedTable::ReadLiveForChange(uint32_t recno, std::vector<uint8_t>* old)
{
    int result = EnsureIndex();
    if (result != kListDbOk)
        return result;
    old->resize(m_codec.RecordLength());
    result = m_file.ReadRecord(recno, old->data());
    if (result != kListDbOk)
        return result;
    // Only a deleted record is refused. One with an unknown flag passes, so Set can write over it
    // and Delete can mark it; its slot tells MarkReplaced that it was never in the look-ups.
    return (*old)[0] == '*' ? kListDbDeletedRecord : kListDbOk;
}

void SharedTable::MarkReplaced(uint32_t recno, const uint8_t* old, Slot now)
{
    MarkWritten();
    // The slot still shows the state before the change here. Only live records were entered in the
    // look-ups, so only they are taken out.
    if (m_slots[recno - 1] == Slot::Live)
        UnindexRecord(old, recno);
    m_slots[recno - 1] = now;
}

int SharedTable::EnsureIndex()
{
    int result = EnsureIndexWithoutKeys();
    return result == kListDbOk ? CatchUpKeys() : result;
}

// Keys may wait only when Add does not read them: identity must be there to find duplicates, and a
// unique primary key would need its look-up on each add.
bool SharedTable::DefersKeys() const
{
    return m_bulkDepth > 0 && m_schema.hasIdentity && !m_schema.uniquePrimary;
}

// Enters the records after m_keysThrough in the key look-ups. With 100 done and 150 slots, one
// batch covers 101 to 150. Each batch first hashes and prefetches, then inserts, so the memory
// loads overlap.
int SharedTable::CatchUpKeys()
{
    const uint32_t count = uint32_t(m_slots.size());
    // In batches whose slots are loaded together.
    constexpr uint32_t kBatch = 64;
    uint32_t recnos[kBatch];
    Hashes hashes[kBatch];
    m_stored.resize(m_codec.RecordLength());
    while (m_keysThrough < count) {
        uint32_t n = 0;
        const uint32_t last = std::min(count, m_keysThrough + kBatch);
        for (uint32_t recno = m_keysThrough + 1; recno <= last; ++recno) {
            const uint8_t* stored = nullptr;
            if (m_slots[recno - 1] != Slot::Live)
                continue;
            if (m_file.ViewRecord(recno, m_stored.data(), &stored) != kListDbOk) {
                // Look-ups with a gap would report stored keys as missing, so all are dropped and
                // the next call that needs them builds them anew.
                DropIndex();
                return kListDbIoError;
            }
            // Hashed at once, because the view may lie in m_stored, which the next record read
            // would overwrite.
            hashes[n] = KeyHashesOf(stored);
            ForEachKeyLookup(hashes[n], [](KeyIndex& index, uint64_t hash) { index.Prefetch(hash); });
            recnos[n++] = recno;
        }
        for (uint32_t i = 0; i < n; ++i)
            ForEachKeyLookup(
                hashes[i], [recno = recnos[i]](KeyIndex& index, uint64_t hash) { index.Insert(hash, recno); });
        // Moves past deleted and damaged records too, which were skipped on purpose, so they are
        // not visited again.
        m_keysThrough = last;
    }
    return kListDbOk;
}

int SharedTable::EnsureIndexWithoutKeys()
{
    int result = Refresh();
    if (result != kListDbOk)
        return result;
    if (m_indexed)
        return kListDbOk;
    uint32_t count = m_file.RecordCount();
    // All slots start as live, and the scan corrects those whose flag says otherwise.
    m_slots.Assign(count, Slot::Live);
    if (m_schema.hasIdentity)
        m_identity.Reserve(count);
    m_primary.Reserve(count);
    if (m_schema.secondary.field >= 0)
        m_secondary.Reserve(count);
    result = m_file.Scan([&](uint32_t recno, const uint8_t* stored) {
        if (stored[0] == ' ')
            IndexRecord(HashesOf(stored), recno);
        else
            m_slots[recno - 1] = stored[0] == '*' ? Slot::Deleted : Slot::Damaged;
        return true;
    });
    if (result != kListDbOk) {
        // A scan that ended early has entered only some records, and the slots of the rest would
        // wrongly read as live.
        DropIndex();
        return result;
    }
    m_indexed = true;
    // A full build hashes the keys as well, so they are current after it. They fall behind only
    // through adds made later in a bulk pass.
    m_keysThrough = count;
    return kListDbOk;
}

// The pointer leads into m_probe and holds until the next call that encodes there. Lookup reads
// candidates into m_stored, so it leaves its probe intact.
const uint8_t* SharedTable::EncodeNew(const void* record)
{
    m_probe.resize(m_codec.RecordLength());
    m_codec.Encode(record, nullptr, m_probe.data());
    return m_probe.data();
}

// Bytes outside the key fields are whatever an earlier call left in the buffer. Such a probe
// serves a look-up by key, never one by identity.
const uint8_t* SharedTable::EncodeKeys(const void* record)
{
    m_probe.resize(m_codec.RecordLength());
    EncodeKeys(record, m_probe.data());
    return m_probe.data();
}

void SharedTable::EncodeKeys(const void* record, uint8_t* out) const
{
    for (const SchemaKey* key : { &m_schema.primary, &m_schema.secondary })
        if (key->field >= 0)
            m_codec.EncodeField(record, key->field, out);
}

// Told apart by address: the key must be the schema's own object, since a copy of the primary key
// would select the secondary look-up.
const KeyIndex& SharedTable::IndexOf(const SchemaKey* key) const
{
    return !key ? m_identity : key == &m_schema.primary ? m_primary : m_secondary;
}

// Builds a caller's record with this one field filled, so the searched text goes through the same
// encoding as a stored one.
const uint8_t* SharedTable::RecordWithText(int field, std::string_view text)
{
    std::vector<uint8_t> record(m_schema.recordSize, 0);
    const SchemaField& f = m_schema.fields[size_t(field)];
    // The limit leaves room for a closing zero: a field 64 bytes wide takes up to 63, and the
    // record was zeroed before.
    text = text::Utf8Prefix(text, f.recordWidth - 1u);
    memcpy(record.data() + f.recordOffset, text.data(), text.size());
    return EncodeNew(record.data());
}

uint32_t SharedTable::Lookup(const uint8_t* probe, const SchemaKey* key, uint32_t exclude)
{
    return Lookup(probe, key, key ? m_codec.KeyHash(probe, *key) : m_codec.IdentityHash(probe), exclude);
}

// The hash only narrows the search; different keys can share one, so each candidate's stored
// fields are compared. Records that cannot be read are passed over. Record numbers start at 1, so
// 0 can mean "none" both as the result and as exclude.
uint32_t SharedTable::Lookup(const uint8_t* probe, const SchemaKey* key, uint64_t hash, uint32_t exclude)
{
    const KeyIndex& index = IndexOf(key);
    uint32_t found = 0;
    m_stored.resize(m_codec.RecordLength());
    // Candidates come in ascending order: the first record that matches is the lowest.
    index.ForEach(hash, [&](uint32_t recno) {
        if (recno == exclude || recno > m_slots.size() || m_slots[recno - 1] != Slot::Live)
            return true;
        const uint8_t* stored = nullptr;
        if (m_file.ViewRecord(recno, m_stored.data(), &stored) != kListDbOk || stored[0] != ' ')
            return true;
        if (key ? m_codec.SameKey(probe, stored, *key) : m_codec.SameIdentity(probe, stored)) {
            found = recno;
            return false;
        }
        return true;
    });
    return found;
}

int SharedTable::Count(uint32_t* count)
{
    std::lock_guard lock(m_mutex);
    int result = Refresh();
    *count = m_file.RecordCount();
    return result;
}

int SharedTable::Get(uint32_t recno, void* record)
{
    std::lock_guard lock(m_mutex);
    // Done before the first return, so each failure leaves the caller a zeroed record and not old
    // contents.
    memset(record, 0, m_schema.recordSize);
    int result = Refresh();
    if (result != kListDbOk)
        return result;
    m_stored.resize(m_codec.RecordLength());
    const uint8_t* stored = nullptr;
    result = m_file.ViewRecord(recno, m_stored.data(), &stored);
    if (result != kListDbOk)
        return result;
    if (stored[0] == '*')
        return kListDbDeletedRecord;
    if (stored[0] != ' ')
        return kListDbDamagedRecord;
    m_codec.Decode(stored, record);
    return kListDbOk;
}

int SharedTable::Set(uint32_t recno, const void* record)
{
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t>& old = m_old;
    int result = ReadLiveForChange(recno, &old);
    if (result != kListDbOk)
        return result;
    std::vector<uint8_t>& stored = m_probe;
    stored.resize(m_codec.RecordLength());
    // Encoded over the old bytes, so columns the schema does not know keep what another program
    // stored in them.
    m_codec.Encode(record, old.data(), stored.data());
    // The record itself is excluded, or it could never be saved again with its own primary key.
    if (m_schema.uniquePrimary && Lookup(stored.data(), &m_schema.primary, recno) != 0)
        return kListDbAlreadyStored;
    // Most changes (the counts a broadcast writes back) leave every key as it was, and the
    // index file with them.
    const bool lookupsKept = m_slots[recno - 1] == Slot::Live && m_codec.SameLookupFields(old.data(), stored.data());
    if (!lookupsKept)
        ForgetIndexFile();
    result = m_file.WriteRecord(recno, stored.data());
    if (result != kListDbOk)
        return result;
    if (lookupsKept) {
        // The look-ups stay as they are; the next flush then only has to give the index file a new
        // stamp.
        MarkWritten();
        return kListDbOk;
    }
    MarkReplaced(recno, old.data(), Slot::Live);
    IndexRecord(HashesOf(stored.data()), recno);
    return kListDbOk;
}

int SharedTable::Add(const void* record)
{
    std::lock_guard lock(m_mutex);
    // Said before the look-ups of a table at its limit are built for nothing.
    if (!m_file.HasRoomForRecord())
        return kListDbFull;
    // Asked once and used throughout, so that the look-ups prepared, the hashes computed and the
    // insert below agree.
    const bool deferKeys = DefersKeys();
    int result = deferKeys ? EnsureIndexWithoutKeys() : EnsureIndex();
    if (result != kListDbOk)
        return result;
    const uint8_t* stored = EncodeNew(record);
    Hashes hashes;
    if (deferKeys) {
        hashes.identity = m_codec.IdentityHash(stored);
        m_identity.Prefetch(hashes.identity);
    } else {
        hashes = HashesOf(stored);
        ForEachLookup(hashes, [](KeyIndex& index, uint64_t hash) { index.Prefetch(hash); });
    }
    if (m_schema.hasIdentity && Lookup(stored, nullptr, hashes.identity, 0) != 0)
        return kListDbAlreadyStored;
    if (m_schema.uniquePrimary && Lookup(stored, &m_schema.primary, hashes.primary, 0) != 0)
        return kListDbAlreadyStored;
    ForgetIndexFile();
    // Outside a bulk pass each append writes the header, and the counter is not touched. Within
    // one, 999 appends leave it and the 1000th writes it, after which the count starts again.
    bool writeHeader = m_bulkDepth == 0 || ++m_appendsSinceHeader >= kBulkHeaderInterval;
    result = m_file.AppendRecord(stored, writeHeader);
    if (result != kListDbOk)
        return result;
    if (writeHeader)
        m_appendsSinceHeader = 0;
    MarkWritten();
    uint32_t recno = m_file.RecordCount();
    m_slots.Resize(recno, Slot::Live);
    // Here m_keysThrough stays behind the new slot, which is how CatchUpKeys later knows where to
    // begin.
    if (deferKeys) {
        m_identity.Insert(hashes.identity, recno);
    } else {
        IndexRecord(hashes, recno);
        m_keysThrough = recno;
    }
    return kListDbOk;
}

int SharedTable::Delete(uint32_t recno)
{
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t>& old = m_old;
    int result = ReadLiveForChange(recno, &old);
    if (result != kListDbOk)
        return result;
    // The index file goes before the flag is written, and memory is updated only once the write
    // succeeded; a failed write leaves the look-ups matching the record.
    ForgetIndexFile();
    result = m_file.WriteFlag(recno, '*');
    if (result != kListDbOk)
        return result;
    MarkReplaced(recno, old.data(), Slot::Deleted);
    return kListDbOk;
}

int SharedTable::Pack()
{
    std::lock_guard lock(m_mutex);
    int result = Refresh();
    if (result != kListDbOk)
        return result;
    // Nothing deleted (the temporary phone book of every broadcast): the look-ups stay.
    if (m_indexed
        && std::find(m_slots.data(), m_slots.data() + m_slots.size(), Slot::Deleted) == m_slots.data() + m_slots.size())
        return kListDbOk;
    ForgetIndexFile();
    result = m_file.Pack();
    // Packing gives records new numbers, so the look-ups are dropped even when it failed and the
    // file's state is uncertain.
    DropIndex();
    if (result != kListDbOk)
        return result;
    m_ownWrite = true;
    m_indexFileStale = true;
    m_dataDirty = false;
    m_file.CurrentStamp(&m_stamp);
    // With the look-ups dropped, no index file is saved here. The stale flag stays set, so a flush
    // after the next build saves it.
    return FlushLocked();
}

uint32_t SharedTable::FindPrimary(std::string_view text)
{
    return FindKeyText(m_schema.primary, text);
}

uint32_t SharedTable::FindSecondary(std::string_view text)
{
    return FindKeyText(m_schema.secondary, text);
}

// Takes the mutex itself, unlike the other private functions, so it must not be called with the
// lock held. A failure to build the look-ups gives 0, the same as no match.
uint32_t SharedTable::FindKeyText(const SchemaKey& key, std::string_view text)
{
    std::lock_guard lock(m_mutex);
    if (key.field < 0 || EnsureIndex() != kListDbOk)
        return 0;
    return Lookup(RecordWithText(key.field, text), &key, 0);
}

uint32_t SharedTable::FindSame(const void* record)
{
    std::lock_guard lock(m_mutex);
    if (EnsureIndex() != kListDbOk)
        return 0;
    // A schema without identity fields falls back to the primary key as its test for the same
    // record.
    return Lookup(EncodeNew(record), m_schema.hasIdentity ? nullptr : &m_schema.primary, 0);
}

uint32_t SharedTable::FindOtherWithPrimary(const void* record, uint32_t exclude)
{
    std::lock_guard lock(m_mutex);
    if (EnsureIndex() != kListDbOk)
        return 0;
    return Lookup(EncodeKeys(record), &m_schema.primary, exclude);
}

void SharedTable::FindNumbers(const void* records, size_t count, uint32_t* found)
{
    std::lock_guard lock(m_mutex);
    // Zeroed first, so a table without a digits key, or one that cannot be read, reports no match
    // for each record.
    std::fill(found, found + count, 0u);
    if (m_schema.secondary.field < 0 || m_schema.secondary.form != KeyForm::Digits || EnsureIndex() != kListDbOk)
        return;
    const size_t length = m_codec.RecordLength();
    m_probes.resize(count * length);
    m_probeHashes.resize(count);
    m_probeKeys.resize(count);
    // In three passes, so that the slots, then the first candidates, of the whole batch load
    // at once instead of one look-up waiting for memory after another.
    for (size_t i = 0; i < count; ++i) {
        // Each probe needs its own place, since all must last until the third pass; with records
        // of 100 bytes the third starts at byte 200.
        uint8_t* probe = &m_probes[i * length];
        EncodeKeys(static_cast<const uint8_t*>(records) + i * m_schema.recordSize, probe);
        // A number without digits can only be matched by its exact text.
        m_probeKeys[i] = m_codec.KeyEmpty(probe, m_schema.secondary) ? &m_schema.primary : &m_schema.secondary;
        m_probeHashes[i] = m_codec.KeyHash(probe, *m_probeKeys[i]);
        IndexOf(m_probeKeys[i]).Prefetch(m_probeHashes[i]);
    }
    for (size_t i = 0; i < count; ++i)
        m_file.PrefetchRecord(IndexOf(m_probeKeys[i]).PrefetchFirst(m_probeHashes[i]));
    for (size_t i = 0; i < count; ++i)
        found[i] = Lookup(&m_probes[i * length], m_probeKeys[i], m_probeHashes[i], 0);
}

// Reads and sorts the file on each call and uses no look-up, so Refresh is enough. A tag without a
// field means file order.
int SharedTable::Order(std::string_view tagName, std::vector<uint32_t>* order)
{
    std::lock_guard lock(m_mutex);
    order->clear();
    const SchemaTag* tag = m_schema.FindTag(tagName);
    if (!tag)
        return kListDbBadArgument;
    int result = Refresh();
    if (result != kListDbOk)
        return result;
    if (tag->field < 0) {
        return m_file.Scan([&](uint32_t recno, const uint8_t* stored) {
            if (stored[0] == ' ')
                order->push_back(recno);
            return true;
        });
    }
    if (tag->numeric)
        return SortedLiveRecords(
            m_file, [&](const uint8_t* stored) { return m_codec.FieldNumber(stored, tag->field); }, order);
    return SortedLiveRecordsByText(
        m_file, [&](const uint8_t* stored) { return KeyOf(m_codec.FieldText(stored, tag->field), tag->form); }, order);
}

int SharedTable::BeginBulk()
{
    std::lock_guard lock(m_mutex);
    int result = EnsureIndex();
    // The look-ups are built while the depth is still 0, because afterwards Refresh no longer
    // checks the file. The depth rises only on success, so a failed call must not be paired with
    // EndBulk.
    if (result == kListDbOk && m_bulkDepth++ == 0)
        m_file.BeginBulk();
    return result;
}

int SharedTable::EndBulk()
{
    std::lock_guard lock(m_mutex);
    if (m_bulkDepth == 0)
        return kListDbBadArgument;
    // Passes nest, and only the outermost end catches up, closes the file's bulk mode and flushes.
    if (--m_bulkDepth > 0)
        return kListDbOk;
    // Brought up while the records are still mapped; a table deleted meanwhile never needs them.
    if (!m_file.Deleted())
        CatchUpKeys();
    int ended = m_file.EndBulk();
    int flushed = FlushLocked();
    // Both steps run whatever the first gave; its error is the one reported when both fail.
    return ended != kListDbOk ? ended : flushed;
}

int SharedTable::Flush()
{
    std::lock_guard lock(m_mutex);
    return FlushLocked();
}

int SharedTable::SaveIndex()
{
    std::lock_guard lock(m_mutex);
    int result = EnsureIndex();
    // Forces a save even when the index file is thought current, since FlushLocked skips it
    // otherwise.
    if (result == kListDbOk)
        m_indexFileStale = true;
    return result == kListDbOk ? FlushLocked() : result;
}

// The result speaks of the sync alone. An index file that could not be saved leaves its flag set,
// and the next flush tries again.
int SharedTable::FlushLocked()
{
    if (m_path.empty() || m_file.ReadOnly())
        return kListDbOk;
    // A table deleted while open (a broadcast's temporary phone book) has nothing worth a
    // sync, and an index file saved now would outlive it.
    if (m_file.Deleted()) {
        m_dataDirty = m_indexFileStale = false;
        return kListDbOk;
    }
    int result = kListDbOk;
    if (m_dataDirty) {
        result = m_file.Sync();
        // After a failed sync the flag stays set, so a later flush repeats it.
        if (result == kListDbOk)
            m_dataDirty = false;
        m_appendsSinceHeader = 0;
    }
    // Saved only when complete and current: the look-ups built for this very table.
    if (m_indexFileStale && m_indexed && SaveIndexFile() == kListDbOk)
        m_indexFileStale = false;
    return result;
}
