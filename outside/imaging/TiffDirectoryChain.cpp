#include "outside/imaging/TiffDirectoryChain.h"

#include <algorithm>
#include <set>

namespace imaging {
namespace {
constexpr std::size_t kMaxDirectories = 65535;
}

std::uint64_t TiffDirectoryChain::Get(const std::vector<std::uint8_t>& f, std::uint64_t at, int bytes) const
{
    if (at + std::uint64_t(bytes) > f.size())
        return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        const std::uint64_t b = f[at + std::uint64_t(m_bigEndian ? i : bytes - 1 - i)];
        v = (v << 8) | b;
    }
    return v;
}

void TiffDirectoryChain::Put(std::vector<std::uint8_t>& f, std::uint64_t at, std::uint64_t v, int bytes) const
{
    if (at + std::uint64_t(bytes) > f.size())
        f.resize(at + std::uint64_t(bytes));
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (m_bigEndian ? bytes - 1 - i : i);
        f[at + std::uint64_t(i)] = std::uint8_t(v >> shift);
    }
}

std::uint64_t TiffDirectoryChain::NextPointerAt(const std::vector<std::uint8_t>& f, std::uint64_t dir) const
{
    if (m_big)
        return dir + 8 + 20 * Get(f, dir, 8);
    return dir + 2 + 12 * Get(f, dir, 2);
}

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
    const std::uint64_t version = Get(f, 2, 2);
    if (version != 42 && version != 43)
        return false;
    m_big = version == 43;
    std::uint64_t dir = m_big ? Get(f, 8, 8) : Get(f, 4, 4);
    std::set<std::uint64_t> seen;
    const int pointerBytes = m_big ? 8 : 4;
    while (dir != 0) {
        if (!seen.insert(dir).second || m_dirs.size() >= kMaxDirectories)
            return false;
        const std::uint64_t next = NextPointerAt(f, dir);
        if (dir + (m_big ? 8 : 2) > f.size() || next + std::uint64_t(pointerBytes) > f.size())
            return false;
        m_dirs.push_back(dir);
        dir = Get(f, next, pointerBytes);
    }
    return !m_dirs.empty();
}

void TiffDirectoryChain::SetLinkBefore(std::vector<std::uint8_t>& f, std::size_t index, std::uint64_t target) const
{
    if (index == 0)
        Put(f, m_big ? 8 : 4, target, m_big ? 8 : 4);
    else
        SetNext(f, m_dirs[index - 1], target);
}

void TiffDirectoryChain::SetNext(std::vector<std::uint8_t>& f, std::uint64_t dir, std::uint64_t target) const
{
    Put(f, NextPointerAt(f, dir), target, m_big ? 8 : 4);
}

bool TiffDirectoryChain::ReadTagBytes(
    const std::vector<std::uint8_t>& f, std::uint64_t dir, std::uint16_t tag, std::vector<std::uint8_t>& value) const
{
    value.clear();
    const int countBytes = m_big ? 8 : 2;
    const std::uint64_t entrySize = m_big ? 20 : 12;
    const std::uint64_t inlineBytes = m_big ? 8 : 4;
    const std::uint64_t entries = Get(f, dir, countBytes);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t e = dir + std::uint64_t(countBytes) + i * entrySize;
        if (Get(f, e, 2) != tag)
            continue;
        // Only byte-sized types are stored under our tag.
        const std::uint64_t type = Get(f, e + 2, 2);
        if (type != 1 && type != 7)
            return false;
        const std::uint64_t count = Get(f, e + 4, m_big ? 8 : 4);
        const std::uint64_t valueAt = e + (m_big ? 12 : 8);
        const std::uint64_t from = count <= inlineBytes ? valueAt : Get(f, valueAt, m_big ? 8 : 4);
        if (from > f.size() || count > f.size() - from)
            return false;
        value.assign(f.begin() + std::ptrdiff_t(from), f.begin() + std::ptrdiff_t(from + count));
        return true;
    }
    return true;
}

std::uint64_t TiffDirectoryChain::AppendDirectoryWithTag(
    std::vector<std::uint8_t>& f, std::uint64_t dir, std::uint16_t tag, const std::vector<std::uint8_t>& value) const
{
    const int countBytes = m_big ? 8 : 2;
    const std::uint64_t entrySize = m_big ? 20 : 12;
    const std::uint64_t inlineBytes = m_big ? 8 : 4;
    const int pointerBytes = m_big ? 8 : 4;
    const std::uint64_t entries = Get(f, dir, countBytes);
    std::vector<std::vector<std::uint8_t>> kept;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t e = dir + std::uint64_t(countBytes) + i * entrySize;
        if (Get(f, e, 2) != tag)
            kept.emplace_back(f.begin() + std::ptrdiff_t(e), f.begin() + std::ptrdiff_t(e + entrySize));
    }
    const std::uint64_t oldNext = Get(f, NextPointerAt(f, dir), pointerBytes);
    std::uint64_t valueOffset = 0;
    if (value.size() > inlineBytes) {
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
        Put(scratch, 4, value.size(), m_big ? 8 : 4);
        const std::uint64_t valueAt = m_big ? 12 : 8;
        if (value.size() <= inlineBytes)
            std::copy(value.begin(), value.end(), scratch.begin() + std::ptrdiff_t(valueAt));
        else
            Put(scratch, valueAt, valueOffset, pointerBytes);
        kept.push_back(scratch);
        std::sort(
            kept.begin(), kept.end(), [this](const auto& a, const auto& b) { return Get(a, 0, 2) < Get(b, 0, 2); });
    }
    if (f.size() & 1)
        f.push_back(0);
    const std::uint64_t newDir = f.size();
    Put(f, newDir, kept.size(), countBytes);
    for (const auto& e : kept)
        f.insert(f.end(), e.begin(), e.end());
    Put(f, f.size(), oldNext, pointerBytes);
    return newDir;
}

} // namespace imaging
