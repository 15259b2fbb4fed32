#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// One dBASE III table file: a 32-byte header, 32-byte field descriptors, 0x0D, fixed-length
// records that start with a deletion flag (' ' live, '*' deleted), and 0x1A at the end.
// Appends write the record before the header count, so a killed process loses nothing that
// was written; on open, complete records past a stale header count are taken back (and the
// header mended at the first write). Failures for want of room give kListDbDiskFull.
class DbfFile {
public:
    struct Field {
        std::string name;
        char type = 'C';
        uint8_t width = 0;
        uint8_t decimals = 0;
        uint32_t offset = 0; // from the start of the record, flag byte included
    };

    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};
        bool operator==(const Stamp& other) const;
    };

    DbfFile() = default;
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    // Writes an empty table; refuses (kListDbAlreadyStored) when the path is taken.
    static int Create(const std::string& path, const std::vector<Field>& fields);

    // Opens for writing under an advisory lock, or read-only when writing is not permitted.
    int Open(const std::string& path);
    void Close();

    const std::string& Path() const { return m_path; }
    bool ReadOnly() const { return m_readOnly; }
    const std::vector<Field>& Fields() const { return m_fields; }
    uint32_t RecordLength() const { return m_recordLength; }
    uint32_t RecordCount() const { return m_count; }
    // The header and field descriptors as they are on disk.
    const std::vector<uint8_t>& HeaderBytes() const { return m_header; }
    // The header's language driver byte: the code page of the text (0: none declared).
    uint8_t LanguageDriver() const { return m_header.size() > 29 ? m_header[29] : 0; }

    // recno from 1; out receives RecordLength() bytes, the flag byte first.
    int ReadRecord(uint32_t recno, uint8_t* out) const;
    // The same without a copy in a bulk pass: view points into the mapping (valid until the
    // next call on the file), else into scratch, which receives the record.
    int ViewRecord(uint32_t recno, uint8_t* scratch, const uint8_t** view) const;
    // In a bulk pass: starts loading the record's first bytes from the mapping.
    void PrefetchRecord(uint32_t recno) const;
    int WriteRecord(uint32_t recno, const uint8_t* record);
    int WriteFlag(uint32_t recno, char flag);
    int AppendRecord(const uint8_t* record, bool writeHeaderCount);
    // False once another record would take the file past 2 GiB (AppendRecord: kListDbFull).
    bool HasRoomForRecord() const;
    // In a bulk pass records are read, rewritten and appended through shared mappings of the
    // file: each is in the page cache when the call returns, so a killed process still loses
    // nothing, without a system call per record; the file is cut back to its records when the
    // pass ends.
    void BeginBulk();
    int EndBulk();
    int WriteHeaderCount();
    int Sync();
    // The file was deleted while open: nothing written to it can be read again.
    bool Deleted() const;

    // Reads every record in stored order (in place in a bulk pass: the callback must not
    // change the file); the callback returns false to stop.
    int Scan(const std::function<bool(uint32_t recno, const uint8_t* record)>& visit) const;

    // Drops the deleted records into a new file that replaces this one.
    int Pack();

    int CurrentStamp(Stamp* stamp) const;

private:
    int ReadHeader();
    int CountRecordsPastHeaderCount(uint32_t whole);
    int MapAppendWindow(off_t from, off_t to);
    // Allocates the file's blocks up to end for the mapped appends; kListDbDiskFull when the
    // file system has no room.
    int ReserveUpTo(off_t end);
    // Cuts the file after the records counted in m_count, as a damaged tail is.
    int RepairTail();
    off_t RecordOffset(uint32_t recno) const;
    // Truncates after count records and writes the end marker there.
    int EndDataAfter(uint32_t count);
    // Also repairs a damaged tail, which is left alone until the first write.
    int Writable();
    int WritableRecord(uint32_t recno);
    // In a bulk pass the records are read and rewritten through a shared mapping of the file
    // (the page cache itself, so a killed process loses nothing): null outside one.
    uint8_t* MappedRecord(uint32_t recno) const;
    void UnmapRecords() const;

    int m_fd = -1;
    std::string m_path;
    bool m_readOnly = false;
    bool m_headerStale = false;
    bool m_tailNeedsRepair = false;
    std::vector<Field> m_fields;
    std::vector<uint8_t> m_header; // the header and field descriptors, as stored
    std::vector<uint8_t> m_appendBuffer;
    mutable uint8_t* m_records = nullptr; // from the file's start to its m_mappedCount records
    mutable uint32_t m_mappedCount = 0;
    bool m_bulk = false;
    uint8_t* m_map = nullptr;
    off_t m_mapOffset = 0;
    size_t m_mapLength = 0;
    off_t m_extendedTo = 0; // the file's size while it holds room for mapped appends
    uint32_t m_headerLength = 0;
    uint32_t m_recordLength = 0;
    uint32_t m_count = 0;
};
