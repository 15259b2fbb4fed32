/*
 * Reads and writes CALS type 1 rasters: a header of fixed-length text records followed by one
 * Group 4 image. DecodeCals takes the pixel size from the header, because DecodeGroup4 has to be
 * told it, and sets the resolution once the page exists. EncodeCals compresses first and then lays
 * out the header in front, using the same record length and keys that the decoder looks up.
 */
#include "outside/imaging/CalsFormat.h"

#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/TiffFormat.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace imaging {
namespace {

constexpr std::size_t kRecord = 128;

// The value of the header record "key: value", trimmed; empty when absent.
std::string RecordValue(const std::uint8_t* header, std::string_view key)
{
    for (std::size_t r = 0; r < kCalsHeaderBytes / kRecord; ++r) {
        const std::string_view record(reinterpret_cast<const char*>(header) + r * kRecord, kRecord);
        // The colon must follow the key at once, so a record whose name merely begins with the key
        // does not match.
        if (record.size() > key.size() && record.compare(0, key.size(), key) == 0 && record[key.size()] == ':') {
            std::string_view value = record.substr(key.size() + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty()
                && (value.back() == ' ' || value.back() == '\0' || value.back() == '\r' || value.back() == '\n'))
                value.remove_suffix(1);
            return std::string(value);
        }
    }
    return {};
}

bool ParseNumber(std::string_view s, int& value)
{
    // Nine digits are the most that surely fit an int (999999999); a longer number is refused
    // rather than overflowed.
    if (s.empty() || s.size() > 9)
        return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

PageImage Corrupt(const char* what)
{
    SetLastError(ImagingError::CorruptData, std::string("Invalid CALS file: ") + what);
    return {};
}

} // namespace

PageImage DecodeCals(const std::uint8_t* data, std::size_t size)
{
    if (size < kCalsHeaderBytes)
        return Corrupt("header cut short");
    if (RecordValue(data, "rtype") != "1")
        return Corrupt("not a type 1 raster");
    const std::string count = RecordValue(data, "rpelcnt");
    const std::size_t comma = count.find(',');
    int width = 0, height = 0;
    // "001728,002200" gives width 1728 and height 2200; leading zeros do no harm.
    if (comma == std::string::npos || !ParseNumber(count.substr(0, comma), width)
        || !ParseNumber(count.substr(comma + 1), height))
        return Corrupt("bad pixel count");
    const std::string orientation = RecordValue(data, "rorient");
    // A missing orientation record is accepted and treated like "000,270".
    if (!orientation.empty() && orientation != "000,270")
        return Corrupt("unsupported orientation");
    PageImage page = DecodeGroup4(data + kCalsHeaderBytes, size - kCalsHeaderBytes, width, height);
    if (page.IsNull())
        return page;
    int dpi = 0;
    // A missing or unreadable density is no failure; the page keeps the resolution it was decoded
    // with.
    if (ParseNumber(RecordValue(data, "rdensty"), dpi) && dpi > 0)
        page.SetDpi(dpi, dpi);
    return page;
}

PageImage LoadCals(const std::string& path)
{
    return DecodeFileBytes(path, DecodeCals);
}

bool EncodeCals(const PageImage& page, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (page.IsNull() || page.BitsPerPixel() != 1)
        return Fail(ImagingError::Unsupported, "CALS holds black and white pages only");
    std::vector<std::uint8_t> g4;
    if (!EncodeGroup4(page, g4))
        return false;
    // Blanks fill the rest of each record and the unused records; RecordValue trims them off when
    // reading.
    out.assign(kCalsHeaderBytes, ' ');
    // A page without a resolution is written as 200 dpi, since the record needs a number.
    const int dpi = page.XDpi() > 0 ? page.XDpi() : 200;
    char pelcnt[64], density[64];
    std::snprintf(pelcnt, sizeof pelcnt, "rpelcnt: %06d,%06d", page.Width(), page.Height());
    std::snprintf(density, sizeof density, "rdensty: %04d", dpi);
    const std::string records[] = { "srcdocid: NONE", "dstdocid: NONE", "txtfilid: NONE", "figid: NONE", "srcgph: NONE",
        "docls: NONE", "rtype: 1", "rorient: 000,270", pelcnt, density, "notes: NONE" };
    std::size_t at = 0;
    // Each text must fit in its 128 bytes, and the eleven records take 11 * 128 = 1408 bytes,
    // which kCalsHeaderBytes must cover. Without the step of kRecord the decoder would not find
    // them.
    for (const auto& r : records) {
        std::memcpy(out.data() + at, r.data(), r.size());
        at += kRecord;
    }
    out.insert(out.end(), g4.begin(), g4.end());
    return true;
}

bool SaveCals(const std::string& path, const PageImage& page)
{
    std::vector<std::uint8_t> bytes;
    return EncodeCals(page, bytes) && WriteFileAtomically(path, bytes);
}

} // namespace imaging
