/*
 * Finds one format's bytes in a clipboard file's table and hands that slice to the packed-bitmap
 * decoder, or wraps an encoded page in a table of one entry. The file id decides the entry layout,
 * so reading walks the entries in order with the matching width until the wanted format turns up.
 * Loading and saving wrap these in-memory steps with file access.
 */
#include "outside/imaging/ClipboardFile.h"

#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/ByteReader.h"
#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"

namespace imaging {
namespace {

constexpr unsigned kWin31 = 0xC350;
constexpr unsigned kWinNt = 0xC351;
constexpr unsigned kWinNt2 = 0xC352;
constexpr std::size_t kNameBytes31 = 79;
constexpr std::size_t kNameBytesNt = 79 * 2;

PageImage Corrupt(const char* what)
{
    SetLastError(ImagingError::CorruptData, std::string("Invalid clipboard file: ") + what);
    return {};
}

} // namespace

bool LooksLikeClipboardFile(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const unsigned id = in.u16();
    const unsigned count = in.u16();
    // The id is only two bytes, so a plausible entry count is required too, to make a chance match
    // less likely.
    return in.ok() && (id == kWin31 || id == kWinNt || id == kWinNt2) && count > 0 && count < 1000;
}

PageImage DecodeClipboardFile(const std::uint8_t* data, std::size_t size, unsigned format)
{
    ByteReader in(data, size);
    const unsigned id = in.u16();
    const unsigned count = in.u16();
    if (!in.ok() || (id != kWin31 && id != kWinNt && id != kWinNt2))
        return Corrupt("no clipboard file header");
    const bool nt = id != kWin31;
    for (unsigned i = 0; i < count; ++i) {
        // An entry takes 89 bytes in the 3.1 layout (2 + 4 + 4 + 79) and 170 in the NT one (4 + 4
        // + 4 + 158); a wrong width would misread each later entry.
        const unsigned formatId = nt ? in.u32() : in.u16();
        const std::uint32_t length = in.u32();
        const std::uint32_t offset = in.u32();
        in.skip(nt ? kNameBytesNt : kNameBytes31);
        if (!in.ok())
            return Corrupt("format table cut short");
        if (formatId != format)
            continue;
        // The offset is tested first so the subtraction cannot go below zero; with 1000 bytes and
        // offset 900, a length of 200 fails against 100.
        if (offset > size || length > size - offset)
            return Corrupt("format data out of the file");
        return DecodePackedDib(data + offset, length);
    }
    SetLastError(ImagingError::UnknownFormat, "The clipboard file holds no bitmap");
    return {};
}

PageImage LoadClipboardFile(const std::string& path, unsigned format)
{
    return DecodeFileBytes(
        path, [format](const std::uint8_t* data, std::size_t size) { return DecodeClipboardFile(data, size, format); });
}

std::vector<std::uint8_t> EncodeClipboardFile(const PageImage& page)
{
    const std::vector<std::uint8_t> dib = EncodePackedDib(page);
    ByteWriter out;
    out.u16(kWinNt);
    out.u16(1);
    out.u32(kClipboardDib);
    out.u32(std::uint32_t(dib.size()));
    // The bitmap follows the 4-byte header, 12 bytes of entry fields and the 158-byte name, at
    // 174; this must match what is written before the append.
    const std::size_t offset = 4 + 12 + kNameBytesNt;
    out.u32(std::uint32_t(offset));
    out.zeros(kNameBytesNt);
    out.append(dib.data(), dib.size());
    return out.bytes;
}

bool SaveClipboardFile(const std::string& path, const PageImage& page)
{
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    return WriteFileAtomically(path, EncodeClipboardFile(page));
}

} // namespace imaging
