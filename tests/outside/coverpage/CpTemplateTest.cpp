/*
 * Checks that templates survive saving and loading, that the reader refuses bad input without
 * touching its output, and that what it accepts can be rendered. Most tests start from the valid
 * sample: it is serialized, turned into a JSON object, changed in one place and turned back into
 * bytes for ParseTemplate. They pick sample objects by index, 1 being a field and 6 the picture,
 * so they depend on the order in which MakeSampleTemplate adds them.
 */
#include <gmock/gmock.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <random>

#include "outside/coverpage/CpRender.h"

#include "outside/coverpage/CpTemplate.h"
#include "tests/outside/coverpage/CpTestTemplates.h"
#include "tests/support/TestEnv.h"

using namespace coverpage;

namespace {

// Goes through the real serializer, so the damaged variants differ from a valid file only in what
// a test changes.
QJsonObject SampleJson()
{
    return QJsonDocument::fromJson(SerializeTemplate(MakeSampleTemplate())).object();
}

QByteArray ToBytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson();
}

// Returns a copy of the template with one key of one object set, or removed when the value is
// undefined. Qt hands out JSON arrays and objects by value, so the changed object must be put back
// into the array and the array back into the root, or the edit would be lost.
QJsonObject WithObject(QJsonObject root, int index, const char* key, const QJsonValue& value)
{
    QJsonArray objects = root.value(QLatin1String("objects")).toArray();
    QJsonObject obj = objects[index].toObject();
    if (value.isUndefined())
        obj.remove(QLatin1String(key));
    else
        obj.insert(QLatin1String(key), value);
    objects[index] = obj;
    root.insert(QLatin1String("objects"), objects);
    return root;
}

} // namespace

TEST(CpTemplate, SavedTemplateReadsBackWithTheSameObjectsInTheSamePlaces)
{
    const CpTemplate original = MakeSampleTemplate();
    const QString path = QString::fromStdString(TestTempRoot()) + QStringLiteral("/roundtrip.cpg");
    QString error;
    ASSERT_TRUE(SaveTemplate(path, original, &error)) << error.toStdString();
    CpTemplate read;
    ASSERT_TRUE(LoadTemplate(path, read, &error)) << error.toStdString();
    ASSERT_EQ(read.objects.size(), original.objects.size());
    // The sample does not set a page size, so these are the defaults of CpTemplate.
    EXPECT_EQ(read.pageWidth, 850);
    EXPECT_EQ(read.pageHeight, 1100);
    for (size_t i = 0; i < original.objects.size(); ++i) {
        SCOPED_TRACE(i);
        const CpObject& a = original.objects[i];
        const CpObject& b = read.objects[i];
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.rect, b.rect);
        EXPECT_EQ(a.p1, b.p1);
        EXPECT_EQ(a.p2, b.p2);
        EXPECT_EQ(a.fieldCode, b.fieldCode);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.font, b.font);
        EXPECT_EQ(a.align, b.align);
        EXPECT_EQ(a.multiline, b.multiline);
        EXPECT_EQ(a.lineWidth, b.lineWidth);
        // Both pictures are brought to one pixel format first, because reading the stored picture
        // may give another format with the same pixels.
        EXPECT_EQ(a.picture.convertToFormat(QImage::Format_RGB32), b.picture.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(CpTemplate, SavingReplacesTheOldFileWhole)
{
    const QString path = QString::fromStdString(TestTempRoot()) + QStringLiteral("/replace.cpg");
    CpTemplate tpl = MakeSampleTemplate();
    ASSERT_TRUE(SaveTemplate(path, tpl, nullptr));
    // The second save is much shorter than the first, so leftovers of the old file would show up
    // when it is loaded.
    tpl.objects.resize(1);
    ASSERT_TRUE(SaveTemplate(path, tpl, nullptr));
    CpTemplate read;
    ASSERT_TRUE(LoadTemplate(path, read, nullptr));
    EXPECT_EQ(read.objects.size(), 1u);
    // The wildcard also catches temporary files named after the target; the template itself must
    // be the one match.
    EXPECT_EQ(
        QDir(QString::fromStdString(TestTempRoot())).entryList({ QStringLiteral("replace*") }, QDir::Files).size(), 1);
}

TEST(CpTemplate, ObjectsReachingPastThePageAreCutToIt)
{
    CpTemplate read;
    // On the 850 x 1100 page, x 800 leaves 50 of the 500 units of width and y 1000 leaves 100 of
    // the 500 of height.
    const QJsonObject root = WithObject(SampleJson(), 1, "rect", QJsonArray { 800, 1000, 500, 500 });
    ASSERT_TRUE(ParseTemplate(ToBytes(root), read, nullptr));
    EXPECT_EQ(read.objects[1].rect, QRect(800, 1000, 50, 100));
}

TEST(CpTemplate, RefusesDamagedAndHostileFiles)
{
    const QJsonObject good = SampleJson();
    const QByteArray goodBytes = ToBytes(good);
    QJsonObject newer = good;
    newer.insert(QLatin1String("version"), 2);
    QJsonObject otherFormat = good;
    otherFormat.insert(QLatin1String("format"), QLatin1String("something-else"));
    QJsonObject hugePage = good;
    hugePage.insert(
        QLatin1String("page"), QJsonObject { { QLatin1String("width"), 100000 }, { QLatin1String("height"), 1100 } });
    QJsonObject narrowPage = good;
    narrowPage.insert(
        QLatin1String("page"), QJsonObject { { QLatin1String("width"), 100 }, { QLatin1String("height"), 2000 } });
    QJsonObject manyObjects = good;
    QJsonArray many;
    // Copies of a valid field, so the count is the one thing wrong with this file.
    for (int i = 0; i < kMaxObjects + 1; ++i)
        many.append(good.value(QLatin1String("objects")).toArray()[1]);
    manyObjects.insert(QLatin1String("objects"), many);
    QByteArray bigPicture;
    {
        // One pixel over the side limit but just 10 rows high, so the side is refused and not the
        // pixel count or the file size.
        QImage big(kMaxPictureSide + 1, 10, QImage::Format_Mono);
        big.fill(0);
        QBuffer buffer(&bigPicture);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "PNG");
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "empty file", QByteArray() },
        { "truncated", goodBytes.left(goodBytes.size() / 2) },
        { "not JSON", QByteArray("\x89PNG\r\n\x1a\n garbage") },
        { "JSON array", QByteArray("[1,2,3]") },
        { "other format", ToBytes(otherFormat) },
        { "newer version", ToBytes(newer) },
        { "page too large", ToBytes(hugePage) },
        { "too many objects", ToBytes(manyObjects) },
        { "unknown object type", ToBytes(WithObject(good, 0, "type", QLatin1String("script"))) },
        { "rect of three numbers", ToBytes(WithObject(good, 1, "rect", QJsonArray { 1, 2, 3 })) },
        { "rect without area", ToBytes(WithObject(good, 1, "rect", QJsonArray { 1, 2, 0, 5 })) },
        { "rect outside the page", ToBytes(WithObject(good, 1, "rect", QJsonArray { 2000, 2000, 10, 10 })) },
        { "field without code", ToBytes(WithObject(good, 1, "code", QJsonValue::Undefined)) },
        { "code as text", ToBytes(WithObject(good, 1, "code", QLatin1String("5"))) },
        { "text too long", ToBytes(WithObject(good, 1, "text", QString(kMaxTextChars + 1, QLatin1Char('x')))) },
        { "font size out of range",
            ToBytes(WithObject(good, 1, "font", QJsonObject { { QLatin1String("pt"), 5000 } })) },
        { "bad colour", ToBytes(WithObject(good, 1, "color", QLatin1String("sort-of-red"))) },
        { "picture data not base64", ToBytes(WithObject(good, 6, "png", QLatin1String("@@@@"))) },
        { "picture that will not decode",
            ToBytes(WithObject(good, 6, "png", QLatin1String(QByteArray("not a picture").toBase64()))) },
        { "picture too large", ToBytes(WithObject(good, 6, "png", QLatin1String(bigPicture.toBase64()))) },
        { "picture without data", ToBytes(WithObject(good, 6, "png", QJsonValue::Undefined)) },
        { "oversized file", QByteArray(int(kMaxFileBytes) + 1, ' ') },
    };
    // The width of 123 is a marker that no case contains: if it is still there after the refusal,
    // the reader did not write to the output before it had checked everything. Each refusal must
    // also give a reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CpTemplate out;
        out.pageWidth = 123;
        QString error;
        EXPECT_FALSE(ParseTemplate(c.bytes, out, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(out.pageWidth, 123) << "a refused file changes nothing";
    }
    // The control for the table above: since the untouched sample passes, each refusal is due to
    // its own edit.
    CpTemplate out;
    EXPECT_TRUE(ParseTemplate(goodBytes, out, nullptr)) << "the unchanged sample reads";
}

TEST(CpTemplate, MissingFileIsRefusedWithTheReason)
{
    CpTemplate out;
    QString error;
    EXPECT_FALSE(LoadTemplate(QStringLiteral("/nonexistent/none.cpg"), out, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Valid codes run from 1 to 18; the values just outside, 0 and 19, give an empty name instead of
// failing.
TEST(CpTemplate, FieldNamesByCode)
{
    EXPECT_EQ(FieldName(1), QStringLiteral("From Name"));
    EXPECT_EQ(FieldName(5), QStringLiteral("To Name"));
    EXPECT_EQ(FieldName(18), QStringLiteral("To Zip"));
    EXPECT_TRUE(FieldName(0).isEmpty());
    EXPECT_TRUE(FieldName(19).isEmpty());
}

TEST(CpTemplate, DamagedCopiesOfATemplateNeverCrashTheReaderOrTheRenderer)
{
    const QByteArray good = SerializeTemplate(MakeSampleTemplate());
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(20261221);
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // Four edits remove at most 32 bytes, far less than the sample holds, so the size is
            // never zero here and the position is always valid.
            const qsizetype at = qsizetype(random() % quint32(bytes.size()));
            switch (random() % 3) {
            case 0:
                bytes[at] = char(random() % 256);
                break;
            // Removes 1 to 8 bytes; QByteArray stops at the end by itself when fewer are left.
            case 1:
                bytes.remove(at, 1 + qsizetype(random() % 8));
                break;
            default:
                // Digits put in beside a number keep the JSON readable but make the number huge,
                // which tests the range checks behind the JSON parser.
                bytes.insert(at, "9999999");
                break;
            }
        }
        CpTemplate out;
        if (!ParseTemplate(bytes, out, nullptr))
            continue;
        ++accepted;
        // An accepted template must have its objects cut to the page. Lines are let off because
        // their place is in p1 and p2, and a rect left empty is not contained in any other.
        for (const CpObject& obj : out.objects)
            ASSERT_TRUE(
                QRect(0, 0, out.pageWidth, out.pageHeight).contains(obj.rect) || obj.type == CpObjectType::Line);
        CpRaster raster;
        ASSERT_TRUE(RasterFor(out, 0, 0, raster));
        EXPECT_FALSE(RenderPage(out, raster).IsNull());
    }
    EXPECT_LT(accepted, 400) << "most damage is refused";
}

// Many large pictures are refused before they are decoded, with the reason: their decoded
// pixels together have a budget per template (16 pictures of 8000 x 8000 would take 4 GB).
TEST(CpTemplate, PicturesOfOneTemplateKeepToTheirPixelBudget)
{
    // A picture of one colour at one bit per pixel packs into a very small PNG, so files with a
    // huge decoded size stay small enough to get past the file size limit.
    auto png = [](int width, int height) {
        QImage image(width, height, QImage::Format_Mono);
        image.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QString::fromLatin1(bytes.toBase64());
    };
    // Adds the copies behind the sample's own objects, so the small 40 x 40 picture of the sample
    // counts towards the budget too.
    auto withPictures = [](const QJsonObject& root, int count, const QString& data) {
        QJsonArray objects = root.value(QLatin1String("objects")).toArray();
        QJsonObject picture = objects[6].toObject();
        picture.insert(QLatin1String("png"), data);
        for (int i = 0; i < count; ++i)
            objects.append(picture);
        QJsonObject out = root;
        out.insert(QLatin1String("objects"), objects);
        return ToBytes(out);
    };
    const QJsonObject sample = SampleJson();
    CpTemplate out;
    QString error;
    EXPECT_FALSE(ParseTemplate(withPictures(sample, 16, png(kMaxPictureSide, kMaxPictureSide)), out, &error));
    EXPECT_THAT(error.toStdString(), testing::HasSubstr("million pixels"));
    // Three pictures of 4000 x 4000 are 48 million pixels and fit; the 16 above come to 1024
    // million at 8000 x 8000.
    EXPECT_TRUE(ParseTemplate(withPictures(sample, 3, png(4000, 4000)), out, &error)) << error.toStdString();

    // A picture put in later: in place of one as large it fits, beside it it does not.
    CpTemplate tpl;
    CpObject big;
    big.type = CpObjectType::Picture;
    // The pixels are left unset, since the expected results depend on the dimensions alone.
    big.picture = QImage(kMaxPictureSide, kMaxPictureSide, QImage::Format_Mono);
    tpl.objects.push_back(big);
    const QImage another(kMaxPictureSide, kMaxPictureSide / 2, QImage::Format_Mono);
    // The index names the object whose picture is to be replaced, and its pixels leave the sum; -1
    // adds a new one. With sides of 8000 that is 32 million pixels against 64 + 32 = 96 million.
    EXPECT_TRUE(PictureFits(tpl, another, 0, &error));
    EXPECT_FALSE(PictureFits(tpl, another, -1, &error));
    EXPECT_THAT(error.toStdString(), testing::HasSubstr("million pixels"));
}
