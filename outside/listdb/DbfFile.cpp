/*
 * Keeps one table file open by descriptor and turns record numbers into byte positions with
 * RecordOffset. Open takes the lock and lets ReadHeader settle the lengths, the fields and the
 * true record count. Changes pass through Writable, which first mends a damaged tail. Outside a
 * bulk pass records move by pread and pwrite; inside one they go through two mappings, one from
 * the file's start for existing records and a sliding window for appends. EndBulk must run before
 * the descriptor changes, because it cuts the reserved room off the file.
 */
#include "outside/listdb/DbfFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "outside/listdb/ListDbCodes.h"
#include "outside/platform/SafeFile.h"

namespace {

constexpr uint8_t kEndOfFile = 0x1A;
constexpr uint8_t kHeaderEnd = 0x0D;
// The unit in which records are scanned, and the amount Pack gathers before it writes.
constexpr size_t kScanChunk = 1 << 20;
constexpr size_t kAppendWindow = 64 << 20;
// dBASE offsets are 32-bit; stay well inside what every reader accepts.
constexpr off_t kMaxFileSize = 0x7FFFFFFF;

void PutU16(uint8_t* p, uint32_t v)
{
    // Low byte first whatever the machine's own order: 321 (0x0141) becomes 0x41, 0x01.
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU16(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8);
}

uint32_t GetU32(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutToday(uint8_t* p)
{
    time_t now = time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    p[0] = uint8_t(local.tm_year % 256); // years since 1900, as dBASE III stores them
    p[1] = uint8_t(local.tm_mon + 1);
    p[2] = uint8_t(local.tm_mday);
}

int ErrorOf(int error)
{
    // An exhausted quota counts as a full disk, since the remedy is the same for the caller.
    return error == ENOSPC || error == EDQUOT ? kListDbDiskFull : kListDbIoError;
}

int WriteAll(int fd, const uint8_t* data, size_t size, off_t offset)
{
    // pwrite may take fewer bytes than offered, so the loop goes on from where it stopped. A write
    // of zero bytes is an error, as retrying it could loop forever.
    while (size > 0) {
        ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ErrorOf(errno);
        if (n == 0)
            return kListDbIoError;
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return kListDbOk;
}

ssize_t ReadAll(int fd, uint8_t* data, size_t size, off_t offset)
{
    // The result is short when the file ends early and -1 on an error; callers compare it with the
    // size they asked for, which catches both.
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, data + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

bool ValidFlag(uint8_t flag)
{
    return flag == ' ' || flag == '*';
}

int LockForWriting(int fd)
{
    // Start and length stay zero, which locks the whole file however far it grows. This kind of
    // lock also requires l_pid to be zero.
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Open-file-description locks stay with this descriptor, whatever else the process
    // opens and closes on the same file.
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return kListDbOk;
    // F_OFD_SETLK does not wait: a lock held elsewhere is reported at once.
    return (errno == EAGAIN || errno == EACCES) ? kListDbLocked : kListDbIoError;
}

} // namespace

bool DbfFile::Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

DbfFile::~DbfFile()
{
    Close();
}

// Builds the whole empty table in memory first. Fields of widths 10 and 5 give a header of 32 + 64
// + 1 = 97 bytes, a record length of 1 + 10 + 5 = 16 and a file of 98 bytes. The record count at
// bytes 4 to 7 keeps its initial zero.
int DbfFile::Create(const std::string& path, const std::vector<Field>& fields)
{
    // With at most 255 fields of at most 255 bytes, the record length stays within 65026 and fits
    // its 16-bit place in the header.
    if (fields.empty() || fields.size() > 255)
        return kListDbBadArgument;
    uint32_t headerLength = uint32_t(32 + 32 * fields.size() + 1);
    uint32_t recordLength = 1;
    std::vector<uint8_t> bytes(headerLength + 1, 0);
    bytes[0] = 0x03;
    PutToday(&bytes[1]);
    PutU16(&bytes[8], headerLength);
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        // Ten characters at most leave a zero byte at the end of the 11-byte name slot.
        if (f.name.empty() || f.name.size() > 10 || f.width == 0)
            return kListDbBadArgument;
        uint8_t* d = &bytes[32 + 32 * i];
        memcpy(d, f.name.data(), f.name.size());
        d[11] = uint8_t(f.type);
        d[16] = f.width;
        d[17] = f.decimals;
        recordLength += f.width;
    }
    PutU16(&bytes[10], recordLength);
    bytes[headerLength - 1] = kHeaderEnd;
    bytes[headerLength] = kEndOfFile;

    // Written aside and linked into place: the name never shows a half-made table, and an
    // existing table is never replaced.
    int error = 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (files::CreateFileContents(path, text, &error, 0644))
        return kListDbOk;
    return error == EEXIST ? kListDbAlreadyStored : error == ENOENT ? kListDbMissing : ErrorOf(error);
}

int DbfFile::Open(const std::string& path)
{
    Close();
    m_readOnly = false;
    // With O_NOFOLLOW a symbolic link as the last part of the path fails to open and gives
    // kListDbIoError.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        m_readOnly = true;
    }
    if (fd < 0)
        return errno == ENOENT ? kListDbMissing : kListDbIoError;
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return kListDbBadFormat;
    }
    // A read-only table takes no lock, so another process may be writing to it meanwhile.
    if (!m_readOnly) {
        int locked = LockForWriting(fd);
        if (locked != kListDbOk) {
            close(fd);
            return locked;
        }
    }
    m_fd = fd;
    m_path = path;
    int result = ReadHeader();
    if (result != kListDbOk)
        Close();
    return result;
}

void DbfFile::Close()
{
    // Comes before the descriptor is closed, since ending a bulk pass truncates through it. A
    // stale header count is not written here: call Sync or WriteHeaderCount first, or the next
    // Open has to find the extra records by their flags.
    EndBulk();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_fields.clear();
    m_header.clear();
    m_count = 0;
    m_tailNeedsRepair = false;
}

int DbfFile::ReadHeader()
{
    struct stat st { };
    if (fstat(m_fd, &st) != 0)
        return kListDbIoError;
    uint8_t fixed[32];
    if (ReadAll(m_fd, fixed, 32, 0) != 32)
        return kListDbBadFormat;
    // Only the low three bits are compared, so 0x83 passes as well as 0x03, while 0x30 does not.
    if ((fixed[0] & 0x07) != 0x03)
        return kListDbBadFormat;
    m_headerLength = GetU16(&fixed[8]);
    m_recordLength = GetU16(&fixed[10]);
    uint32_t headerCount = GetU32(&fixed[4]);
    // The smallest header holds one descriptor and the 0x0D. A record has its flag and at least
    // one byte of data; that minimum of 2 also keeps a lone end marker from counting as a whole
    // record in the division below.
    if (m_headerLength < 32 + 32 + 1 || off_t(m_headerLength) > st.st_size || m_recordLength < 2)
        return kListDbBadFormat;
    m_header.resize(m_headerLength);
    if (ReadAll(m_fd, m_header.data(), m_headerLength, 0) != ssize_t(m_headerLength))
        return kListDbBadFormat;

    uint32_t offset = 1;
    m_fields.clear();
    // Stops at the 0x0D, or where no full descriptor fits any more. Offsets add up from 1, past
    // the flag byte: widths 10 and 5 give offsets 1 and 11 and a total of 16.
    for (uint32_t pos = 32; pos + 32 <= m_headerLength && m_header[pos] != kHeaderEnd; pos += 32) {
        const uint8_t* d = &m_header[pos];
        Field f;
        f.name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
        f.type = char(d[11]);
        f.width = d[16];
        f.decimals = d[17];
        f.offset = offset;
        if (f.width == 0)
            return kListDbBadFormat;
        offset += f.width;
        m_fields.push_back(std::move(f));
    }
    // The widths must add up to the declared record length, or the field offsets could not be
    // relied on to stay inside a record.
    if (m_fields.empty() || offset != m_recordLength)
        return kListDbBadFormat;

    // The header count is only a claim: the file's size and the flag bytes say what is there.
    uint32_t whole = uint32_t((st.st_size - m_headerLength) / m_recordLength);
    // With a 97-byte header, 16-byte records and 162 bytes in the file, 65 / 16 gives 4 whole
    // records. A header count of 3 leaves the fourth to be judged by its flag; a header count of 9
    // is brought down to 4.
    m_count = std::min(headerCount, whole);
    if (m_count < whole) {
        int result = CountRecordsPastHeaderCount(whole);
        if (result != kListDbOk)
            return result;
    }
    // Repaired by the first write: a table opened only to be read stays as it is on disk.
    m_tailNeedsRepair = m_count != headerCount || st.st_size != RecordOffset(m_count + 1) + 1;
    return kListDbOk;
}

int DbfFile::CountRecordsPastHeaderCount(uint32_t whole)
{
    // At least one record per chunk, even if records were longer than the chunk size.
    size_t perChunk = std::max<size_t>(1, kScanChunk / m_recordLength);
    std::vector<uint8_t> chunk(perChunk * m_recordLength);
    while (m_count < whole) {
        uint32_t n = uint32_t(std::min<size_t>(perChunk, whole - m_count));
        size_t bytes = size_t(n) * m_recordLength;
        if (ReadAll(m_fd, chunk.data(), bytes, RecordOffset(m_count + 1)) != ssize_t(bytes))
            return kListDbIoError;
        // m_count advances with i, so it ends on the last record before the first byte that is no
        // flag, such as an end marker or the zeros of reserved room.
        for (uint32_t i = 0; i < n; ++i, ++m_count)
            if (!ValidFlag(chunk[size_t(i) * m_recordLength]))
                return kListDbOk;
    }
    return kListDbOk;
}

int DbfFile::RepairTail()
{
    // Cleared before the work: WriteHeaderCount calls Writable, which would otherwise call back
    // into this method without end.
    m_tailNeedsRepair = false;
    int result = EndDataAfter(m_count);
    return result == kListDbOk ? WriteHeaderCount() : result;
}

off_t DbfFile::RecordOffset(uint32_t recno) const
{
    // Records count from 1, so recno must not be 0. Record 3 after a 97-byte header with 16-byte
    // records starts at 97 + 2 * 16 = 129. RecordOffset(m_count + 1) is the end of the data, where
    // the marker stands. Widening before the multiplication keeps large tables from overflowing 32
    // bits.
    return off_t(m_headerLength) + off_t(recno - 1) * m_recordLength;
}

int DbfFile::EndDataAfter(uint32_t count)
{
    off_t end = RecordOffset(count + 1);
    // Removes whatever follows the records, be it reserved room or half a record, before the
    // marker is put back. m_count is left to the caller.
    if (ftruncate(m_fd, end) != 0)
        return ErrorOf(errno);
    return WriteAll(m_fd, &kEndOfFile, 1, end);
}

int DbfFile::Writable()
{
    if (m_fd < 0)
        return kListDbBadArgument;
    if (m_readOnly)
        return kListDbReadOnly;
    return m_tailNeedsRepair ? RepairTail() : kListDbOk;
}

int DbfFile::WritableRecord(uint32_t recno)
{
    // The repair, if one is due, comes before the range check.
    int writable = Writable();
    if (writable != kListDbOk)
        return writable;
    return recno < 1 || recno > m_count ? kListDbNoSuchRecord : kListDbOk;
}

int DbfFile::ReadRecord(uint32_t recno, uint8_t* out) const
{
    const uint8_t* view = nullptr;
    // The caller's buffer serves as scratch, so outside a bulk pass the record is read straight
    // into it and only a mapped record needs the copy.
    int result = ViewRecord(recno, out, &view);
    if (result == kListDbOk && view != out)
        memcpy(out, view, m_recordLength);
    return result;
}

int DbfFile::ViewRecord(uint32_t recno, uint8_t* scratch, const uint8_t** view) const
{
    if (m_fd < 0)
        return kListDbBadArgument;
    if (recno < 1 || recno > m_count)
        return kListDbNoSuchRecord;
    // Null also when mapping fails within a bulk pass; the record is then read with pread instead.
    if (const uint8_t* mapped = MappedRecord(recno)) {
        *view = mapped;
        return kListDbOk;
    }
    *view = scratch;
    return ReadAll(m_fd, scratch, m_recordLength, RecordOffset(recno)) == ssize_t(m_recordLength) ? kListDbOk
                                                                                                  : kListDbIoError;
}

void DbfFile::PrefetchRecord(uint32_t recno) const
{
    if (m_bulk && recno >= 1 && recno <= m_count)
        if (const uint8_t* mapped = MappedRecord(recno))
            __builtin_prefetch(mapped);
}

uint8_t* DbfFile::MappedRecord(uint32_t recno) const
{
    if (!m_bulk)
        return nullptr;
    // Callers check that recno lies within 1 to m_count; this method does not. Mapping again may
    // move the table, so pointers handed out earlier are dead afterwards.
    if (recno > m_mappedCount) {
        // Records added since the table was mapped: mapped again, to its end.
        UnmapRecords();
        // Maps from byte 0, since a mapping must begin on a page boundary and a record seldom
        // does. It reaches the last current record, not just recno, to keep remapping rare.
        void* map = mmap(nullptr, size_t(RecordOffset(m_count + 1)), m_readOnly ? PROT_READ : PROT_READ | PROT_WRITE,
            MAP_SHARED, m_fd, 0);
        if (map == MAP_FAILED)
            return nullptr;
        m_records = static_cast<uint8_t*>(map);
        m_mappedCount = m_count;
    }
    return m_records + RecordOffset(recno);
}

void DbfFile::UnmapRecords() const
{
    // The length is worked out again from m_mappedCount, so the header and record lengths must not
    // change while the mapping exists.
    if (m_records)
        munmap(m_records, size_t(RecordOffset(m_mappedCount + 1)));
    m_records = nullptr;
    m_mappedCount = 0;
}

int DbfFile::WriteRecord(uint32_t recno, const uint8_t* record)
{
    // The record must hold m_recordLength bytes, its flag first; nothing here checks the flag.
    int writable = WritableRecord(recno);
    if (writable != kListDbOk)
        return writable;
    if (uint8_t* mapped = MappedRecord(recno)) {
        memcpy(mapped, record, m_recordLength);
        return kListDbOk;
    }
    return WriteAll(m_fd, record, m_recordLength, RecordOffset(recno));
}

int DbfFile::WriteFlag(uint32_t recno, char flag)
{
    int writable = WritableRecord(recno);
    if (writable != kListDbOk)
        return writable;
    uint8_t byte = uint8_t(flag);
    if (uint8_t* mapped = MappedRecord(recno)) {
        *mapped = byte;
        return kListDbOk;
    }
    return WriteAll(m_fd, &byte, 1, RecordOffset(recno));
}

int DbfFile::AppendRecord(const uint8_t* record, bool writeHeaderCount)
{
    int writable = Writable();
    if (writable != kListDbOk)
        return writable;
    if (!HasRoomForRecord())
        return kListDbFull;
    off_t at = RecordOffset(m_count + 1);
    // One byte more than the record, for the end marker that moves along with each append.
    off_t end = at + m_recordLength + 1;
    if (m_bulk) {
        // The window is kept as long as the record and its marker both fit inside it.
        if (!m_map || at < m_mapOffset || end > m_mapOffset + off_t(m_mapLength)) {
            int mapped = MapAppendWindow(at, end);
            if (mapped != kListDbOk)
                return mapped;
        }
        uint8_t* to = m_map + (at - m_mapOffset);
        memcpy(to, record, m_recordLength);
        to[m_recordLength] = kEndOfFile;
    } else {
        // Record and end marker in one write, then the count: a crash between the two leaves a
        // complete record that the next open takes back.
        m_appendBuffer.resize(m_recordLength + 1);
        memcpy(m_appendBuffer.data(), record, m_recordLength);
        m_appendBuffer[m_recordLength] = kEndOfFile;
        int written = WriteAll(m_fd, m_appendBuffer.data(), m_appendBuffer.size(), at);
        if (written != kListDbOk) {
            // A short write may have left part of a record: the end stays where it was.
            EndDataAfter(m_count);
            return written;
        }
    }
    // Reached only once the record is in place, so a failed append leaves the count as it was.
    ++m_count;
    m_headerStale = true;
    return writeHeaderCount ? WriteHeaderCount() : kListDbOk;
}

bool DbfFile::HasRoomForRecord() const
{
    // Looks at the file as it would be with one more record and its marker. With a 97-byte header
    // and 16-byte records, the last append allowed makes record 134217721 and a file of 2147483634
    // bytes.
    return RecordOffset(m_count + 2) + 1 <= kMaxFileSize;
}

void DbfFile::BeginBulk()
{
    // Only sets the flag; the mappings are made when first needed. On a closed or read-only table
    // nothing changes and records are still read by pread.
    if (m_fd >= 0 && !m_readOnly)
        m_bulk = true;
}

int DbfFile::MapAppendWindow(off_t from, off_t to)
{
    if (m_map)
        munmap(m_map, m_mapLength);
    // Cleared at once, so that a failure below leaves no pointer to the unmapped window.
    m_map = nullptr;
    off_t page = sysconf(_SC_PAGESIZE);
    // A mapping starts on a page boundary: with 4096-byte pages, an append at 10000 maps from
    // 8192.
    off_t offset = from - from % page;
    off_t length = std::max<off_t>(off_t(kAppendWindow), to - offset);
    // Keeps the window from reaching past 2 GiB. The record in hand still fits, because
    // AppendRecord has asked HasRoomForRecord first.
    length = std::min<off_t>(length, kMaxFileSize + 1 - offset);
    if (offset + length > m_extendedTo) {
        int reserved = ReserveUpTo(offset + length);
        if (reserved == kListDbDiskFull && to < offset + length) {
            // Near a full disk the window shrinks to the record in hand.
            length = to - offset;
            // The failed attempt cut the file back and zeroed m_extendedTo, so this one starts
            // from the end of the records.
            reserved = ReserveUpTo(to);
        }
        if (reserved != kListDbOk)
            return reserved;
    }
    void* map = mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, offset);
    if (map == MAP_FAILED)
        return kListDbIoError;
    // Faulted in writable at once: a read-only population would take a second fault per page
    // at its first write. Only a help: where the kernel lacks it, pages fault in as written.
    madvise(map, size_t(length), MADV_POPULATE_WRITE);
    m_map = static_cast<uint8_t*>(map);
    m_mapOffset = offset;
    m_mapLength = size_t(length);
    return kListDbOk;
}

int DbfFile::ReserveUpTo(off_t end)
{
    // Blocks are allocated for real: a page of a sparse file that finds no room when it is
    // first written through the mapping would end the process with SIGBUS.
    off_t from = m_extendedTo > 0 ? m_extendedTo : RecordOffset(m_count + 1);
    // posix_fallocate returns its error number and does not set errno, hence the direct use of the
    // result.
    int error = posix_fallocate(m_fd, from, end - from);
    if (error == 0) {
        m_extendedTo = end;
        return kListDbOk;
    }
    // A failed reservation may have grown the file part way: it ends after its records again.
    m_extendedTo = 0;
    EndDataAfter(m_count);
    return ErrorOf(error);
}

int DbfFile::EndBulk()
{
    if (!m_bulk)
        return kListDbOk;
    m_bulk = false;
    // Both mappings go before the file is cut: touching a mapped page past the new end would raise
    // SIGBUS.
    UnmapRecords();
    if (m_map)
        munmap(m_map, m_mapLength);
    m_map = nullptr;
    m_mapLength = 0;
    // Zero means that no room is reserved, so the file already ends where it should and is not
    // touched.
    if (m_extendedTo == 0)
        return kListDbOk;
    m_extendedTo = 0;
    return EndDataAfter(m_count);
}

int DbfFile::WriteHeaderCount()
{
    int writable = Writable();
    if (writable != kListDbOk)
        return writable;
    // Three date bytes and the four count bytes lie side by side at offsets 1 to 7, so one write
    // covers both. The copy in m_header follows only when that write has succeeded.
    uint8_t bytes[7];
    PutToday(bytes);
    PutU32(&bytes[3], m_count);
    int written = WriteAll(m_fd, bytes, sizeof bytes, 1);
    if (written != kListDbOk)
        return written;
    memcpy(&m_header[1], bytes, sizeof bytes);
    m_headerStale = false;
    return kListDbOk;
}

int DbfFile::Sync()
{
    if (m_fd < 0)
        return kListDbBadArgument;
    if (m_readOnly)
        return kListDbOk;
    // The count goes out before the flush, so that the flush covers it along with the records.
    if (m_headerStale) {
        int written = WriteHeaderCount();
        if (written != kListDbOk)
            return written;
    }
    return fdatasync(m_fd) == 0 ? kListDbOk : ErrorOf(errno);
}

bool DbfFile::Deleted() const
{
    struct stat st { };
    // The link count also drops to zero when another file is renamed over the table's only name,
    // while this descriptor still reaches the old contents.
    return m_fd >= 0 && fstat(m_fd, &st) == 0 && st.st_nlink == 0;
}

int DbfFile::Scan(const std::function<bool(uint32_t, const uint8_t*)>& visit) const
{
    if (m_fd < 0)
        return kListDbBadArgument;
    // In a bulk pass the records are read in place, through the mapping that reaches the last.
    if (const uint8_t* last = m_count > 0 ? MappedRecord(m_count) : nullptr) {
        // Steps back from the last record rather than asking for each one, as
        // MappedRecord(m_count) already guarantees that the mapping covers them all.
        const uint8_t* first = last - size_t(m_count - 1) * m_recordLength;
        for (uint32_t recno = 1; recno <= m_count; ++recno)
            if (!visit(recno, first + size_t(recno - 1) * m_recordLength))
                break;
        return kListDbOk;
    }
    size_t perChunk = std::max<size_t>(1, kScanChunk / m_recordLength);
    std::vector<uint8_t> chunk(perChunk * m_recordLength);
    // With 16-byte records a chunk holds 65536 of them, so a table of 100000 is read as 65536 and
    // then 34464. Deleted records are visited too, and a visitor that stops early still gives
    // kListDbOk.
    for (uint32_t first = 1; first <= m_count; first += uint32_t(perChunk)) {
        uint32_t n = uint32_t(std::min<size_t>(perChunk, m_count - first + 1));
        size_t bytes = size_t(n) * m_recordLength;
        if (ReadAll(m_fd, chunk.data(), bytes, RecordOffset(first)) != ssize_t(bytes))
            return kListDbIoError;
        for (uint32_t i = 0; i < n; ++i)
            if (!visit(first + i, &chunk[size_t(i) * m_recordLength]))
                return kListDbOk;
    }
    return kListDbOk;
}

// Record numbers change here: with two deleted records before it, record 5 becomes record 3.
// Numbers kept elsewhere are void after a pack that dropped something.
int DbfFile::Pack()
{
    int writable = Writable();
    if (writable != kListDbOk)
        return writable;
    // Nothing to drop: the file stays.
    bool anyDeleted = false;
    // Stops at the first deleted record, so only a table without any is read to its end here.
    int scanned = Scan([&](uint32_t, const uint8_t* record) {
        anyDeleted = record[0] == '*';
        return !anyDeleted;
    });
    if (scanned != kListDbOk || !anyDeleted)
        return scanned;
    // Bulk mode is remembered and ended, because the mappings belong to the file about to be
    // replaced; it starts again on the new one.
    bool mapped = m_bulk;
    if (EndBulk() != kListDbOk)
        return kListDbIoError;
    files::PendingFile packed(m_path);
    if (!packed.IsOpen())
        return kListDbIoError;
    const int out = packed.Descriptor();
    std::vector<uint8_t> header = m_header;
    off_t at = m_headerLength;
    uint32_t kept = 0;
    std::vector<uint8_t> pending;
    bool ok = true;
    auto flush = [&] {
        // After one failure ok stays false, so later calls write nothing and the scan stops.
        ok = ok && WriteAll(out, pending.data(), pending.size(), at) == kListDbOk;
        at += off_t(pending.size());
        pending.clear();
    };
    scanned = Scan([&](uint32_t, const uint8_t* record) {
        if (record[0] == '*')
            return true;
        pending.insert(pending.end(), record, record + m_recordLength);
        ++kept;
        if (pending.size() >= kScanChunk)
            flush();
        return ok;
    });
    // The marker travels with the last batch, which may hold nothing else.
    pending.push_back(kEndOfFile);
    flush();
    // The rest of the header, field descriptors and language driver byte included, is carried over
    // unchanged, so the header and record lengths stay valid.
    PutToday(&header[1]);
    PutU32(&header[4], kept);
    ok = ok && scanned == kListDbOk && WriteAll(out, header.data(), header.size(), 0) == kListDbOk;
    if (!ok || !packed.Replace())
        return kListDbIoError;
    // m_fd still refers to the old file after the replacement, so the new one is opened by its
    // path.
    const int fd = open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return kListDbIoError;
    int locked = LockForWriting(fd);
    close(m_fd);
    m_fd = fd;
    m_header = header;
    m_count = kept;
    m_headerStale = false;
    if (mapped)
        BeginBulk();
    return locked == kListDbOk ? kListDbOk : kListDbIoError;
}

int DbfFile::CurrentStamp(Stamp* stamp) const
{
    struct stat st { };
    // Asks the descriptor, not the path, so the stamp describes the file held open even if its
    // name now leads to another.
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return kListDbIoError;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = st.st_size;
    stamp->modified = st.st_mtim;
    return kListDbOk;
}
