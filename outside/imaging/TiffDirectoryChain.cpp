/*
 * Reads and rewrites the linked list of directories in a TIFF file held as a byte vector. Parse
 * comes first: it settles the byte order and the classic or BigTIFF layout, on which Get, Put and
 * the other methods depend, and records the directory offsets in m_dirs. The editing methods patch
 * links or append a directory to the caller's bytes and leave m_dirs alone, so indexes keep
 * meaning the chain as it was parsed. What a relink cuts off stays in the bytes until Compact
 * copies the reachable parts into a fresh file.
 */
#include "outside/imaging/TiffDirectoryChain.h"

#include <algorithm>
#include <set>

namespace imaging {
namespace {
constexpr std::size_t kMaxDirectories = 65535;

// Bytes of one value of each TIFF field type; 0 for types this code does not know.
std::uint64_t TypeSize(std::uint64_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
        return 4;
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
        return 8;
    default:
        return 0; // 13 and 18 (directory pointers) included
    }
}

// Compact refuses a directory with such a tag: the stored offsets would be copied unchanged and
// would then point to the wrong place in the new file.
bool HoldsOffsetsWeCannotFollow(std::uint64_t tag)
{
    switch (tag) {
    case 288:
    case 289: // free offsets and counts
    case 330: // sub-directories
    case 513:
    case 514:
    case 519:
    case 520:
    case 521: // old-style JPEG
    case 34665:
    case 34853:
    case 40965: // EXIF, GPS, interoperability directories
        return true;
    default:
        return false;
    }
}

constexpr std::uint64_t kStripOffsets = 273, kStripByteCounts = 279, kTileOffsets = 324, kTileByteCounts = 325;
} // namespace

// Builds the number from its most significant byte down: bytes 01 02 give 0x0102 = 258 in
// big-endian order and 0x0201 = 513 in little-endian. A field that does not fit in the buffer
// reads as 0, which callers also see as the end of a chain.
std::uint64_t TiffDirectoryChain::Get(const std::vector<std::uint8_t>& f, std::uint64_t at, int bytes) const
{
    if (at > f.size() || std::uint64_t(bytes) > f.size() - at)
        return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        const std::uint64_t b = f[at + std::uint64_t(m_bigEndian ? i : bytes - 1 - i)];
        v = (v << 8) | b;
    }
    return v;
}

// Grows the buffer when the field reaches past its end, which is how new counts and pointers are
// appended by passing the current size as at. Growth can reallocate, so do not hold iterators into
// f across a call.
void TiffDirectoryChain::Put(std::vector<std::uint8_t>& f, std::uint64_t at, std::uint64_t v, int bytes) const
{
    if (at + std::uint64_t(bytes) > f.size())
        f.resize(at + std::uint64_t(bytes));
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (m_bigEndian ? bytes - 1 - i : i);
        f[at + std::uint64_t(i)] = std::uint8_t(v >> shift);
    }
}

// Takes the smaller of the stated count and what the file has room for: a classic directory at 8
// in a 50-byte file has room for (50 - 8 - 2) / 12 = 3 entries, so a stated 5 gives 3. Compact
// compares the two to detect a cut-off directory.
std::uint64_t TiffDirectoryChain::EntryCount(const std::vector<std::uint8_t>& f, std::uint64_t dir) const
{
    const Layout l = TheLayout();
    const std::uint64_t countBytes = std::uint64_t(l.countBytes);
    if (dir > f.size() || countBytes > f.size() - dir)
        return 0;
    const std::uint64_t room = (f.size() - dir - countBytes) / l.entrySize;
    return std::min(Get(f, dir, l.countBytes), room);
}

// The pointer follows the entry table: a classic directory at 8 with 3 entries has it at 8 + 2 + 3
// * 12 = 46.
std::uint64_t TiffDirectoryChain::NextPointerAt(const std::vector<std::uint8_t>& f, std::uint64_t dir) const
{
    // Counts are capped by the file size, so a lying count cannot wrap the arithmetic around.
    const Layout l = TheLayout();
    const std::uint64_t count = std::min<std::uint64_t>(Get(f, dir, l.countBytes), f.size());
    return dir + std::uint64_t(l.countBytes) + l.entrySize * count;
}

// On failure m_dirs may hold the directories found so far, so Directories() is meaningful only
// after a true result.
bool TiffDirectoryChain::Parse(const std::vector<std::uint8_t>& f)
{
    m_dirs.clear();
    if (f.size() < 8)
        return false;
    if (f[0] == 'I' && f[1] == 'I')
        m_bigEndian = false;
    else if (f[0] == 'M' && f[1] == 'M')
        m_bigEndian = true;
    else
        return false;
    // The byte order must be set before this read, and m_big before TheLayout is asked. 42 marks
    // classic TIFF and 43 BigTIFF.
    const std::uint64_t version = Get(f, 2, 2);
    if (version != 42 && version != 43)
        return false;
    m_big = version == 43;
    const Layout l = TheLayout();
    std::uint64_t dir = Get(f, l.firstLinkAt, l.pointerBytes);
    std::set<std::uint64_t> seen;
    while (dir != 0) {
        // A directory met twice means the links form a loop.
        if (!seen.insert(dir).second || m_dirs.size() >= kMaxDirectories)
            return false;
        const std::uint64_t next = NextPointerAt(f, dir);
        if (dir + std::uint64_t(l.countBytes) > f.size() || next + std::uint64_t(l.pointerBytes) > f.size())
            return false;
        m_dirs.push_back(dir);
        dir = Get(f, next, l.pointerBytes);
    }
    // An empty chain counts as failure, so after success callers may use Directories()[0] and
    // Compact the first new offset.
    return !m_dirs.empty();
}

void TiffDirectoryChain::SetLinkBefore(std::vector<std::uint8_t>& f, std::size_t index, std::uint64_t target) const
{
    if (index == 0)
        Put(f, TheLayout().firstLinkAt, target, TheLayout().pointerBytes);
    else
        SetNext(f, m_dirs[index - 1], target);
}

void TiffDirectoryChain::SetNext(std::vector<std::uint8_t>& f, std::uint64_t dir, std::uint64_t target) const
{
    Put(f, NextPointerAt(f, dir), target, TheLayout().pointerBytes);
}

bool TiffDirectoryChain::ReadTagBytes(
    const std::vector<std::uint8_t>& f, std::uint64_t dir, std::uint16_t tag, std::vector<std::uint8_t>& value) const
{
    value.clear();
    const Layout l = TheLayout();
    const std::uint64_t entries = EntryCount(f, dir);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t e = dir + std::uint64_t(l.countBytes) + i * l.entrySize;
        if (Get(f, e, 2) != tag)
            continue;
        // Only byte-sized types are stored under our tag.
        const std::uint64_t type = Get(f, e + 2, 2);
        if (type != 1 && type != 7)
            return false;
        const std::uint64_t count = Get(f, e + 4, l.pointerBytes);
        if (count > f.size())
            return false;
        const std::uint64_t valueAt = e + l.valueAt;
        // Up to 4 bytes (8 in BigTIFF) sit in the entry itself; a longer value leaves its offset
        // there. In a classic file 3 bytes are read at e + 8, while for 10 bytes the field at e +
        // 8 says where they are.
        const std::uint64_t from = count <= l.inlineBytes ? valueAt : Get(f, valueAt, l.pointerBytes);
        if (from > f.size() || count > f.size() - from)
            return false;
        value.assign(f.begin() + std::ptrdiff_t(from), f.begin() + std::ptrdiff_t(from + count));
        return true;
    }
    // A missing tag is no error: the caller gets true and an empty value.
    return true;
}

// Entries are copied raw, so the new directory shares strips and long values with the old one,
// which stays in the file. Nothing points to the new directory until the caller links it. In a
// 101-byte classic file, a 10-byte value goes to 102 and the directory to 112.
std::uint64_t TiffDirectoryChain::AppendDirectoryWithTag(
    std::vector<std::uint8_t>& f, std::uint64_t dir, std::uint16_t tag, const std::vector<std::uint8_t>& value) const
{
    const Layout l = TheLayout();
    const std::uint64_t entrySize = l.entrySize;
    const std::uint64_t entries = EntryCount(f, dir);
    std::vector<std::vector<std::uint8_t>> kept;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t e = dir + std::uint64_t(l.countBytes) + i * entrySize;
        if (Get(f, e, 2) != tag)
            kept.emplace_back(f.begin() + std::ptrdiff_t(e), f.begin() + std::ptrdiff_t(e + entrySize));
    }
    const std::uint64_t oldNext = Get(f, NextPointerAt(f, dir), l.pointerBytes);
    std::uint64_t valueOffset = 0;
    if (value.size() > l.inlineBytes) {
        // TIFF wants values and directories at even offsets, hence the padding byte here and
        // before the directory.
        if (f.size() & 1)
            f.push_back(0);
        valueOffset = f.size();
        f.insert(f.end(), value.begin(), value.end());
    }
    if (!value.empty()) {
        std::vector<std::uint8_t> scratch;
        scratch.resize(entrySize);
        Put(scratch, 0, tag, 2);
        Put(scratch, 2, 7, 2);
        Put(scratch, 4, value.size(), l.pointerBytes);
        if (value.size() <= l.inlineBytes)
            std::copy(value.begin(), value.end(), scratch.begin() + std::ptrdiff_t(l.valueAt));
        else
            Put(scratch, l.valueAt, valueOffset, l.pointerBytes);
        kept.push_back(scratch);
        // TIFF requires entries in ascending tag order. Removal keeps the existing order, so
        // sorting is needed just when an entry was added.
        std::sort(
            kept.begin(), kept.end(), [this](const auto& a, const auto& b) { return Get(a, 0, 2) < Get(b, 0, 2); });
    }
    if (f.size() & 1)
        f.push_back(0);
    const std::uint64_t newDir = f.size();
    Put(f, newDir, kept.size(), l.countBytes);
    for (const auto& e : kept)
        f.insert(f.end(), e.begin(), e.end());
    Put(f, f.size(), oldNext, l.pointerBytes);
    return newDir;
}

// Needs a successful Parse of the same bytes. Each directory is written after its image data and
// long values, so their new offsets are known when its entries go out.
bool TiffDirectoryChain::Compact(const std::vector<std::uint8_t>& f, std::vector<std::uint8_t>& out) const
{
    const Layout l = TheLayout();
    const int countBytes = l.countBytes;
    const std::uint64_t entrySize = l.entrySize;
    const std::uint64_t inlineBytes = l.inlineBytes;
    const int pointerBytes = l.pointerBytes;
    const std::uint64_t valueAt = l.valueAt;
    struct Entry {
        std::vector<std::uint8_t> raw;
        std::uint64_t tag, type, count;
    };
    std::vector<std::uint8_t> result(f.begin(), f.begin() + std::ptrdiff_t(l.headerBytes));
    auto align = [&result] {
        if (result.size() & 1)
            result.push_back(0);
    };
    // Values of an entry as integers (offsets and byte counts).
    auto values = [&](const Entry& e, std::vector<std::uint64_t>& v) {
        const std::uint64_t size = TypeSize(e.type);
        // The count is capped by the file size before the multiplication, so size * count cannot
        // wrap.
        if ((size != 2 && size != 4 && size != 8) || e.count > f.size())
            return false;
        const std::uint64_t total = size * e.count;
        std::uint64_t from = 0;
        std::vector<std::uint8_t> inlineCopy;
        const std::vector<std::uint8_t>* src = &f;
        if (total <= inlineBytes) {
            inlineCopy.assign(e.raw.begin() + std::ptrdiff_t(valueAt), e.raw.end());
            src = &inlineCopy;
        } else {
            from = Get(e.raw, valueAt, pointerBytes);
            if (from > f.size() || total > f.size() - from)
                return false;
        }
        v.clear();
        for (std::uint64_t i = 0; i < e.count; ++i)
            v.push_back(Get(*src, from + i * size, int(size)));
        return true;
    };
    std::vector<std::uint64_t> newDirs;
    for (std::uint64_t dir : m_dirs) {
        const std::uint64_t n = Get(f, dir, countBytes);
        if (n != EntryCount(f, dir))
            return false;
        std::vector<Entry> entries;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t at = dir + std::uint64_t(countBytes) + i * entrySize;
            Entry e { { f.begin() + std::ptrdiff_t(at), f.begin() + std::ptrdiff_t(at + entrySize) }, 0, 0, 0 };
            e.tag = Get(e.raw, 0, 2);
            e.type = Get(e.raw, 2, 2);
            e.count = Get(e.raw, 4, pointerBytes);
            if (TypeSize(e.type) == 0 || HoldsOffsetsWeCannotFollow(e.tag))
                return false;
            entries.push_back(std::move(e));
        }
        // Image data first: strips or tiles, each copied and given its new offset.
        for (auto [offsetsTag, countsTag] :
            { std::pair { kStripOffsets, kStripByteCounts }, std::pair { kTileOffsets, kTileByteCounts } }) {
            Entry* offsets = nullptr;
            Entry* counts = nullptr;
            for (Entry& e : entries) {
                if (e.tag == offsetsTag)
                    offsets = &e;
                if (e.tag == countsTag)
                    counts = &e;
            }
            if (!offsets && !counts)
                continue;
            std::vector<std::uint64_t> at, size;
            if (!offsets || !counts || !values(*offsets, at) || !values(*counts, size) || at.size() != size.size())
                return false;
            std::vector<std::uint64_t> moved;
            for (std::size_t i = 0; i < at.size(); ++i) {
                if (at[i] > f.size() || size[i] > f.size() - at[i])
                    return false;
                // Strips of 5 and 7 bytes in a classic file's first directory land at 8 and, after
                // padding 13 to 14, at 14. Their two offsets need 8 bytes, more than an entry
                // holds, so that block goes to 22.
                align();
                moved.push_back(result.size());
                result.insert(
                    result.end(), f.begin() + std::ptrdiff_t(at[i]), f.begin() + std::ptrdiff_t(at[i] + size[i]));
            }
            // The offsets are written back as LONG (LONG8 in BigTIFF) values.
            const std::uint64_t type = m_big ? 16 : 4;
            const std::uint64_t itemSize = TypeSize(type);
            std::vector<std::uint8_t> block(moved.size() * itemSize);
            for (std::size_t i = 0; i < moved.size(); ++i)
                Put(block, i * itemSize, moved[i], int(itemSize));
            Put(offsets->raw, 2, type, 2);
            std::fill(offsets->raw.begin() + std::ptrdiff_t(valueAt), offsets->raw.end(), 0);
            if (block.size() <= inlineBytes) {
                std::copy(block.begin(), block.end(), offsets->raw.begin() + std::ptrdiff_t(valueAt));
            } else {
                align();
                Put(offsets->raw, valueAt, result.size(), pointerBytes);
                result.insert(result.end(), block.begin(), block.end());
            }
            offsets->type = type;
            // Tags are 16 bits wide, so bit 32 is free as a mark. Without it the next loop could
            // take the new offset for a position in f. The tag inside raw is not affected.
            offsets->tag = offsetsTag | (std::uint64_t(1) << 32); // handled: skip below
        }
        // Other values that do not fit in their entry.
        for (Entry& e : entries) {
            if (e.tag >> 32) {
                e.tag &= 0xFFFF;
                continue;
            }
            if (e.count > f.size())
                return false;
            const std::uint64_t total = TypeSize(e.type) * e.count;
            if (total <= inlineBytes)
                continue;
            // Strip and tile byte counts pass through here too: the pieces keep their lengths, so
            // the values are copied as they are.
            const std::uint64_t from = Get(e.raw, valueAt, pointerBytes);
            if (from > f.size() || total > f.size() - from)
                return false;
            align();
            Put(e.raw, valueAt, result.size(), pointerBytes);
            result.insert(result.end(), f.begin() + std::ptrdiff_t(from), f.begin() + std::ptrdiff_t(from + total));
        }
        align();
        newDirs.push_back(result.size());
        Put(result, result.size(), entries.size(), countBytes);
        for (const Entry& e : entries)
            result.insert(result.end(), e.raw.begin(), e.raw.end());
        // A placeholder that the last directory keeps as its end of chain.
        Put(result, result.size(), 0, pointerBytes);
    }
    // Chain the directories in their order.
    Put(result, l.firstLinkAt, newDirs.front(), pointerBytes);
    for (std::size_t i = 0; i + 1 < newDirs.size(); ++i) {
        const std::uint64_t n = Get(result, newDirs[i], countBytes);
        Put(result, newDirs[i] + std::uint64_t(countBytes) + n * entrySize, newDirs[i + 1], pointerBytes);
    }
    out.swap(result);
    return true;
}

} // namespace imaging
