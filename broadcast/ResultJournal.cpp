/*
 * Builds and reads the lines of the result record and computes the fingerprint that ties it to its
 * log. ReplayJournal builds the header anew from the fingerprint it is given and refuses a record
 * that does not begin with exactly those bytes. FingerprintOf and FingerprintFile hash alike, so a
 * log in memory and the same log on disk give equal results.
 */
#include "broadcast/ResultJournal.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "broadcast/FileIo.h"

namespace {

// Changing these constants or the tag makes existing records fail the header comparison.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
constexpr const char* kHeaderTag = "Sendwell results of broadcast.log";

// FNV-1a, carried on from a given hash, so reading a file in blocks gives the same value as
// hashing it in one piece.
std::uint64_t HashOn(std::uint64_t hash, std::string_view bytes)
{
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
    return hash;
}

} // namespace

LogFingerprint FingerprintOf(std::string_view bytes)
{
    return { bytes.size(), HashOn(kFnvOffset, bytes) };
}

bool FingerprintFile(const std::string& path, LogFingerprint& fingerprint)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    fingerprint = { 0, kFnvOffset };
    std::vector<char> buffer(1 << 16);
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        fingerprint.hash = HashOn(fingerprint.hash, { buffer.data(), n });
        fingerprint.size += n;
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string ResultJournalPath(const std::string& broadcastLogPath)
{
    return broadcastLogPath + ".results";
}

std::string JournalHeader(const LogFingerprint& log)
{
    // The longest header has 72 characters, so it fits.
    char line[128];
    std::snprintf(line, sizeof line, "%s %" PRIu64 " %016" PRIx64 "\n", kHeaderTag, log.size, log.hash);
    return line;
}

std::string JournalEntry(int line, int attemptsLeft)
{
    return std::to_string(line) + " " + std::to_string(attemptsLeft) + "\n";
}

std::string JournalAllSpentEntry()
{
    return "* 0\n";
}

bool ReplayJournal(
    const std::string& path, const LogFingerprint& log, const std::function<void(int line, int attemptsLeft)>& entry)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    const std::string header = JournalHeader(log);
    if (bytes.compare(0, header.size(), header) != 0)
        return false;
    // Only whole lines count: a line cut short by a crash was never a result.
    size_t start = header.size();
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const char* text = bytes.c_str() + start;
        if (*text == '*') {
            entry(-1, 0);
            continue;
        }
        char* rest = nullptr;
        const long line = std::strtol(text, &rest, 10);
        // "12 2" calls entry(12, 2). Lines such as "12" or "12 2x" are skipped and the replay goes
        // on.
        if (rest == text || *rest != ' ' || line < 0)
            continue;
        const char* number = rest + 1;
        const long attempts = std::strtol(number, &rest, 10);
        if (rest != number && rest == bytes.c_str() + end)
            entry(static_cast<int>(line), static_cast<int>(attempts));
    }
    return true;
}
