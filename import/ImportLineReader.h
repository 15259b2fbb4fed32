#pragma once

#include <cstddef>
#include <string>

// One physical line of an import file.
struct ImportLine {
    std::string text; // UTF-8, without its line end
    std::string raw; // the bytes as read, for IMPORT.LOG
    bool tooLong = false;
    bool hasNul = false;
    bool Refused() const { return tooLong || hasNul; } // never a record
};

// Reads an import file line by line from a 64 KiB buffer: LF, CR LF and a lone CR end a
// line; one physical line is one record up to kMaxLineBytes (a longer one is read whole and
// marked refused). A UTF-8 byte order mark is dropped and UTF-16 with a byte order mark is
// turned into UTF-8; other lines are kept when they are UTF-8 and read as Windows-1252
// otherwise. A final Ctrl-Z ends the file, as it did for the programs that wrote it.
class ImportLineReader {
public:
    static constexpr size_t kMaxLineBytes = 1 << 20;

    ImportLineReader() = default;
    ~ImportLineReader();
    ImportLineReader(const ImportLineReader&) = delete;
    ImportLineReader& operator=(const ImportLineReader&) = delete;

    // Regular files only (a folder, a FIFO or a device is refused without being read); a file
    // without byte order mark whose first 64 KiB hold a NUL byte is not text. False with
    // the operator's message in *why.
    bool Open(const std::string& path, std::string* why);
    void Close();

    // Reads the next line. False on a hard read error. The read that meets the end of the
    // file still gives a line (empty when the file ended with a line end): AtEnd() then
    // turns true.
    bool Read(ImportLine& line);
    bool AtEnd() const { return m_atEnd; }

private:
    enum class Encoding { Bytes, Utf16Le, Utf16Be };

    bool Fill();
    int NextByte(); // -1 at the end, -2 on a read error
    int NextUnit(); // a byte, or a UTF-16 code unit; -1 / -2 as above
    void AppendUnit(ImportLine& line, int unit, int& pendingHigh);
    void TakeOrdinaryBytes(ImportLine& line);

    int m_fd = -1;
    Encoding m_encoding = Encoding::Bytes;
    std::string m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_atEnd = false;
    int m_pushedBack = -1; // a unit read after a CR that was not its LF
};
