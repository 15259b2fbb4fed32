#include "outside/platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace ini {
namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    size_t begin = 0; // first byte of the line
    size_t next = 0;  // first byte of the following line (past the line end)
    std::string name; // section or key name as written
};

struct SectionIndex {
    std::string name;     // as written
    size_t headerLine = 0;
    size_t endLine = 0;   // one past the section's last line
    size_t lastKeyLine = SIZE_MAX;
    std::unordered_map<std::string, std::string> values; // lower-case key -> value (first wins)
    std::unordered_map<std::string, size_t> keyLines;    // lower-case key -> line
    std::vector<std::string> keyOrder;
};

} // namespace

struct Snapshot::Data {
    std::string text;
    std::vector<Line> lines;
    std::string eol = "\n";
    std::unordered_map<std::string, SectionIndex> sections; // lower-case name, first wins
    std::vector<std::string> sectionOrder;

    const SectionIndex* find(std::string_view section) const
    {
        auto it = sections.find(Lower(section));
        return it == sections.end() ? nullptr : &it->second;
    }

    std::optional<std::string> value(std::string_view section, std::string_view key) const
    {
        const SectionIndex* s = find(section);
        if (!s)
            return std::nullopt;
        auto it = s->values.find(Lower(key));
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
    size_t pos = 0;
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
            auto [it, added] = d->sections.try_emplace(Lower(name));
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
                std::string lower = Lower(key);
                if (current->values.try_emplace(lower, StripQuotes(Trim(trimmed.substr(eq + 1)))).second) {
                    current->keyLines.emplace(lower, index);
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

bool ReadWholeFile(const std::string& path, std::string& out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

struct CacheEntry {
    Signature sig;
    std::shared_ptr<const Data> data;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CacheEntry> g_cache;
std::mutex g_writeMutex; // one write at a time keeps read-modify-write whole

std::shared_ptr<const Data> Load(const std::string& path)
{
    Signature sig = Stat(path);
    std::lock_guard lock(g_cacheMutex);
    CacheEntry& entry = g_cache[path];
    if (entry.data && entry.sig == sig)
        return entry.data;
    std::string text;
    if (!sig.exists || !ReadWholeFile(path, text))
        text.clear();
    entry.sig = sig;
    entry.data = Parse(std::move(text));
    return entry.data;
}

bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool WriteFileAtomically(const std::string& path, const std::string& text)
{
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    struct stat st;
    mode_t mode = 0644;
    if (::stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) {
        std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
        int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }
    ::unlink(tmp.c_str());
    return false;
}

// Applies one change to the newest contents of the file and stores the result.
template <typename Edit>
bool Modify(const std::string& path, Edit edit)
{
    std::lock_guard writeLock(g_writeMutex);
    std::shared_ptr<const Data> d = Load(path);
    std::optional<std::string> text = edit(*d);
    if (!text)
        return true; // nothing to change
    if (!WriteFileAtomically(path, *text))
        return false;
    Signature sig = Stat(path);
    std::lock_guard lock(g_cacheMutex);
    g_cache[path] = CacheEntry{sig, Parse(std::move(*text))};
    return true;
}

bool ValidNames(std::string_view section, std::string_view key)
{
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key))
        return false;
    if (section.find(']') != std::string_view::npos || Trim(section) != section || section.empty())
        return false;
    return !(key.empty() || Trim(key) != key || key.find('=') != std::string_view::npos || key.front() == '[' ||
             key.front() == ';');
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

Snapshot::Snapshot(const std::string& path) : m_data(Load(path)) {}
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

std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def)
{
    return Snapshot(path).readString(section, key, def);
}

bool WriteString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value)
{
    if (!ValidNames(section, key) || HasLineBreakOrNul(value))
        return false;
    return Modify(path, [&](const Data& d) -> std::optional<std::string> {
        std::string newLine = std::string(key) + "=" + std::string(value);
        const std::string& t = d.text;
        const SectionIndex* s = d.find(section);
        std::string out;
        if (!s) {
            out = t;
            if (!out.empty() && out.back() != '\n')
                out += d.eol;
            out += "[" + std::string(section) + "]" + d.eol + newLine + d.eol;
            return out;
        }
        auto keyIt = s->keyLines.find(Lower(key));
        if (keyIt != s->keyLines.end()) {
            const Line& line = d.lines[keyIt->second];
            std::string_view lineEol;
            if (t[line.next - 1] == '\n')
                lineEol = line.next >= line.begin + 2 && t[line.next - 2] == '\r' ? "\r\n" : "\n";
            // Keep the key as it was written (its case), replace only what follows.
            out = t.substr(0, line.begin) + line.name + "=" + std::string(value) + std::string(lineEol) +
                  t.substr(line.next);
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
        auto it = s->keyLines.find(Lower(key));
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

std::vector<std::string> SectionNames(const std::string& path) { return Load(path)->sectionOrder; }

std::vector<std::string> KeyNames(const std::string& path, std::string_view section)
{
    std::shared_ptr<const Data> d = Load(path);
    const SectionIndex* s = d->find(section);
    return s ? s->keyOrder : std::vector<std::string>{};
}

} // namespace ini
