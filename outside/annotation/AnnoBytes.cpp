/*
 * Converts annotation objects to a compact byte block and back. Encoding appends a header and then
 * one record per object to a growing buffer; decoding checks the header, reads the records in the
 * same field order and stops at the first bad one. The record layout is the same for every kind,
 * with empty fields where a kind has no use for them, so writer and reader must change together. A
 * refused block yields a reason and no objects.
 */
#include "outside/annotation/AnnoBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "outside/imaging/ByteReader.h"
#include "outside/imaging/PngFormat.h"
#include "outside/imaging/QImageBridge.h"

namespace anno {

namespace {
constexpr char kMagic[6] = { 'S', 'W', 'A', 'N', 'N', 'O' };
constexpr std::uint8_t kMirrored = 1;
constexpr std::uint8_t kBold = 2;
constexpr std::uint8_t kItalic = 4;
constexpr std::uint8_t kUnderline = 8;

class Writer {
public:
    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    // The low byte goes first and the wider writers build on this one, so 0x1234 is stored as 34
    // 12 whatever the machine's byte order.
    void u16(std::uint16_t v)
    {
        u8(std::uint8_t(v));
        u8(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    // The bit pattern is stored unchanged, low half first, so a coordinate comes back exactly as
    // it was.
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(std::uint32_t(bits));
        u32(std::uint32_t(bits >> 32));
    }
    // The length goes before the bytes; an empty block is just four zero bytes.
    void block(const std::vector<std::uint8_t>& bytes)
    {
        u32(std::uint32_t(bytes.size()));
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    void text(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        block(std::vector<std::uint8_t>(utf8.begin(), utf8.end()));
    }
    // Moves the buffer out, so this must be the last call on a writer.
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

double F64(imaging::ByteReader& in)
{
    // The halves are read in separate statements because the order of calls within one expression
    // is not fixed.
    const std::uint64_t low = in.u32();
    const std::uint64_t high = in.u32();
    const std::uint64_t bits = low | (high << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A note's font family as stored: at most 128 characters, and no more UTF-8 bytes than a
// reader takes.
QString StoredFamily(const QFont& font)
{
    QString family = font.family().left(128);
    // Characters are removed from the end until the UTF-8 form fits. For example, 128 characters
    // of three bytes make 384 bytes, and 85 of them (255 bytes) remain. A trailing surrogate pair
    // is removed as one, since half a pair is no valid character.
    while (std::uint32_t(family.toUtf8().size()) > kMaxFontNameBytes)
        family.chop(family.back().isLowSurrogate() && family.size() > 1 ? 2 : 1);
    return family;
}

// A null picture gives no bytes, so just a zero length is stored for it.
std::vector<std::uint8_t> StampPng(const QImage& stamp)
{
    std::vector<std::uint8_t> png;
    if (!stamp.isNull())
        imaging::EncodePng(imaging::FromQImage(stamp), png);
    return png;
}

// The picture's size from its header, so a small file cannot make a huge page.
bool PngSizeAllowed(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The length test comes first because everything below reads within the first 24 bytes: the
    // signature at 0, the chunk name at 12, the width at 16 and the height at 20.
    if (size < 24 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [data](std::size_t at) {
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8
            | data[at + 3];
    };
    // PNG stores its numbers with the high byte first, unlike the rest of this format. Both the
    // sides and the area are capped: 8192 x 2048 just passes, while 8192 x 8192 has allowed sides
    // but four times the allowed pixels.
    const std::uint32_t width = be32(16);
    const std::uint32_t height = be32(20);
    return width >= 1 && height >= 1 && width <= std::uint32_t(kMaxStampSide) && height <= std::uint32_t(kMaxStampSide)
        && std::int64_t(width) * height <= kMaxStampPixels;
}

bool CoordinateOk(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

// Reads one object; an empty reason means it was read.
std::string ReadObject(imaging::ByteReader& in, Object& object)
{
    const std::uint8_t kind = in.u8();
    object.page = int(in.u32());
    // The initialisers of one declaration run from left to right, so the four values are read in
    // stored order.
    const double ax = F64(in), ay = F64(in), bx = F64(in), by = F64(in);
    object.colour = in.u8();
    object.lineType = in.u8();
    object.lineWidth = in.u16();
    object.stampMode = in.u8();
    object.quarterTurns = in.u8();
    const std::uint8_t flags = in.u8();
    // One test covers all the fixed fields above, before their values are judged.
    if (!in.ok())
        return "the data ends inside an object";
    if (!IsKind(kind))
        return "an object of unknown kind " + std::to_string(kind);
    object.kind = Kind(kind);
    // A stored number above the int range turns negative and is refused here; the message casts it
    // back to show the number as it was stored.
    if (object.page < 0 || object.page > 0xFFFF)
        return "an object on page " + std::to_string(std::uint32_t(object.page));
    if (!CoordinateOk(ax) || !CoordinateOk(ay) || !CoordinateOk(bx) || !CoordinateOk(by))
        return "an object outside any page";
    object.a = QPointF(ax, ay);
    object.b = QPointF(bx, by);
    // These limits keep later code within its range, such as the four turns and the list of
    // colours. Page and coordinates were checked above.
    if (object.colour >= kColourCount || object.lineType >= kLineTypeCount || object.stampMode >= kStampModeCount
        || object.quarterTurns > 3 || object.lineWidth < kMinLineWidth || object.lineWidth > kMaxLineWidth)
        return "an object with an invalid colour, line or stamp setting";
    object.mirrored = flags & kMirrored;

    const std::uint32_t fontSize = in.u16();
    const std::uint32_t familyLength = in.u32();
    // The length is compared with the bytes left before the text is touched, so the read below
    // stays inside the data.
    if (!in.ok() || familyLength > kMaxFontNameBytes || familyLength > in.remaining())
        return "a font name longer than the data";
    const QString family = QString::fromUtf8(reinterpret_cast<const char*>(in.here()), qsizetype(familyLength));
    in.skip(familyLength);
    // The font fields are present for every kind and have been read by now; just a note checks the
    // size and uses them, other kinds leave them aside.
    if (object.kind == Kind::Note) {
        if (fontSize < 1 || fontSize > std::uint32_t(kMaxNotePixelSize))
            return "a note with an invalid font size";
        object.font = QFont(family);
        object.font.setPixelSize(int(fontSize));
        object.font.setBold(flags & kBold);
        object.font.setItalic(flags & kItalic);
        object.font.setUnderline(flags & kUnderline);
    }
    const std::uint32_t textLength = in.u32();
    if (!in.ok() || textLength > kMaxTextBytes || textLength > in.remaining())
        return "a note text longer than allowed or than the data";
    object.text = QString::fromUtf8(reinterpret_cast<const char*>(in.here()), qsizetype(textLength));
    in.skip(textLength);
    const std::uint32_t pngLength = in.u32();
    if (!in.ok() || pngLength > in.remaining())
        return "a stamp picture longer than the data";
    if (object.kind == Kind::Stamp) {
        // The header check comes before decoding, so an oversized picture is refused before memory
        // is spent on its pixels.
        if (!PngSizeAllowed(in.here(), pngLength))
            return "a stamp picture that is no PNG or too large";
        imaging::PageImage picture = imaging::DecodePng(in.here(), pngLength);
        if (picture.IsNull())
            return "a stamp picture that does not decode";
        object.stamp = imaging::ToQImage(picture);
    } else if (pngLength != 0) {
        return "a picture on an object that is no stamp";
    }
    // The picture was read in place, so the position moves past it here, ready for the next
    // object.
    in.skip(pngLength);
    return {};
}
} // namespace

std::vector<std::uint8_t> EncodeObjects(const std::vector<Object>& objects)
{
    Writer out;
    for (char c : kMagic)
        out.u8(std::uint8_t(c));
    out.u16(kFormatVersion);
    out.u32(std::uint32_t(objects.size()));
    for (const Object& object : objects) {
        out.u8(std::uint8_t(object.kind));
        out.u32(std::uint32_t(object.page));
        out.f64(object.a.x());
        out.f64(object.a.y());
        out.f64(object.b.x());
        out.f64(object.b.y());
        out.u8(std::uint8_t(object.colour));
        out.u8(std::uint8_t(object.lineType));
        out.u16(std::uint16_t(object.lineWidth));
        out.u8(std::uint8_t(object.stampMode));
        out.u8(std::uint8_t(object.quarterTurns));
        // Font, text and style bits are written for notes alone. Other kinds get a size of 0 and
        // two empty texts, which keeps the record layout the same.
        const bool note = object.kind == Kind::Note;
        std::uint8_t flags = object.mirrored ? kMirrored : 0;
        if (note) {
            flags |= object.font.bold() ? kBold : 0;
            flags |= object.font.italic() ? kItalic : 0;
            flags |= object.font.underline() ? kUnderline : 0;
        }
        out.u8(flags);
        out.u16(note ? std::uint16_t(std::clamp(object.font.pixelSize(), 1, kMaxNotePixelSize)) : 0);
        out.text(note ? StoredFamily(object.font) : QString());
        out.text(note ? object.text : QString());
        out.block(object.kind == Kind::Stamp ? StampPng(object.stamp) : std::vector<std::uint8_t>());
    }
    return out.take();
}

DecodeResult DecodeObjects(const std::uint8_t* data, std::size_t size)
{
    DecodeResult result;
    // Checked before any byte is read; the shift turns the cap into 32 for the message.
    if (size > kMaxStoredBytes) {
        result.reason = "the annotation data is larger than " + std::to_string(kMaxStoredBytes >> 20) + " MiB";
        return result;
    }
    imaging::ByteReader in(data, size);
    char magic[sizeof kMagic];
    for (char& c : magic)
        c = char(in.u8());
    const std::uint16_t version = in.u16();
    const std::uint32_t count = in.u32();
    if (!in.ok() || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        result.reason = "the data is no annotation data";
        return result;
    }
    if (version != kFormatVersion) {
        result.reason = "annotation data of an unknown version " + std::to_string(version);
        return result;
    }
    // Every object takes more than 52 bytes, so a count the data cannot hold is a lie.
    if (count > kMaxObjects || count > in.remaining() / 52) {
        result.reason = "an object count of " + std::to_string(count) + " that the data cannot hold";
        return result;
    }
    // The count has passed both limits by now, so at most 10000 objects are reserved. The smallest
    // record is 58 bytes: 44 of fixed fields, 2 for the font size and three 4-byte lengths.
    result.objects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Object object;
        std::string reason = ReadObject(in, object);
        if (!reason.empty()) {
            // Objects already read are dropped too, so a caller never gets part of a set. The
            // number in the reason counts from 1.
            result.objects.clear();
            result.reason = "object " + std::to_string(i + 1) + ": " + reason;
            return result;
        }
        result.objects.push_back(std::move(object));
    }
    // The records must use up the data exactly; leftover bytes mean that the count and the
    // contents disagree.
    if (in.remaining() != 0) {
        result.objects.clear();
        result.reason = "bytes follow the last object";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace anno
