#include "outside/platform/IniFile.h"

#include "outside/platform/SafeFile.h"
#include "outside/platform/TextCodec.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace ini {
namespace {

char LowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Case-insensitive hashing and comparison, usable with string_view keys without a copy.
struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const
    {
        size_t h = 1469598103934665603ull;
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(LowerChar(c))) * 1099511628211ull;
        return h;
    }
};

struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (LowerChar(a[i]) != LowerChar(b[i]))
                return false;
        return true;
    }
};

template <typename V> using NoCaseMap = std::unordered_map<std::string, V, NoCaseHash, NoCaseEqual>;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view StripQuotes(std::string_view s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";


struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    size_t begin = 0; // first byte of the line
    size_t next = 0; // first byte of the following line (past the line end)
    std::string name; // section or key name as written
};

struct SectionIndex {
    std::string name; // as written
    size_t headerLine = 0;
    size_t endLine = 0; // one past the section's last line
    size_t lastKeyLine = SIZE_MAX;
    NoCaseMap<std::string> values; // key -> value (first wins)
    NoCaseMap<size_t> keyLines; // key -> line
    std::vector<std::string> keyOrder;
};

} // namespace

struct Snapshot::Data {
    std::string text;
    std::vector<Line> lines;
    std::string eol = "\n";
    NoCaseMap<SectionIndex> sections; // first of duplicates wins
    std::vector<std::string> sectionOrder;
    bool windows1252 = false; // a value is not UTF-8: a Windows program wrote the file

    // Values are UTF-8; one that is not was written in Windows-1252.
    std::string decode(std::string_view raw)
    {
        if (text::IsValidUtf8(raw))
            return std::string(raw);
        windows1252 = true;
        return text::Cp1252ToUtf8(raw);
    }

    // A value as this file keeps it, so a write never mixes two encodings in one file.
    std::string encode(std::string_view value) const
    {
        std::optional<std::string> legacy = windows1252 ? text::Utf8ToCp1252(value) : std::nullopt;
        return legacy ? *legacy : std::string(value);
    }

    const SectionIndex* find(std::string_view section) const
    {
        auto it = sections.find(section);
        return it == sections.end() ? nullptr : &it->second;
    }

    std::optional<std::string> value(std::string_view section, std::string_view key) const
    {
        const SectionIndex* s = find(section);
        if (!s)
            return std::nullopt;
        auto it = s->values.find(key);
        if (it == s->values.end())
            return std::nullopt;
        return it->second;
    }
};

namespace {

using Data = Snapshot::Data;

std::shared_ptr<Data> Parse(std::string text)
{
    auto d = std::make_shared<Data>();
    d->text = std::move(text);
    const std::string& t = d->text;
    size_t firstLf = t.find('\n');
    if (firstLf != std::string::npos && firstLf > 0 && t[firstLf - 1] == '\r')
        d->eol = "\r\n";

    SectionIndex* current = nullptr; // null before the first section, or inside a duplicate
    bool inSection = false;
    // A byte order mark stays in the file but is no part of the first line.
    size_t pos = t.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (pos < t.size()) {
        size_t lf = t.find('\n', pos);
        size_t next = lf == std::string::npos ? t.size() : lf + 1;
        std::string_view content(t.data() + pos, (lf == std::string::npos ? t.size() : lf) - pos);
        Line line;
        line.begin = pos;
        line.next = next;
        std::string_view trimmed = Trim(content);
        size_t index = d->lines.size();
        if (!trimmed.empty() && trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
            line.kind = Line::Section;
            std::string_view name = Trim(trimmed.substr(1, trimmed.rfind(']') - 1));
            line.name = std::string(name);
            if (inSection && current)
                current->endLine = index;
            inSection = true;
            auto [it, added] = d->sections.try_emplace(std::string(name));
            if (added) {
                it->second.name = line.name;
                it->second.headerLine = index;
                d->sectionOrder.push_back(line.name);
                current = &it->second;
            } else {
                current = nullptr; // a later duplicate: its keys are never found
            }
        } else if (size_t eq = trimmed.find('='); eq != std::string_view::npos && trimmed.front() != ';') {
            line.kind = Line::Key;
            std::string_view key = Trim(trimmed.substr(0, eq));
            line.name = std::string(key);
            if (current) {
                if (current->values
                        .try_emplace(std::string(key), d->decode(StripQuotes(Trim(trimmed.substr(eq + 1)))))
                        .second) {
                    current->keyLines.emplace(std::string(key), index);
                    current->keyOrder.push_back(line.name);
                }
                current->lastKeyLine = index;
            }
        }
        d->lines.push_back(std::move(line));
        pos = next;
    }
    if (inSection && current)
        current->endLine = d->lines.size();
    return d;
}

struct Signature {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeSec = 0;
    long mtimeNsec = 0;
    bool operator==(const Signature&) const = default;
};

Signature Stat(const std::string& path)
{
    struct stat st;
    Signature s;
    if (::stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeSec = st.st_mtim.tv_sec;
        s.mtimeNsec = st.st_mtim.tv_nsec;
    }
    return s;
}

bool ReadDescriptor(int fd, std::string& out)
{
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, size_t(n));
    }
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ReadDescriptor(fd, out);
    ::close(fd);
    return true;
}

// Tells which cached files may have changed since they were read: one inotify watch per
// folder, so an unchanged file costs no stat() per read. Files that cannot be watched (no
// folder yet, a symbolic link, no inotify) are stat()ed on every read instead.
class ChangeWatch {
public:
    ChangeWatch()
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~ChangeWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // The watch of the file's folder, or -1.
    int watch(const std::string& path)
    {
        struct stat st;
        if (m_fd < 0 || (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
            return -1;
        size_t slash = path.find_last_of('/');
        std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        return ::inotify_add_watch(m_fd, dir.c_str(),
            IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    }

    // Calls changed(wd, name) for each event since the last call; name is empty when the
    // whole folder is affected, and wd is -1 when the events overflowed (everything changed).
    template <typename F> void drain(F changed)
    {
        if (m_fd < 0)
            return;
        alignas(inotify_event) char buf[8192];
        for (;;) {
            ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return;
            for (char* p = buf; p < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                if (ev->mask & IN_Q_OVERFLOW)
                    changed(-1, std::string_view());
                else if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF) || ev->len == 0)
                    changed(ev->wd, std::string_view());
                else
                    changed(ev->wd, std::string_view(ev->name));
                p += sizeof(inotify_event) + ev->len;
            }
        }
    }

private:
    int m_fd;
};

struct CacheEntry {
    Signature sig;
    std::shared_ptr<const Data> data;
    int wd = -1; // watch of the folder, -1 = stat() on every read
    std::string baseName; // the file's name inside that folder
    bool dirty = true;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CacheEntry> g_cache;
ChangeWatch g_watch;
std::mutex g_writeMutex; // one write at a time keeps read-modify-write whole

void MarkChanged(int wd, std::string_view name)
{
    for (auto& [path, entry] : g_cache) {
        if (wd != -1 && entry.wd != wd)
            continue;
        if (name.empty() || name == entry.baseName) {
            entry.dirty = true;
            if (name.empty())
                entry.wd = -1; // the folder itself went away: watch it again
        }
    }
}

std::shared_ptr<const Data> Load(const std::string& path)
{
    std::lock_guard lock(g_cacheMutex);
    g_watch.drain(MarkChanged);
    CacheEntry& entry = g_cache[path];
    if (entry.data && entry.wd != -1 && !entry.dirty)
        return entry.data;
    if (entry.wd == -1) {
        // Watch before reading, so that an edit made while we read is not missed.
        entry.wd = g_watch.watch(path);
        entry.baseName = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    }
    entry.dirty = false;
    Signature sig = Stat(path);
    if (entry.data && entry.sig == sig)
        return entry.data;
    std::string text;
    if (!sig.exists || !ReadWholeFile(path, text))
        text.clear();
    entry.sig = sig;
    entry.data = Parse(std::move(text));
    return entry.data;
}

void Store(const std::string& path, std::string text)
{
    Signature sig = Stat(path);
    std::lock_guard lock(g_cacheMutex);
    // Our own write raised events of its own: take them now, then keep what we wrote.
    g_watch.drain(MarkChanged);
    CacheEntry& entry = g_cache[path];
    entry.sig = sig;
    entry.data = Parse(std::move(text));
    entry.dirty = false;
}

bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The file open and locked against other processes' writes; the lock goes with the object.
class LockedFile {
public:
    explicit LockedFile(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // Still the file under that name: another writer may have replaced it while we waited.
    bool IsCurrent(const std::string& path) const
    {
        struct stat held, named;
        return ::fstat(m_fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino;
    }

private:
    int m_fd;
};

// Applies one change to the newest contents of the file and stores the result. The file is
// locked from the read to the replacement, so two programs writing keys of one file both keep
// theirs.
template <typename Edit> bool Modify(const std::string& path, Edit edit)
{
    std::lock_guard writeLock(g_writeMutex);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        LockedFile file(path);
        std::string text;
        if (!file.IsOpen()) {
            if (errno != ENOENT)
                return false;
        } else if (!file.IsCurrent(path)) {
            continue;
        } else if (!ReadDescriptor(file.Descriptor(), text)) {
            return false;
        }
        std::optional<std::string> changed = edit(*Parse(std::move(text)));
        if (!changed)
            return true; // nothing to change
        int error = 0;
        // A file made meanwhile by another program is read again, never replaced unseen.
        const bool written = file.IsOpen() ? files::ReplaceFileContents(path, *changed, &error)
                                           : files::CreateFileContents(path, *changed, &error);
        if (!written && error == EEXIST && !file.IsOpen())
            continue;
        if (!written) {
            errno = error;
            return false;
        }
        Store(path, std::move(*changed));
        return true;
    }
    return false;
}

bool ValidNames(std::string_view section, std::string_view key)
{
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key))
        return false;
    if (section.find(']') != std::string_view::npos || Trim(section) != section || section.empty())
        return false;
    return !(key.empty() || Trim(key) != key || key.find('=') != std::string_view::npos || key.front() == '['
        || key.front() == ';');
}

} // namespace

int ParseLeadingInt(std::string_view v)
{
    v = Trim(v);
    bool negative = !v.empty() && v.front() == '-';
    if (negative)
        v.remove_prefix(1);
    long long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        if (n > (long long)INT_MAX + 1)
            n = (long long)INT_MAX + 1;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        n = INT_MAX;
    return int(n);
}

Snapshot::Snapshot(const std::string& path)
    : m_data(Load(path))
{
}
Snapshot::~Snapshot() = default;

std::optional<std::string> Snapshot::value(std::string_view section, std::string_view key) const
{
    return m_data->value(section, key);
}

int Snapshot::readInt(std::string_view section, std::string_view key, int def) const
{
    std::optional<std::string> v = value(section, key);
    return v ? ParseLeadingInt(*v) : def;
}

std::string Snapshot::readString(std::string_view section, std::string_view key, std::string_view def) const
{
    std::optional<std::string> v = value(section, key);
    return v ? *v : std::string(def);
}

std::optional<std::string> ReadValue(const std::string& path, std::string_view section, std::string_view key)
{
    return Load(path)->value(section, key);
}

int ReadInt(const std::string& path, std::string_view section, std::string_view key, int def)
{
    return Snapshot(path).readInt(section, key, def);
}

std::string ReadString(const std::string& path, std::string_view section, std::string_view key, std::string_view def)
{
    return Snapshot(path).readString(section, key, def);
}

bool WriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    if (!ValidNames(section, key) || HasLineBreakOrNul(value)) {
        errno = EINVAL;
        return false;
    }
    return Modify(path, [&](const Data& d) -> std::optional<std::string> {
        std::string newLine = std::string(key) + "=" + d.encode(value);
        const std::string& t = d.text;
        const SectionIndex* s = d.find(section);
        std::string out;
        if (!s) {
            out = t;
            if (!d.lines.empty() && out.back() != '\n')
                out += d.eol;
            out += "[" + std::string(section) + "]" + d.eol + newLine + d.eol;
            return out;
        }
        auto keyIt = s->keyLines.find(key);
        if (keyIt != s->keyLines.end()) {
            const Line& line = d.lines[keyIt->second];
            std::string_view lineEol;
            if (t[line.next - 1] == '\n')
                lineEol = line.next >= line.begin + 2 && t[line.next - 2] == '\r' ? "\r\n" : "\n";
            // Keep the key as it was written (its case), replace only what follows.
            out = t.substr(0, line.begin) + line.name + "=" + d.encode(value) + std::string(lineEol)
                + t.substr(line.next);
            return out;
        }
        size_t after = s->lastKeyLine != SIZE_MAX ? s->lastKeyLine : s->headerLine;
        size_t at = d.lines[after].next;
        out = t.substr(0, at);
        if (!out.empty() && out.back() != '\n')
            out += d.eol;
        out += newLine + d.eol + t.substr(at);
        return out;
    });
}

bool WriteInt(const std::string& path, std::string_view section, std::string_view key, int value)
{
    return WriteString(path, section, key, std::to_string(value));
}

bool DeleteKey(const std::string& path, std::string_view section, std::string_view key)
{
    return Modify(path, [&](const Data& d) -> std::optional<std::string> {
        const SectionIndex* s = d.find(section);
        if (!s)
            return std::nullopt;
        auto it = s->keyLines.find(key);
        if (it == s->keyLines.end())
            return std::nullopt;
        const Line& line = d.lines[it->second];
        return d.text.substr(0, line.begin) + d.text.substr(line.next);
    });
}

bool DeleteSection(const std::string& path, std::string_view section)
{
    return Modify(path, [&](const Data& d) -> std::optional<std::string> {
        const SectionIndex* s = d.find(section);
        if (!s)
            return std::nullopt;
        size_t begin = d.lines[s->headerLine].begin;
        size_t end = s->endLine < d.lines.size() ? d.lines[s->endLine].begin : d.text.size();
        return d.text.substr(0, begin) + d.text.substr(end);
    });
}

std::vector<std::string> SectionNames(const std::string& path)
{
    return Load(path)->sectionOrder;
}

std::vector<std::string> KeyNames(const std::string& path, std::string_view section)
{
    std::shared_ptr<const Data> d = Load(path);
    const SectionIndex* s = d->find(section);
    return s ? s->keyOrder : std::vector<std::string> {};
}

} // namespace ini
