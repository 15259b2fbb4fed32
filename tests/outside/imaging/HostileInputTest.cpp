#include "fuzz/ReaderEntryPoints.h"

#include "outside/imaging/ImagingError.h"
#include "outside/imaging/TgaFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <sys/resource.h>

using namespace imaging;

namespace {

// Every variant of a seed that the readers must survive: each truncation, header words
// overwritten with huge, zero and all-ones values, and random byte changes.
std::vector<std::vector<std::uint8_t>> Variants(const std::vector<std::uint8_t>& seed, std::mt19937& random)
{
    std::vector<std::vector<std::uint8_t>> out;
    const std::size_t step = std::max<std::size_t>(1, seed.size() / 300);
    for (std::size_t n = 0; n < seed.size(); n += step)
        out.emplace_back(seed.begin(), seed.begin() + std::ptrdiff_t(n));
    const std::uint8_t words[][4]
        = { { 0xFF, 0xFF, 0xFF, 0x7F }, { 0, 0, 0, 0 }, { 0xFF, 0xFF, 0xFF, 0xFF }, { 0xE8, 0xFD, 0, 0 } };
    for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(seed.size(), 160); ++at)
        for (const auto& w : words) {
            auto v = seed;
            std::copy(w, w + 4, v.begin() + std::ptrdiff_t(at));
            out.push_back(std::move(v));
        }
    // CALS keeps its sizes as text in the header.
    for (const char* lie : { "rpelcnt: 065000,065000", "rpelcnt: 999999999,1", "rpelcnt: -1,-1" }) {
        auto v = seed;
        const std::string s(reinterpret_cast<const char*>(v.data()), v.size());
        const std::size_t at = s.find("rpelcnt:");
        if (at != std::string::npos) {
            std::copy(lie, lie + std::strlen(lie), v.begin() + std::ptrdiff_t(at));
            out.push_back(std::move(v));
        }
    }
    for (int i = 0; i < 400 && !seed.empty(); ++i) {
        auto v = seed;
        const int changes = 1 + int(random() % 8);
        for (int k = 0; k < changes; ++k)
            v[random() % v.size()] = std::uint8_t(random());
        out.push_back(std::move(v));
    }
    return out;
}

} // namespace

// Memory is capped at 6 GiB while hostile files are read: a reader that asks for more fails.
#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer keeps terabytes of address space for itself and cannot run with it capped:
// there its own limit on one allocation is the cap (a larger one is a fatal report).
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=6144"; }

namespace {
struct MemoryCap { };
} // namespace
#else
namespace {
class MemoryCap {
public:
    MemoryCap()
    {
        ::getrlimit(RLIMIT_AS, &m_old);
        rlimit capped = m_old;
        capped.rlim_cur = std::min<rlim_t>(m_old.rlim_cur, rlim_t(6) << 30);
        ::setrlimit(RLIMIT_AS, &capped);
    }
    ~MemoryCap() { ::setrlimit(RLIMIT_AS, &m_old); }

private:
    rlimit m_old {};
};
} // namespace
#endif

// Truncated, lying and mutated files are refused with the layer's error, never a crash, a hang
// or a huge allocation (memory is capped while they are read).
TEST(HostileInput, ReadersSurviveTruncatedLyingAndMutatedFiles)
{
    [[maybe_unused]] const MemoryCap cap;
    std::mt19937 random(20261221);
    for (const ReaderEntry& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        const auto seeds = reader.seeds();
        ASSERT_FALSE(seeds.empty());
        int refused = 0, total = 0;
        for (const auto& seed : seeds) {
            ASSERT_TRUE(reader.decode(seed.data(), seed.size())) << "the seed itself must read: " << GetErrorText();
            for (const auto& variant : Variants(seed, random)) {
                ClearLastError();
                const auto start = std::chrono::steady_clock::now();
                const bool ok = reader.decode(variant.data(), variant.size());
                const auto took = std::chrono::steady_clock::now() - start;
                ++total;
                EXPECT_LT(took, std::chrono::seconds(2)) << "variant " << total << " took too long";
                if (!ok) {
                    ++refused;
                    if (reader.setsError) {
                        EXPECT_NE(GetLastError(), 0) << "a refusal must say why (variant " << total << ")";
                    }
                }
            }
        }
        // Truncations alone guarantee many refusals.
        EXPECT_GT(refused, total / 10);
    }
}

// Found by the fuzzer: a true-colour file with a colour map of 7-bit entries read past the end.
TEST(HostileInput, TgaWithAnOddColourMapEntrySizeIsRefused)
{
    std::vector<std::uint8_t> file(347, 0);
    const std::uint8_t header[] = { 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
        0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x16 };
    std::copy(std::begin(header), std::end(header), file.begin());
    const ReaderEntry* tga = FindReader("tga");
    ASSERT_NE(tga, nullptr);
    EXPECT_FALSE(LooksLikeTga(file.data(), file.size()));
    EXPECT_FALSE(tga->decode(file.data(), file.size()));
    EXPECT_EQ(GetLastError(), int(ImagingError::CorruptData));
}
