/*
 * Stores a table's look-up arrays in a binary file and maps them back. The file is a magic, a
 * stamp, a section count and then the sections, each with its length in front and zero padding
 * behind. IndexFileWriter collects sections and writes them in the order they were added;
 * IndexFileMapping checks magic and stamp once in Open and then hands the sections out in that
 * same order, so both sides must agree on the sequence.
 */
#include "outside/listdb/IndexFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "outside/listdb/ListDbCodes.h"
#include "outside/platform/SafeFile.h"

namespace {

constexpr char kMagic[8] = { 'S', 'W', 'L', 'I', 'D', 'X', '\0', '\2' };
constexpr size_t kAlign = 8;

size_t Padded(uint64_t bytes)
{
    // Rounds up to a multiple of 8: 13 gives 20 / 8 * 8 = 16, and 16 stays 16. A length near 2^64
    // wraps to a small result, so TakeBytes tests the raw length first.
    return size_t((bytes + kAlign - 1) / kAlign * kAlign);
}

} // namespace

std::string IndexPathFor(const std::string& tablePath, TableKind kind)
{
    auto slash = tablePath.rfind('/');
    auto dot = tablePath.rfind('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string base = hasExtension ? tablePath.substr(0, dot) : tablePath;
    if (kind == TableKind::PhoneBook)
        return base + "_P.MDX";
    bool lower = hasExtension && dot + 1 < tablePath.size() && tablePath[dot + 1] >= 'a' && tablePath[dot + 1] <= 'z';
    return base + (lower ? ".mdx" : ".MDX");
}

uint64_t HashBytes(const uint8_t* bytes, size_t size)
{
    // FNV-1a with 64 bits. The value is stored in stamps, so changing the function makes existing
    // index files mismatch.
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

IndexFileWriter::IndexFileWriter(const IndexStamp& stamp)
    : m_stamp(stamp)
{
}

void IndexFileWriter::AddValue(uint64_t value)
{
    m_sections.push_back(Section { nullptr, sizeof value, value });
}

void IndexFileWriter::AddBytes(const void* data, size_t bytes)
{
    // Only the pointer is kept: the array must stay alive and unmoved until Write has run.
    m_sections.push_back(Section { data, bytes, 0 });
}

int IndexFileWriter::Write(const std::string& path) const
{
    files::PendingFile file(path, 0644);
    auto put = [&](const void* data, size_t size) {
        return file.Write(std::string_view(static_cast<const char*>(data), size));
    };
    uint64_t sections = m_sections.size();
    bool ok = file.IsOpen() && put(kMagic, sizeof kMagic) && put(&m_stamp, sizeof m_stamp)
        && put(&sections, sizeof sections);
    static const uint8_t zeros[kAlign] = {};
    for (const Section& s : m_sections) {
        ok = ok && put(&s.bytes, sizeof s.bytes);
        // A null pointer marks a value section. An empty array may have a null pointer too, but
        // then zero bytes are written.
        ok = ok && put(s.data ? s.data : &s.value, size_t(s.bytes));
        ok = ok && put(zeros, Padded(s.bytes) - size_t(s.bytes));
    }
    return ok && file.Replace() ? kListDbOk : kListDbIoError;
}

bool RestampIndexFile(const std::string& path, const IndexStamp& was, const IndexStamp& now)
{
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char head[sizeof kMagic + sizeof(IndexStamp)];
    IndexStamp stamp;
    bool ok = pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && memcmp(head, kMagic, sizeof kMagic) == 0;
    if (ok) {
        memcpy(&stamp, head + sizeof kMagic, sizeof stamp);
        // One write inside the first sector: a crash leaves the old stamp, the new one or a
        // mixture that fits no table, and the arrays fit the table under either stamp.
        ok = stamp == was && pwrite(fd, &now, sizeof now, sizeof kMagic) == ssize_t(sizeof now);
    }
    close(fd);
    return ok;
}

IndexFileMapping::~IndexFileMapping()
{
    if (m_base)
        munmap(m_base, m_length);
}

bool IndexFileMapping::Open(const std::string& path, const IndexStamp& expected)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st { };
    // This is 8 + 48 + 8 = 64 bytes, so the first section starts on a multiple of 8 and the
    // padding keeps the later ones aligned for 64-bit numbers.
    const size_t start = sizeof kMagic + sizeof(IndexStamp) + sizeof(uint64_t);
    char head[start];
    IndexStamp stamp;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) >= start
        && pread(fd, head, start, 0) == ssize_t(start) && memcmp(head, kMagic, sizeof kMagic) == 0;
    if (ok) {
        memcpy(&stamp, head + sizeof kMagic, sizeof stamp);
        ok = stamp == expected;
    }
    void* map = ok ? mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    // The mapping stays usable after its descriptor is closed, so this is done on success and
    // failure alike.
    close(fd);
    if (map == MAP_FAILED)
        return false;
    m_base = static_cast<uint8_t*>(map);
    m_length = size_t(st.st_size);
    m_at = start;
    return true;
}

bool IndexFileMapping::TakeValue(uint64_t* value)
{
    void* data = nullptr;
    uint64_t size = 0;
    if (!TakeBytes(&data, &size) || size != sizeof *value)
        return false;
    memcpy(value, data, sizeof *value);
    return true;
}

bool IndexFileMapping::TakeBytes(void** data, uint64_t* size)
{
    if (!m_base || m_length - m_at < sizeof *size)
        return false;
    memcpy(size, m_base + m_at, sizeof *size);
    size_t at = m_at + sizeof *size;
    // The first test must come before the second, because it rules out lengths so large that
    // Padded would wrap. The second makes sure that m_at never passes m_length, on which the
    // subtraction above relies.
    if (*size > m_length - at || Padded(*size) > m_length - at)
        return false;
    *data = m_base + at;
    m_at = at + Padded(*size);
    return true;
}
