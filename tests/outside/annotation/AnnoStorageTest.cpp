// The stored bytes of annotation sets: round trips, hostile bytes, and the TIFF tag.
#include <gmock/gmock.h>

#include <QImage>
#include <cstdio>
#include <fstream>
#include <memory>

#include "outside/annotation/AnnoBytes.h"
#include "outside/annotation/TiffAnnotation.h"
#include "outside/annotation/ZelAnno.h"
#include "outside/imaging/PageImage.h"
#include "outside/imaging/TiffFormat.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TestEnv.h"

namespace {

using SetPtr = std::unique_ptr<anno::Set, void (*)(ZelAnnoSet)>;
// Takes over the set and destroys it at the end of the scope. A null set is fine here, since
// unique_ptr does not call its deleter for null, so callers can test the result.
SetPtr Owned(ZelAnnoSet set)
{
    return SetPtr(set, ZelAnnoDestroy);
}

// Builds one object of each kind from 1 to 7, with fields worked out from the kind so that swapped
// or lost fields show up. Kind 3, for example, gets page 0, line type 3, line width 4, stamp mode
// 0, three quarter turns and the mirror flag. The order and the pages matter to tests below that
// count on them.
std::vector<anno::Object> OneOfEach()
{
    std::vector<anno::Object> objects;
    for (int kind = 1; kind <= 7; ++kind) {
        anno::Object o;
        o.kind = anno::Kind(kind);
        o.page = kind % 3;
        // The fractions are halves and quarters, which a double holds exactly, so the points can
        // be compared for equality after a round trip.
        o.a = QPointF(10.5 * kind, 20);
        o.b = QPointF(100, 40.25 * kind);
        o.colour = kind;
        o.lineType = kind % 5;
        o.lineWidth = kind + 1;
        o.stampMode = kind % 3;
        o.quarterTurns = kind % 4;
        o.mirrored = kind % 2;
        if (o.kind == anno::Kind::Note) {
            // The umlaut, the telephone sign and the line break make the text longer in UTF-8
            // bytes than in characters, so a length counted in the wrong unit would show.
            o.text = QStringLiteral("Bitte zurückrufen\n☎ 555");
            o.font = QFont(QStringLiteral("DejaVu Serif"));
            o.font.setPixelSize(33);
            o.font.setBold(true);
        }
        if (o.kind == anno::Kind::Stamp) {
            // A row of 7 pixels takes 21 bytes, which QImage pads to 24, so code that ignores the
            // padding would shift the rows.
            o.stamp = QImage(7, 5, QImage::Format_RGB888);
            o.stamp.fill(QColor(200, 30, 60));
            // One pixel of another colour makes a mix-up of position or of colour channels
            // visible.
            o.stamp.setPixelColor(3, 2, QColor(1, 2, 3));
        }
        objects.push_back(o);
    }
    return objects;
}

void ExpectSame(const std::vector<anno::Object>& got, const std::vector<anno::Object>& want)
{
    // The loop below indexes both lists, so differing lengths must end the comparison here. The
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const anno::Object& g = got[i];
        const anno::Object& w = want[i];
        EXPECT_EQ(g.kind, w.kind);
        EXPECT_EQ(g.page, w.page);
        EXPECT_EQ(g.a, w.a);
        EXPECT_EQ(g.b, w.b);
        EXPECT_EQ(g.colour, w.colour);
        EXPECT_EQ(g.lineType, w.lineType);
        EXPECT_EQ(g.lineWidth, w.lineWidth);
        EXPECT_EQ(g.stampMode, w.stampMode);
        EXPECT_EQ(g.quarterTurns, w.quarterTurns);
        EXPECT_EQ(g.mirrored, w.mirrored);
        // Text and font are compared only for notes and the picture only for stamps.
        if (w.kind == anno::Kind::Note) {
            EXPECT_EQ(g.text, w.text);
            EXPECT_EQ(g.font.family(), w.font.family());
            EXPECT_EQ(g.font.pixelSize(), w.font.pixelSize());
            EXPECT_EQ(g.font.bold(), w.font.bold());
        }
        if (w.kind == anno::Kind::Stamp) {
            // The picture may come back in another pixel format, and QImage's comparison takes the
            // format into account, so it is converted first.
            EXPECT_EQ(g.stamp.convertToFormat(QImage::Format_RGB888), w.stamp);
        }
    }
}

TEST(AnnoBytes, EveryKindComesBackAsItWas)
{
    const std::vector<anno::Object> objects = OneOfEach();
    const std::vector<std::uint8_t> bytes = anno::EncodeObjects(objects);
    const anno::DecodeResult back = anno::DecodeObjects(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ok) << back.reason;
    ExpectSame(back.objects, objects);

    // Through the library calls: the save size, the bytes, a new set.
    auto set = Owned(ZelAnnoLoadMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(set);
    // A loaded set starts with editing on, in select mode and unmodified, so that opening stored
    // annotations does not count as a change.
    EXPECT_TRUE(ZelAnnoIsEditEnabled(set.get()));
    EXPECT_TRUE(ZelAnnoIsSelectMode(set.get()));
    EXPECT_FALSE(ZelAnnoIsModified(set.get()));
    // The caller asks for the size first and supplies the buffer. A buffer even one byte short is
    // refused, as the last check shows.
    std::vector<std::uint8_t> again(ZelAnnoGetSaveSize(set.get()));
    ASSERT_TRUE(ZelAnnoSaveMemory(set.get(), again.data(), again.size()));
    // Decoding and encoding again must give the very same bytes, so a load followed by a save
    // leaves the stored data as it was.
    EXPECT_EQ(again, bytes);
    EXPECT_FALSE(ZelAnnoSaveMemory(set.get(), again.data(), again.size() - 1)) << "a short buffer";
}

// What the writer stores the reader takes back: a note font larger than the reader's cap, or a
// family name whose UTF-8 is longer than it allows, must not make the whole set unreadable.
TEST(AnnoBytes, NotesWithOutsizedFontsAreStoredSoThatTheyReadBack)
{
    // Both limits are applied when writing. A height of 2500 is stored as 2000. The family's
    // character takes three bytes in UTF-8, so 128 of them need 384 bytes, and 85 are kept, which
    // is 255 bytes with no character cut in half.
    const struct {
        const char* name;
        QString family;
        int pixelSize;
        QString storedFamily;
        int storedPixelSize;
    } cases[] = {
        { "a font taller than the cap", QStringLiteral("DejaVu Serif"), 2500, QStringLiteral("DejaVu Serif"), 2000 },
        { "a 128-character family of three-byte characters", QString(128, QChar(0x5B57)), 40,
            QString(85, QChar(0x5B57)), 40 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        anno::Object note;
        note.kind = anno::Kind::Note;
        note.b = QPointF(50, 20);
        note.text = QStringLiteral("call back");
        note.font = QFont(c.family);
        note.font.setPixelSize(c.pixelSize);
        const std::vector<std::uint8_t> bytes = anno::EncodeObjects({ note });
        const anno::DecodeResult back = anno::DecodeObjects(bytes.data(), bytes.size());
        ASSERT_TRUE(back.ok) << back.reason;
        ASSERT_EQ(back.objects.size(), 1u);
        EXPECT_EQ(back.objects[0].font.family(), c.storedFamily);
        EXPECT_EQ(back.objects[0].font.pixelSize(), c.storedPixelSize);
        // Only the font gives way to the limits; the note's text must come back whole.
        EXPECT_EQ(back.objects[0].text, note.text);
    }
}

// Overwrites four bytes in place, lowest byte first: 8 becomes 08 00 00 00. The vector must
// already reach to at + 4.
void Put32(std::vector<std::uint8_t>& bytes, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = std::uint8_t(v >> (8 * i));
}

TEST(AnnoBytes, DamagedOrHostileBytesAreRefusedWithAReason)
{
    const std::vector<std::uint8_t> good = anno::EncodeObjects(OneOfEach());
    // Every truncation is refused.
    for (size_t length = 0; length < good.size(); ++length) {
        const anno::DecodeResult r = anno::DecodeObjects(good.data(), length);
        ASSERT_FALSE(r.ok) << length;
        ASSERT_FALSE(r.reason.empty());
        // The objects read before the fault are not handed out: a refused set is refused as a
        // whole.
        ASSERT_TRUE(r.objects.empty());
    }
    // The first object starts at 12: kind at 12, page at 13, a.x at 17, colour at 49,
    // line width at 51.
    struct Case {
        const char* name;
        // Changes a copy of the good bytes in one respect, so the reason given can come only from
        // that.
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reasonPart;
    };
    // The object count is stored at 8, and the good data holds seven. With 8 the reader runs out
    // of data at object 8; with 6 it finds bytes left over after the last object it expects.
    const Case cases[] = {
        { "other magic", [](auto& b) { b[0] = 'X'; }, "no annotation data" },
        { "future version", [](auto& b) { b[6] = 9; }, "version 9" },
        { "huge count", [](auto& b) { Put32(b, 8, 0xFFFFFFFF); }, "count" },
        { "count one more", [](auto& b) { Put32(b, 8, 8); }, "object 8" },
        { "count one less", [](auto& b) { Put32(b, 8, 6); }, "follow the last object" },
        { "unknown kind", [](auto& b) { b[12] = 9; }, "unknown kind 9" },
        { "negative page", [](auto& b) { Put32(b, 13, 0xFFFFFFF0); }, "page" },
        { "not a number",
            [](auto& b) {
                // The coordinate is an eight-byte double stored lowest byte first. A zero low half
                // and 0x7FF80000 as the high half make a NaN, for which every ordered comparison
                // is false, so a range check has to be written so that it still refuses it.
                Put32(b, 17, 0);
                Put32(b, 21, 0x7FF80000);
            },
            "outside any page" },
        { "colour 9", [](auto& b) { b[49] = 9; }, "colour" },
        { "line width 0",
            [](auto& b) {
                // The width takes two bytes, and both must be cleared to make it zero.
                b[51] = 0;
                b[52] = 0;
            },
            "line" },
        { "trailing byte", [](auto& b) { b.push_back(0); }, "follow" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        const anno::DecodeResult r = anno::DecodeObjects(bytes.data(), bytes.size());
        EXPECT_FALSE(r.ok);
        EXPECT_THAT(r.reason, testing::HasSubstr(c.reasonPart));
        // The library call reports the same fault in its own way: a null set, with the reason in
        // the last error.
        EXPECT_EQ(ZelAnnoLoadMemory(bytes.data(), bytes.size()), nullptr);
        EXPECT_THAT(ZelAnnoGetLastError(), testing::HasSubstr(c.reasonPart));
    }
    // One byte over the limit is enough to be refused for size.
    std::vector<std::uint8_t> huge(anno::kMaxStoredBytes + 1, 0);
    EXPECT_THAT(anno::DecodeObjects(huge.data(), huge.size()).reason, testing::HasSubstr("larger than"));
}

// A stamp whose picture bytes are replaced.
std::vector<std::uint8_t> StampWithPicture(const std::vector<std::uint8_t>& png)
{
    anno::Object o;
    o.kind = anno::Kind::Stamp;
    o.b = QPointF(5, 5);
    o.stamp = QImage(1, 1, QImage::Format_RGB888);
    o.stamp.fill(Qt::black);
    std::vector<std::uint8_t> bytes = anno::EncodeObjects({ o });
    const anno::DecodeResult sane = anno::DecodeObjects(bytes.data(), bytes.size());
    // The untouched stamp has to decode, so that a refusal later on is due to the picture put in
    // its place.
    EXPECT_TRUE(sane.ok) << sane.reason;
    // The picture is last: its length, then its bytes.
    size_t at = bytes.size();
    // Finds the picture's length field without knowing the layout before it: the four bytes whose
    // value equals the number of bytes left after them. In 150 bytes, a field at 60 would have to
    // hold 150 - 64 = 86. The search starts at the first object, and the last match wins.
    for (size_t i = 12; i + 4 <= bytes.size(); ++i) {
        const std::uint32_t n = bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | std::uint32_t(bytes[i + 3]) << 24;
        if (n > 8 && i + 4 + n == bytes.size())
            at = i;
    }
    // If no position matched, at still equals the size, and the new picture would be added behind
    // the old one.
    EXPECT_LT(at, bytes.size());
    // Cuts off the old length and picture together, then writes the new length, lowest byte first,
    // and the new bytes.
    bytes.resize(at);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(std::uint8_t(png.size() >> (8 * i)));
    bytes.insert(bytes.end(), png.begin(), png.end());
    return bytes;
}

TEST(AnnoBytes, StampPicturesThatDoNotDecodeOrAreHugeAreRefused)
{
    // A PNG signature and an IHDR chunk, with nothing after them. Width is at 16 to 19 and height
    // at 20 to 23, highest byte first, so 0, 0, 0x80, 0 is 32768. At three bytes a pixel that
    // would take 3 GiB, so the size has to be judged from the header before any decoding.
    std::vector<std::uint8_t> header = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
        0, 0, 0x80, 0, 0, 0, 0x80, 0, 8, 2, 0, 0, 0, 0, 0, 0, 0 };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> png;
        const char* reasonPart;
    };
    std::vector<std::uint8_t> broken = header;
    // Clearing 18 and 22 and setting 19 and 23 to 4 turns both sizes from 32768 into 4. This
    // passes the size limit, so the refusal has to come from the decoder.
    broken[18] = 0;
    broken[22] = 0;
    broken[19] = 4;
    broken[23] = 4; // 4 x 4 with no image data
    const Case cases[] = {
        { "32768 x 32768", header, "too large" },
        { "no picture data", broken, "does not decode" },
        { "not a PNG", { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
            "no PNG" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = StampWithPicture(c.png);
        const anno::DecodeResult r = anno::DecodeObjects(bytes.data(), bytes.size());
        EXPECT_FALSE(r.ok);
        EXPECT_THAT(r.reason, testing::HasSubstr(c.reasonPart));
    }
}

// Page i is 64 + i pixels wide, so a page can be recognised by its width.
std::string TiffWithPages(const std::string& name, int pages)
{
    const std::string path = TestTempRoot() + "/" + name;
    // Pages are appended, so a file left from an earlier run would add its pages to the count.
    std::remove(path.c_str());
    for (int i = 0; i < pages; ++i) {
        imaging::PageImage page = imaging::PageImage::Create(64 + i, 32, 1);
        EXPECT_TRUE(imaging::TiffAppendPage(path, page, imaging::TiffCompression::Group4));
    }
    return path;
}

// Reads the file with the outside tiffdump tool, so the tag is not checked only by the code that
// wrote it. Error output is joined in, which shows a failing tool in the test's message.
std::string TiffDump(const std::string& path)
{
    return RunCommand("tiffdump '" + path + "' 2>&1");
}

// Reaches a set's objects by saving it and decoding the bytes, in the order they are stored.
std::vector<anno::Object> ObjectsOf(ZelAnnoSet set)
{
    std::vector<std::uint8_t> bytes(ZelAnnoGetSaveSize(set));
    ZelAnnoSaveMemory(set, bytes.data(), bytes.size());
    return anno::DecodeObjects(bytes.data(), bytes.size()).objects;
}

TEST(AnnoTiff, TheSetIsStoredInThePrivateTagAndReadBack)
{
    const std::string path = TiffWithPages("three.tif", 3);
    EXPECT_EQ(ZelTiffReadAnnotation(path.c_str(), 0), nullptr);
    // A null set alone does not tell "nothing stored" from "stored but unreadable"; the empty
    // error text does.
    EXPECT_STREQ(ZelAnnoGetLastError(), "") << "no set is no fault";

    const std::vector<std::uint8_t> bytes = anno::EncodeObjects(OneOfEach());
    auto set = Owned(ZelAnnoLoadMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(ZelTiffWriteAnnotation(path.c_str(), set.get(), 0));
    // The tag number 65010 appears in the dump once a set is stored, and must be gone again after
    // the empty set is written below.
    EXPECT_THAT(TiffDump(path), testing::HasSubstr("65010"));
    EXPECT_EQ(imaging::TiffGetPageCount(path), 3);
    // Page 2 was made 64 + 2 = 66 pixels wide, so the tag was added without losing or reordering
    // the pages.
    EXPECT_EQ(imaging::TiffLoadPage(path, 2).Width(), 66) << "the pages stay";
    auto back = Owned(ZelTiffReadAnnotation(path.c_str(), 0));
    ASSERT_TRUE(back);
    ExpectSame(ObjectsOf(back.get()), OneOfEach());

    // An empty set takes the tag away; a file without one is not rewritten.
    auto empty = Owned(ZelAnnoCreate());
    ASSERT_TRUE(ZelTiffWriteAnnotation(path.c_str(), empty.get(), 0));
    EXPECT_THAT(TiffDump(path), testing::Not(testing::HasSubstr("65010")));
    EXPECT_EQ(ZelTiffReadAnnotation(path.c_str(), 0), nullptr);
}

TEST(AnnoTiff, TheExtendedWriteReplacesOnePagesObjects)
{
    const std::string path = TiffWithPages("merge.tif", 3);
    std::vector<anno::Object> stored = OneOfEach(); // pages 1, 2, 0, 1, 2, 0, 1
    // Both encoded vectors last until the end of this statement, long enough for the load to read
    // them.
    auto fileSet = Owned(ZelAnnoLoadMemory(anno::EncodeObjects(stored).data(), anno::EncodeObjects(stored).size()));
    ASSERT_TRUE(ZelTiffWriteAnnotation(path.c_str(), fileSet.get(), 0));

    // The document's page 0 holds one ellipse; it is saved as page 2 of the file.
    auto doc = Owned(ZelAnnoCreate());
    ZelAnnoSetImageSize(doc.get(), 64, 32);
    ZelAnnoSetObjectType(doc.get(), 7);
    // Press and release are enough to draw here: the release gives the far corner even without a
    // move in between.
    ZelAnnoLButtonDown(doc.get(), 5, 5);
    ZelAnnoLButtonUp(doc.get(), 30, 20);
    ZelAnnoSetPage(doc.get(), 1);
    ZelAnnoLButtonDown(doc.get(), 5, 5);
    ZelAnnoLButtonUp(doc.get(), 30, 20); // on page 1: not written
    ASSERT_TRUE(ZelTiffWriteAnnotationEx(path.c_str(), doc.get(), 0, 2, 0, 2));
    auto back = Owned(ZelTiffReadAnnotation(path.c_str(), 0));
    ASSERT_TRUE(back);
    std::vector<int> pages;
    // Packs page and kind into one number: page 1 with kind 4 gives 14. The file started as 11,
    // 22, 3, 14, 25, 6, 17. The write takes out 22 and 25, which were on page 2, and adds the
    // ellipse as 27 at the end.
    for (const anno::Object& o : ObjectsOf(back.get()))
        pages.push_back(o.page * 10 + int(o.kind));
    // Pages 0 and 1 keep theirs; page 2 holds only the ellipse.
    EXPECT_THAT(pages, testing::ElementsAre(11, 3, 14, 6, 17, 27));
}

TEST(AnnoTiff, ADamagedTagIsRefusedWithTheReason)
{
    const std::string path = TiffWithPages("damaged.tif", 1);
    std::vector<std::uint8_t> bytes = anno::EncodeObjects(OneOfEach());
    // Cutting ten bytes off the end damages only the last object. The reason counts objects from
    // 1, so it names object 7.
    bytes.resize(bytes.size() - 10);
    ASSERT_TRUE(imaging::TiffWritePrivateBytes(path, bytes));
    EXPECT_EQ(ZelTiffReadAnnotation(path.c_str(), 0), nullptr);
    EXPECT_THAT(ZelAnnoGetLastError(), testing::HasSubstr("object 7: "));

    // A file that is no TIFF holds no set and leaves no imaging error behind.
    const std::string text = TestTempRoot() + "/plain.txt";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before it is read.
    std::ofstream(text) << "hello";
    EXPECT_EQ(ZelTiffReadAnnotation(text.c_str(), 0), nullptr);
    EXPECT_STREQ(ZelAnnoGetLastError(), "");
}

} // namespace
