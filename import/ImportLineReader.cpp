/*
 * Reads a text file line by line and hands out each line as UTF-8, whatever its encoding. Open()
 * picks the encoding from the byte order mark; Read() then builds a line from units supplied by
 * NextUnit(), which draws on NextByte() and the buffer that Fill() renews. Byte files take a
 * faster path that copies whole runs from the buffer. One pushed-back unit allows a look past a
 * carriage return or Ctrl-Z, and it must be used before any further buffer bytes.
 */
#include "import/ImportLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "outside/platform/TextCodec.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr int kEnd = -1;
constexpr int kError = -2;
constexpr char kCtrlZ = 0x1A;

// Writes one code point in one to four bytes: 0xE9 falls in the second range and becomes C3 A9.
void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

ImportLineReader::~ImportLineReader()
{
    Close();
}

void ImportLineReader::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Resets all state first, so a reader can be used for another file. On failure the descriptor is
// closed and why is set.
bool ImportLineReader::Open(const std::string& path, std::string* why)
{
    Close();
    m_encoding = Encoding::Bytes;
    m_buffer.assign(kBufferBytes, '\0');
    m_pos = m_end = 0;
    m_eof = m_atEnd = false;
    m_pushedBack = -1;

    // O_NONBLOCK so that a FIFO chosen by mistake does not hang the open.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st { };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "Cannot open the import file.\n" + path;
        Close();
        return false;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    // An empty file also makes Fill() return false, but with m_eof set, and is accepted.
    if (!Fill() && !m_eof) {
        *why = "Cannot open the import file.\n" + path;
        Close();
        return false;
    }
    // Only the first buffer is examined. UTF-16 text is full of NUL bytes, so its marks are tested
    // before a NUL refuses the file.
    std::string_view head(m_buffer.data(), m_end);
    if (head.starts_with("\xEF\xBB\xBF")) {
        m_pos = 3;
    } else if (head.starts_with("\xFF\xFE")) {
        m_encoding = Encoding::Utf16Le;
        m_pos = 2;
    } else if (head.starts_with("\xFE\xFF")) {
        m_encoding = Encoding::Utf16Be;
        m_pos = 2;
    } else if (head.find('\0') != std::string_view::npos) {
        *why = "The file does not look like a text file.\n" + path;
        Close();
        return false;
    }
    return true;
}

// Refills the buffer when it is used up; false at the end of the file or on an error.
bool ImportLineReader::Fill()
{
    if (m_pos < m_end)
        return true;
    if (m_eof || m_fd < 0)
        return false;
    for (;;) {
        ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_pos = m_end = 0;
            m_eof = n == 0;
            // With the descriptor gone and m_eof still false, every later read reports an error
            // again, not the end of the file.
            if (n < 0)
                m_fd = (::close(m_fd), -1);
            return false;
        }
        m_pos = 0;
        m_end = size_t(n);
        return true;
    }
}

int ImportLineReader::NextByte()
{
    if (!Fill())
        return m_eof ? kEnd : kError;
    return static_cast<unsigned char>(m_buffer[m_pos++]);
}

// Gives one byte, or a 16-bit unit in the UTF-16 encodings; kEnd and kError are negative, so no
// unit can equal them. The bytes 41 00 give 0x0041 in little-endian order.
int ImportLineReader::NextUnit()
{
    if (m_pushedBack >= 0)
        return std::exchange(m_pushedBack, -1);
    int first = NextByte();
    if (m_encoding == Encoding::Bytes || first < 0)
        return first;
    int second = NextByte();
    if (second == kError)
        return kError;
    if (second == kEnd) // an odd last byte is dropped
        return kEnd;
    return m_encoding == Encoding::Utf16Le ? first | (second << 8) : (first << 8) | second;
}

// Byte files collect in raw and UTF-16 files in text. A high surrogate waits in pendingHigh for
// its partner: D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without a partner
// becomes U+FFFD.
void ImportLineReader::AppendUnit(ImportLine& line, int unit, int& pendingHigh)
{
    if (m_encoding == Encoding::Bytes) {
        if (line.raw.size() < kMaxLineBytes)
            line.raw += char(unit);
        else
            line.tooLong = true;
        return;
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
        if (pendingHigh >= 0)
            AppendUtf8(line.text, 0xFFFD);
        pendingHigh = unit;
        return;
    }
    unsigned code = unsigned(unit);
    if (unit >= 0xDC00 && unit < 0xE000) {
        code = pendingHigh >= 0 ? 0x10000 + ((unsigned(pendingHigh) - 0xD800) << 10) + (unsigned(unit) - 0xDC00)
                                : 0xFFFD;
        pendingHigh = -1;
    } else if (pendingHigh >= 0) {
        AppendUtf8(line.text, 0xFFFD);
        pendingHigh = -1;
    }
    // The limit is tested before a whole character goes in, so none is cut, though the last may
    // end slightly past the limit.
    if (line.text.size() < kMaxLineBytes)
        AppendUtf8(line.text, code);
    else
        line.tooLong = true;
}

// The run of bytes in the buffer up to the next line end, NUL or Ctrl-Z, in one piece.
void ImportLineReader::TakeOrdinaryBytes(ImportLine& line)
{
    // Nothing is reported here; the NextUnit() call that follows in Read() meets the same end or
    // error and returns it.
    if (!Fill())
        return;
    const char* begin = m_buffer.data() + m_pos;
    const char* end = m_buffer.data() + m_end;
    const char* stop = begin;
    while (stop < end && *stop != '\n' && *stop != '\r' && *stop != '\0' && *stop != kCtrlZ)
        ++stop;
    size_t room = kMaxLineBytes - std::min(line.raw.size(), kMaxLineBytes);
    size_t run = size_t(stop - begin);
    line.raw.append(begin, std::min(run, room));
    line.tooLong = line.tooLong || run > room;
    // Moves past the whole run, even the part that found no room, so an overlong line is still
    // consumed up to its end.
    m_pos += run;
}

// Returns false only for a read error. The end of the file gives a last line with m_atEnd set:
// "a\n" yields "a", then an empty line.
bool ImportLineReader::Read(ImportLine& line)
{
    line.text.clear();
    line.raw.clear();
    line.tooLong = line.hasNul = false;
    int pendingHigh = -1;
    for (;;) {
        // A pushed-back unit comes before the buffer's bytes, so copying a run now would put the
        // text out of order.
        if (m_encoding == Encoding::Bytes && m_pushedBack < 0)
            TakeOrdinaryBytes(line);
        int unit = NextUnit();
        if (unit == kError)
            return false;
        if (unit == kEnd) {
            m_atEnd = true;
            break;
        }
        if (unit == '\n')
            break;
        // "\r\n" and a lone "\r" each end one line. In "a\rb" the "b" is pushed back and starts
        // the next line.
        if (unit == '\r') {
            int next = NextUnit();
            if (next == kError)
                return false;
            if (next >= 0 && next != '\n')
                m_pushedBack = next;
            break;
        }
        // Ctrl-Z marks the end only as the last unit of the file; elsewhere it is kept as text.
        if (unit == kCtrlZ) {
            int next = NextUnit();
            if (next == kError)
                return false;
            if (next == kEnd) {
                m_atEnd = true;
                break;
            }
            m_pushedBack = next;
        }
        if (unit == 0) {
            line.hasNul = true;
            continue;
        }
        AppendUnit(line, unit, pendingHigh);
    }
    if (pendingHigh >= 0)
        AppendUtf8(line.text, 0xFFFD);
    // Decided line by line: bytes that are not valid UTF-8 are read as Windows-1252, so a lone E9
    // becomes C3 A9. UTF-16 files have no separate byte form, so raw repeats text.
    if (m_encoding == Encoding::Bytes)
        line.text = text::IsValidUtf8(line.raw) ? line.raw : text::Cp1252ToUtf8(line.raw);
    else
        line.raw = line.text;
    return true;
}
