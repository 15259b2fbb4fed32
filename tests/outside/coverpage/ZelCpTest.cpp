/*
 * Drives the C interface of the cover pages from loading to the saved page file. A test saves a
 * template, loads it to get a handle, walks the objects with first and next calls, writes texts or
 * pictures back through the same record and saves an image. The result is then read with libtiff
 * or libjpeg directly, so the files are judged by other code than that which wrote them. Every
 * handle has to be freed at the end, and pictures follow their own ownership rule.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QImageWriter>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <set>
#include <tiffio.h>

#include "outside/coverpage/CpRender.h"
#include "outside/coverpage/ZelCp.h"
#include "tests/outside/coverpage/CpTestTemplates.h"
#include "tests/support/TestEnv.h"

using namespace coverpage;

namespace {

QString TempPath(const char* name)
{
    return QString::fromStdString(TestTempRoot()) + QLatin1Char('/') + QLatin1String(name);
}

// Returns the path as UTF-8, ready for the C interface. A failed save is reported but does not
// stop the test; the load that follows does.
std::string SaveSample(const char* name, const CpTemplate& tpl = MakeSampleTemplate())
{
    const QString path = TempPath(name);
    EXPECT_TRUE(SaveTemplate(path, tpl, nullptr));
    return path.toStdString();
}

// Tags and pixels come from the first page of the file. Opened stays false if libtiff refuses the
// file, and rgba is empty if the pixels do not decode.
struct TiffFacts {
    bool opened = false;
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, compression = 0, fillOrder = 0, photometric = 0;
    float xres = 0, yres = 0;
    int pages = 0;
    std::vector<std::uint32_t> rgba;
};

TiffFacts ReadTiff(const std::string& path)
{
    TiffFacts f;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return f;
    f.opened = true;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &f.compression);
    // The defaulted getter is needed because a file may leave this tag out; libtiff then gives the
    // standard most significant bit first.
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &f.fillOrder);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &f.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &f.yres);
    f.rgba.resize(size_t(f.width) * f.height);
    // The pixels must be read before the pages are counted, because TIFFReadDirectory moves the
    // handle on to the next page. The top left orientation makes row 0 the top of the page;
    // libtiff would otherwise start at the bottom.
    if (!TIFFReadRGBAImageOriented(tif, f.width, f.height, f.rgba.data(), ORIENTATION_TOPLEFT, 0))
        f.rgba.clear();
    // Opening has already loaded the first page, so it is counted before the first step forward.
    do
        ++f.pages;
    while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return f;
}

// Counts dark pixels. The low byte of libtiff's packed pixel is red, which is enough on a black
// and white page. The area must lie inside the page and the pixels must have been decoded, as
// nothing is checked here; QRect's bottom and right are inclusive, hence the <= in both loops.
int BlackIn(const TiffFacts& f, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((f.rgba[size_t(y) * f.width + size_t(x)] & 0xFF) < 128)
                ++n;
    return n;
}

// The first row holds the samples as stored, in the file's own colour space and not as RGB.
struct JpegFacts {
    bool decoded = false;
    int width = 0, height = 0, components = 0;
    bool jfif = false, faxMarker = false;
    std::vector<std::uint8_t> firstRow;
};

JpegFacts ReadJpeg(const std::string& path)
{
    JpegFacts f;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return f;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    // Has to come before jpeg_read_header, which drops application markers nobody asked for. The
    // fax marker sits in APP1.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // Six bytes are compared, the closing zero included, so the length is checked first and memcmp
    // is used instead of a string compare.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->data_length >= 6 && std::memcmp(m->data, "G3FAX\0", 6) == 0)
            f.faxMarker = true;
    f.jfif = cinfo.saw_JFIF_marker;
    // This works only between reading the header and starting the decompression, which fixes the
    // output format.
    cinfo.out_color_space = cinfo.jpeg_color_space; // the raw samples, no conversion
    jpeg_start_decompress(&cinfo);
    f.width = int(cinfo.output_width);
    f.height = int(cinfo.output_height);
    f.components = cinfo.output_components;
    std::vector<std::uint8_t> row(size_t(f.width) * size_t(f.components));
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y) {
        JSAMPROW rows[1] = { row.data() };
        // Only the top row is kept, but all rows have to be read: jpeg_finish_decompress treats
        // missing scanlines as an error.
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (y == 0)
            f.firstRow = row;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    f.decoded = true;
    return f;
}

// Fills every text field with its own code as text; returns how many it filled.
int FillAll(ZelCpHandle h, const std::function<std::string(int)>& textFor)
{
    int filled = 0;
    ZelCpObjectRecord rec;
    // Storing an object in the middle of the walk must not disturb it; the next call carries on
    // from the same place.
    for (int more = ZelCpFirstObject(h, &rec); more; more = ZelCpNextObject(h, &rec)) {
        if (rec.nType != kZelCpTypeText)
            continue;
        const std::string text = textFor(rec.nFieldCode);
        // The text goes into the buffer the record points to and is cut there if too long;
        // ZelCpSetObject is what puts it into the template.
        std::snprintf(rec.pText, kZelCpTextBufferSize, "%s", text.c_str());
        EXPECT_EQ(ZelCpSetObject(h, &rec), 1);
        ++filled;
    }
    return filled;
}

} // namespace

TEST(ZelCp, WalksEveryObjectWithTypeCodeAndTextBuffer)
{
    const std::string path = SaveSample("walk.cpg");
    ZelCpHandle h = ZelCpLoad(path.c_str());
    ASSERT_NE(h, nullptr);
    std::vector<std::pair<int, int>> seen;
    ZelCpObjectRecord rec;
    for (int more = ZelCpFirstObject(h, &rec); more; more = ZelCpNextObject(h, &rec)) {
        ASSERT_NE(rec.pText, nullptr);
        seen.emplace_back(rec.nType, rec.nFieldCode);
    }
    EXPECT_THAT(seen,
        testing::ElementsAre(std::pair(4, 0), std::pair(2, 5), std::pair(2, 1), std::pair(2, 10), std::pair(5, 0),
            std::pair(6, 0), std::pair(3, 0)));
    EXPECT_EQ(ZelCpNextObject(h, &rec), 0) << "stays at the end";
    ZelCpFree(h);
}

TEST(ZelCp, LoadFailuresGiveNullWithTheReason)
{
    QFile bad(TempPath("bad.cpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Format and version are right but the JSON breaks off, so a reader that went by the beginning
    // of the file would be caught.
    bad.write("{\"format\":\"sendwell-cpg\",\"version\":1,\"page\":{");
    bad.close();
    // Missing file, empty path and null pointer all have to end in a null handle with an error
    // text.
    for (const char* path : std::initializer_list<const char*> { "/nonexistent/x.cpg", "", nullptr }) {
        SCOPED_TRACE(path ? path : "null");
        EXPECT_EQ(ZelCpLoad(path), nullptr);
        EXPECT_STRNE(ZelCpGetLastError(), "");
    }
    EXPECT_EQ(ZelCpLoad(bad.fileName().toUtf8().constData()), nullptr);
    EXPECT_STRNE(ZelCpGetLastError(), "");
}

TEST(ZelCp, EmptyTemplateHasNoFirstObject)
{
    // No objects is a valid template, so loading works; just the calls that need a current object
    // return 0.
    const std::string path = SaveSample("empty.cpg", CpTemplate {});
    ZelCpHandle h = ZelCpLoad(path.c_str());
    ASSERT_NE(h, nullptr);
    ZelCpObjectRecord rec;
    EXPECT_EQ(ZelCpFirstObject(h, &rec), 0);
    EXPECT_EQ(ZelCpNextObject(h, &rec), 0);
    EXPECT_EQ(ZelCpSetObject(h, &rec), 0);
    ZelCpFree(h);
}

TEST(ZelCp, SetObjectStoresTextAndKeepsSingleLineFieldsOnOneLine)
{
    const std::string path = SaveSample("set.cpg");
    ZelCpHandle h = ZelCpLoad(path.c_str());
    ASSERT_NE(h, nullptr);
    // In the one-line field the pair \r\n becomes a single space, not two, and so does the lone
    // \n. Field 10 is multi-line and keeps its break.
    FillAll(h, [](int code) { return code == 10 ? "two\nlines" : "Joe\r\nBloggs\nJr"; });
    std::map<int, std::string> texts;
    ZelCpObjectRecord rec;
    for (int more = ZelCpFirstObject(h, &rec); more; more = ZelCpNextObject(h, &rec))
        if (rec.nType == kZelCpTypeText)
            texts[rec.nFieldCode] = rec.pText;
    EXPECT_EQ(texts[5], "Joe Bloggs Jr");
    EXPECT_EQ(texts[10], "two\nlines");
    ZelCpFree(h);
}

TEST(ZelCp, TextLongerThanTheBufferIsCutOnACharacterBoundary)
{
    const std::string path = SaveSample("long.cpg");
    ZelCpHandle h = ZelCpLoad(path.c_str());
    ASSERT_NE(h, nullptr);
    ZelCpObjectRecord rec;
    // The first object is the label, so one step further is the one-line field.
    ASSERT_EQ(ZelCpFirstObject(h, &rec), 1);
    ASSERT_EQ(ZelCpNextObject(h, &rec), 1);
    std::string text;
    // The text must be at least as long as the copy below, which takes the buffer size less one.
    while (text.size() < 5000)
        text += "\xC3\xA9"; // é, two bytes
    std::memcpy(rec.pText, text.data(), kZelCpTextBufferSize - 1);
    rec.pText[kZelCpTextBufferSize - 1] = '\0'; // the last byte cuts an é in half
    ASSERT_EQ(ZelCpSetObject(h, &rec), 1);
    ZelCpObjectRecord again;
    ZelCpFirstObject(h, &again);
    ZelCpNextObject(h, &again);
    const std::string stored = again.pText;
    // Of the size - 1 bytes copied, the last is half a character and is dropped, which leaves size
    // - 2.
    EXPECT_EQ(stored.size(), size_t(kZelCpTextBufferSize - 2));
    // Decoding replaces broken sequences with another character, so the text survives the way
    // there and back only if it was valid.
    EXPECT_EQ(QString::fromUtf8(stored.c_str()).toUtf8().toStdString(), stored) << "valid UTF-8";
    ZelCpFree(h);
}

TEST(ZelCp, PicturesLoadFromBitmapsAndTiffsAndReplaceTheObjectsPicture)
{
    const QString bmp = TempPath("pic.bmp");
    ASSERT_TRUE(MakeChecker(16).save(bmp, "BMP"));
    // The last argument tells the kind of file: 1 for a bitmap, 0 for a TIFF.
    ZelCpPicture fromBmp = ZelCpLoadBitmap(bmp.toUtf8().constData(), 1);
    ASSERT_NE(fromBmp, nullptr);
    EXPECT_EQ(ZelCpLoadBitmap(bmp.toUtf8().constData(), 0), nullptr) << "a bitmap is not a TIFF";
    EXPECT_EQ(ZelCpLoadBitmap("/nonexistent.bmp", 1), nullptr);
    QFile junk(TempPath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Starts with the letters of a real bitmap, so checking the signature alone would not be
    // enough to refuse it.
    junk.write("BM this is not a bitmap");
    junk.close();
    EXPECT_EQ(ZelCpLoadBitmap(junk.fileName().toUtf8().constData(), 1), nullptr);

    // A TIFF written by our own page writer reads back as a picture.
    const std::string tplPath = SaveSample("pic.cpg");
    ZelCpHandle h = ZelCpLoad(tplPath.c_str());
    ASSERT_NE(h, nullptr);
    const std::string tif = TempPath("pic.tif").toStdString();
    ASSERT_EQ(ZelCpSaveImage(h, tif.c_str(), 1, 0), 1);
    ZelCpPicture fromTiff = ZelCpLoadBitmap(tif.c_str(), 0);
    ASSERT_NE(fromTiff, nullptr);
    ZelCpFreeBitmap(fromTiff);

    ZelCpObjectRecord rec;
    int pictureIndex = -1;
    // The update below needs the record to describe the picture after the walk has ended. The
    // picture is the last object of the sample, so no later object overwrites the record.
    for (int more = ZelCpFirstObject(h, &rec); more; more = ZelCpNextObject(h, &rec))
        if (rec.nType == kZelCpTypePicture)
            pictureIndex = rec.nObject;
    ASSERT_GE(pictureIndex, 0);
    rec.hPicture = fromBmp;
    // From here on the picture belongs to the template and must not be freed by the test.
    EXPECT_EQ(ZelCpUpdateObject(h, &rec), 1);
    ZelCpObjectRecord text;
    ZelCpFirstObject(h, &text);
    ZelCpNextObject(h, &text);
    text.hPicture = ZelCpLoadBitmap(bmp.toUtf8().constData(), 1);
    EXPECT_EQ(ZelCpUpdateObject(h, &text), 0) << "a text field takes no picture";
    // The refused update left the picture with the caller, who therefore has to free it.
    ZelCpFreeBitmap(text.hPicture);
    ZelCpFree(h); // frees the adopted picture as well
}

TEST(ZelCp, SavesEachModeAndFormatAsItsPageFile)
{
    const std::string path = SaveSample("modes.cpg");
    ZelCpHandle h = ZelCpLoad(path.c_str());
    ASSERT_NE(h, nullptr);
    FillAll(h, [](int) { return std::string("Filled In"); });
    // The height follows from the 1728 dots of width and the 850 x 1100 page: 1728 / 204 * 1100 /
    // 850 * 98 is about 1074, and with 200 x 100 dots per inch it is about 1118. Mode 0 is the
    // coarse vertical resolution and mode 1 the fine one; the format chooses compression, bit
    // order and dots per inch.
    const struct {
        int mode, format;
        std::uint16_t compression, fillOrder;
        float xres, yres;
        std::uint32_t height;
    } tiffs[] = {
        { 0, 0, COMPRESSION_CCITTFAX4, FILLORDER_MSB2LSB, 204, 98, 1074 },
        { 1, 0, COMPRESSION_CCITTFAX4, FILLORDER_MSB2LSB, 204, 196, 2149 },
        { 0, 1, COMPRESSION_CCITTFAX3, FILLORDER_LSB2MSB, 200, 100, 1118 },
        { 1, 1, COMPRESSION_CCITTFAX3, FILLORDER_LSB2MSB, 200, 200, 2236 },
        { 1, 2, COMPRESSION_CCITTFAX3, FILLORDER_MSB2LSB, 204, 196, 2149 },
    };
    for (const auto& c : tiffs) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " format " << c.format);
        const std::string out = TempPath("out.tif").toStdString();
        ASSERT_EQ(ZelCpSaveImage(h, out.c_str(), c.mode, c.format), 1) << ZelCpGetLastError();
        const TiffFacts f = ReadTiff(out);
        ASSERT_TRUE(f.opened);
        EXPECT_EQ(f.width, 1728u);
        // One row of tolerance leaves room for rounding up or down.
        EXPECT_NEAR(double(f.height), double(c.height), 1.0);
        EXPECT_EQ(f.bits, 1);
        EXPECT_EQ(f.compression, c.compression);
        EXPECT_EQ(f.fillOrder, c.fillOrder);
        EXPECT_EQ(f.photometric, PHOTOMETRIC_MINISWHITE);
        EXPECT_FLOAT_EQ(f.xres, c.xres);
        EXPECT_FLOAT_EQ(f.yres, c.yres);
        EXPECT_EQ(f.pages, 1);
        ASSERT_FALSE(f.rgba.empty()) << "the page decodes";
        // The sample's first object starts 50 units in, about 101 dots, so black here would mean
        // inverted colours or a shifted page.
        EXPECT_EQ(BlackIn(f, QRect(0, 0, 40, 40)), 0) << "the corner stays white";
        EXPECT_GT(BlackIn(f, QRect(0, 0, int(f.width), int(f.height))), 1000) << "text and lines are drawn";
    }
    // Format 3 is an ordinary colour JPEG with a JFIF header, saved in mode 1; format 4 is the fax
    // kind with its own marker, saved in mode 3. Both double the 850 x 1100 page to 1700 x 2200.
    for (int format : { 3, 4 }) {
        SCOPED_TRACE(format);
        const std::string out = TempPath("out.jpg").toStdString();
        ASSERT_EQ(ZelCpSaveImage(h, out.c_str(), format == 3 ? 1 : 3, format), 1);
        const JpegFacts f = ReadJpeg(out);
        ASSERT_TRUE(f.decoded);
        EXPECT_EQ(f.width, 1700);
        EXPECT_EQ(f.height, 2200);
        EXPECT_EQ(f.components, 3);
        EXPECT_EQ(f.jfif, format == 3);
        EXPECT_EQ(f.faxMarker, format == 4);
        ASSERT_FALSE(f.firstRow.empty());
        if (format == 4) {
            // White paper is L* 100, a* 0, b* 0: 255, 128, 96 in the fax ranges.
            EXPECT_NEAR(f.firstRow[0], 255, 3);
            EXPECT_NEAR(f.firstRow[1], 128, 3);
            EXPECT_NEAR(f.firstRow[2], 96, 3);
        } else {
            // The first sample of a JFIF colour file is brightness, close to 255 on white paper.
            EXPECT_GE(f.firstRow[0], 250);
        }
    }
    EXPECT_EQ(ZelCpSaveImage(h, TempPath("x.tif").toUtf8().constData(), 2, 0), 0) << "unknown mode";
    EXPECT_EQ(ZelCpSaveImage(h, TempPath("x.tif").toUtf8().constData(), 0, 9), 0) << "unknown format";
    EXPECT_EQ(ZelCpSaveImage(h, "/nonexistent/folder/x.tif", 0, 0), 0) << "unwritable";
    EXPECT_STRNE(ZelCpGetLastError(), "");
    ZelCpFree(h);
}

TEST(ZelCp, FilledTextChangesOnlyItsFieldsAreaHoweverLongItIs)
{
    CpTemplate tpl;
    tpl.objects.push_back(MakeField(5, QRect(100, 100, 500, 50)));
    // This text is on the blank page as well, so it cancels out in the comparison unless filling
    // another field moves it.
    tpl.objects.push_back(MakeField(6, QRect(100, 300, 500, 50), QStringLiteral("Fixed Company")));
    CpObject notes = MakeField(10, QRect(100, 500, 300, 100));
    notes.multiline = true;
    tpl.objects.push_back(notes);
    CpRaster raster;
    ASSERT_TRUE(RasterFor(tpl, 1, 0, raster));
    const imaging::PageImage blank = RenderPage(tpl, raster);
    ASSERT_FALSE(blank.IsNull());
    // Dots per page unit, about 2.03 across; the two directions differ and need separate factors.
    const double sx = 1728.0 / 850, sy = double(raster.height) / 1100;
    // A short text, one endless word with no place to break, and words up to the limit that wrap
    // over many lines in the multi-line field.
    const struct {
        int object;
        QString text;
    } cases[] = {
        { 0, QStringLiteral("Ann Smith") },
        { 0, QString(kMaxTextChars, QLatin1Char('W')) },
        { 2, QString(kMaxTextChars / 5, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        CpTemplate filled = tpl;
        filled.objects[size_t(c.object)].text = c.text;
        const imaging::PageImage page = RenderPage(filled, raster);
        ASSERT_EQ(blank.ByteCount(), page.ByteCount());
        const QRect r = filled.objects[size_t(c.object)].rect;
        // The corner is rounded down and two dots are added to make up for it: x 100 and width 500
        // give 203 and 1018, so the last column is 1220, just past the true edge at 1219.8.
        const QRect field(int(r.x() * sx), int(r.y() * sy), int(r.width() * sx) + 2, int(r.height() * sy) + 2);
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < blank.Height(); ++y)
            for (int x = 0; x < blank.Width(); ++x)
                if (blank.PixelIndex(x, y) != page.PixelIndex(x, y))
                    ++(field.contains(x, y) ? changedInside : changedOutside);
        // The lower bound catches a renderer that passes the check outside the field by drawing
        // next to nothing.
        EXPECT_GT(changedInside, 300);
        EXPECT_EQ(changedOutside, 0) << "text never spills out of its field";
    }
}

TEST(ZelCp, ShippedSampleTemplatesLoadAndRenderEveryField)
{
    const char* source = SENDWELL_SOURCE_DIR;
    for (const char* name : { "Personal_Color.CPG", "Business.cpg", "Simple.cpg" }) {
        SCOPED_TRACE(name);
        const std::string path = std::string(source) + "/resources/coverpages/" + name;
        ZelCpHandle h = ZelCpLoad(path.c_str());
        ASSERT_NE(h, nullptr) << ZelCpGetLastError();
        std::set<int> codes;
        // The codes are collected while the fields are being filled, so the set is complete once
        // FillAll returns.
        FillAll(h, [&codes](int code) {
            codes.insert(code);
            return "Field " + std::to_string(code);
        });
        EXPECT_TRUE(codes.count(5) && codes.count(1) && codes.count(10)) << "To Name, From Name and a free text";
        const std::string out = TempPath("sample.tif").toStdString();
        EXPECT_EQ(ZelCpSaveImage(h, out.c_str(), 1, 0), 1);
        ZelCpFree(h);
    }
}
