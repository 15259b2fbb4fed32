/*
 * Loads, checks and saves cover page templates, which are JSON with the pictures embedded as
 * base64 PNG. LoadTemplate reads the bytes and ParseTemplate builds a CpTemplate, calling
 * ReadObject for each entry; a Reader shared by these steps checks kinds and ranges and stores the
 * error text. SerializeTemplate writes the same keys back. The pictures of one template share a
 * pixel budget, applied by DecodePicture while parsing and by PictureFits when a picture is to be
 * added or replaced.
 */
#include "outside/coverpage/CpTemplate.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>

#include "outside/platform/SafeFile.h"

namespace coverpage {
namespace {

constexpr const char* kFormatName = "sendwell-cpg";
constexpr int kVersion = 1;
// Limits the encoded bytes of one picture; the pixel budget limits its decoded size separately.
constexpr int kMaxPictureBytes = 16 << 20;
constexpr int kMaxFontPoints = 200;
constexpr int kMaxLineWidth = 100;

// Indexed by field code minus 1, so code 1 is "From Name" and code 9 "Date and Time". Saved
// templates hold the code, so reordering the names would change what existing files mean.
const char* const kFieldNames[kFieldCodeCount] = { "From Name", "From Company", "From Phone", "From Fax", "To Name",
    "To Company", "To Phone", "To Fax", "Date and Time", "Free Text 1", "Free Text 2", "To Title", "To Department",
    "To Address 1", "To Address 2", "To City", "To State", "To Zip" };

// Used for both writing and reading, so the two directions cannot disagree. A new type must also
// be added to the list in ReadObject.
const char* TypeName(CpObjectType type)
{
    switch (type) {
    case CpObjectType::Field:
        return "field";
    case CpObjectType::Picture:
        return "picture";
    case CpObjectType::Label:
        return "label";
    case CpObjectType::Line:
        return "line";
    case CpObjectType::Box:
        return "box";
    }
    return "";
}

const char* AlignName(CpAlign align)
{
    return align == CpAlign::Center ? "center" : align == CpAlign::Right ? "right" : "left";
}

// Reading helpers: each returns false on a value of the wrong kind or out of range.
class Reader {
public:
    explicit Reader(QString* error)
        : m_error(error)
    {
    }

    // Returns false in every case, so a check can store its message and leave in one statement.
    // The error pointer may be null.
    bool Fail(const QString& why)
    {
        if (m_error)
            *m_error = why;
        return false;
    }

    // An optional key that is missing leaves out as it was, so the caller's default stands. The
    // same goes for Bool and Text, which treat their keys as optional.
    bool Int(const QJsonObject& o, const char* key, int lo, int hi, int& out, bool required = true)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() && !required)
            return true;
        if (!v.isDouble())
            return Fail(QStringLiteral("\"%1\" is missing or not a number").arg(QLatin1String(key)));
        const double d = v.toDouble();
        // The round trip through qint64 rejects fractions: 12.5 comes back as 12 and no longer
        // matches.
        if (d != double(qint64(d)) || d < lo || d > hi)
            return Fail(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key)));
        out = int(d);
        return true;
    }

    bool Bool(const QJsonObject& o, const char* key, bool& out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return Fail(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
        out = v.toBool();
        return true;
    }

    bool Text(const QJsonObject& o, const char* key, int maxChars, QString& out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isString())
            return Fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
        // size counts UTF-16 units, so a character outside the basic plane counts as two.
        if (v.toString().size() > maxChars)
            return Fail(QStringLiteral("\"%1\" is longer than %2 characters").arg(QLatin1String(key)).arg(maxChars));
        out = v.toString();
        return true;
    }

    bool Point(const QJsonValue& v, const char* key, QPoint& out)
    {
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
            return Fail(QStringLiteral("\"%1\" is not a point").arg(QLatin1String(key)));
        const double x = a[0].toDouble(), y = a[1].toDouble();
        // Wider than a page on purpose of the callers, which clamp or clip afterwards; it also
        // keeps the casts below within int. Fractions are cut off, so 10.9 becomes 10.
        if (x < -kMaxPageSide || x > 2 * kMaxPageSide || y < -kMaxPageSide || y > 2 * kMaxPageSide)
            return Fail(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key)));
        out = QPoint(int(x), int(y));
        return true;
    }

private:
    QString* m_error;
};

// Both limits are inclusive, so a point may lie exactly on the right or bottom edge of the page.
QPoint ClampPoint(QPoint p, int w, int h)
{
    return QPoint(std::clamp(p.x(), 0, w), std::clamp(p.y(), 0, h));
}

QString BudgetExceeded()
{
    return QStringLiteral("the pictures of one cover page may hold %1 million pixels in all")
        .arg(kMaxTemplatePicturePixels >> 20);
}

// Widened before multiplying, so a large picture cannot overflow int. A null picture has size 0 x
// 0 and counts as 0.
qint64 Pixels(QSize size)
{
    return qint64(size.width()) * size.height();
}

// Refused before any pixel is decoded when it is larger than pixelsLeft.
QImage DecodePicture(const QByteArray& bytes, qint64 pixelsLeft, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(256);
    // Taken from the header. A format that cannot tell its size in advance gives an invalid one
    // and is refused, since the budget could not be checked.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        if (error)
            *error = size.isValid() ? QStringLiteral("the picture is too large") : reader.errorString();
        return {};
    }
    if (Pixels(size) > pixelsLeft) {
        if (error)
            *error = BudgetExceeded();
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

// A missing "font" keeps the defaults, but one that is present must contain "pt". The chain stops
// at the first failure, so its message is the one reported.
bool ReadFont(Reader& r, const QJsonObject& o, CpFont& font)
{
    const QJsonValue v = o.value(QLatin1String("font"));
    if (v.isUndefined())
        return true;
    if (!v.isObject())
        return r.Fail(QStringLiteral("\"font\" is not an object"));
    const QJsonObject f = v.toObject();
    return r.Text(f, "family", 100, font.family) && r.Int(f, "pt", 1, kMaxFontPoints, font.pointSize)
        && r.Bool(f, "bold", font.bold) && r.Bool(f, "italic", font.italic) && r.Bool(f, "underline", font.underline);
}

// except leaves out one object by index; -1 counts every picture.
qint64 PicturePixels(const CpTemplate& tpl, int except)
{
    qint64 pixels = 0;
    for (int i = 0; i < int(tpl.objects.size()); ++i)
        if (i != except && tpl.objects[size_t(i)].type == CpObjectType::Picture)
            pixels += Pixels(tpl.objects[size_t(i)].picture.size());
    return pixels;
}

// Expects a freshly made obj, since missing keys leave its values in place. tpl must already hold
// the page size, used for clipping, and the objects read so far, used for the picture budget.
bool ReadObject(Reader& r, const QJsonObject& o, const CpTemplate& tpl, CpObject& obj)
{
    const QString type = o.value(QLatin1String("type")).toString();
    bool known = false;
    for (CpObjectType t :
        { CpObjectType::Field, CpObjectType::Picture, CpObjectType::Label, CpObjectType::Line, CpObjectType::Box })
        if (type == QLatin1String(TypeName(t))) {
            obj.type = t;
            known = true;
        }
    if (!known)
        return r.Fail(QStringLiteral("unknown object type \"%1\"").arg(type.left(40)));

    if (obj.type == CpObjectType::Line) {
        if (!r.Point(o.value(QLatin1String("p1")), "p1", obj.p1)
            || !r.Point(o.value(QLatin1String("p2")), "p2", obj.p2))
            return false;
        // End points are moved onto the page one by one, so a line that runs off it may change
        // direction, whereas a rectangle is cut.
        obj.p1 = ClampPoint(obj.p1, tpl.pageWidth, tpl.pageHeight);
        obj.p2 = ClampPoint(obj.p2, tpl.pageWidth, tpl.pageHeight);
    } else {
        const QJsonArray a = o.value(QLatin1String("rect")).toArray();
        if (a.size() != 4)
            return r.Fail(QStringLiteral("\"rect\" is not four numbers"));
        // Point serves for the size too: its x and y hold the width and height.
        QPoint topLeft, size;
        if (!r.Point(QJsonArray { a[0], a[1] }, "rect", topLeft) || !r.Point(QJsonArray { a[2], a[3] }, "rect", size))
            return false;
        if (size.x() < 1 || size.y() < 1)
            return r.Fail(QStringLiteral("\"rect\" has no area"));
        // Kept on the page: whatever lies outside it would never be printed.
        obj.rect = QRect(topLeft, QSize(size.x(), size.y())).intersected(QRect(0, 0, tpl.pageWidth, tpl.pageHeight));
        if (obj.rect.isEmpty())
            return r.Fail(QStringLiteral("an object lies outside the page"));
    }

    QString align = QStringLiteral("left");
    QString color = QStringLiteral("#000000");
    // These keys are checked for every type, so a line with a malformed "text" is refused as well.
    // Only a field must have "code". Codes without a name are accepted, and FieldName returns an
    // empty string for them.
    if (!r.Int(o, "code", 0, 1000, obj.fieldCode, obj.type == CpObjectType::Field)
        || !r.Text(o, "text", kMaxTextChars, obj.text) || !ReadFont(r, o, obj.font) || !r.Text(o, "align", 10, align)
        || !r.Bool(o, "multiline", obj.multiline) || !r.Text(o, "color", 20, color)
        || !r.Int(o, "lineWidth", 0, kMaxLineWidth, obj.lineWidth, false) || !r.Bool(o, "keepAspect", obj.keepAspect))
        return false;
    if (align == QLatin1String("center"))
        obj.align = CpAlign::Center;
    else if (align == QLatin1String("right"))
        obj.align = CpAlign::Right;
    else if (align != QLatin1String("left"))
        return r.Fail(QStringLiteral("unknown alignment"));
    obj.color = QColor::fromString(color);
    if (!obj.color.isValid())
        return r.Fail(QStringLiteral("unknown colour"));

    if (obj.type == CpObjectType::Picture) {
        const QJsonValue data = o.value(QLatin1String("png"));
        // The base64 length of kMaxPictureBytes: 16777216 / 3 * 4 + 4 = 22369624 characters.
        // Testing it first avoids decoding an oversized text.
        if (!data.isString() || data.toString().size() > kMaxPictureBytes / 3 * 4 + 4)
            return r.Fail(QStringLiteral("a picture has no data or is too large"));
        const auto decoded
            = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return r.Fail(QStringLiteral("a picture's data is damaged"));
        QString why;
        // tpl does not contain this object yet, so the budget left is the total minus the pictures
        // before it. Many small files that unpack to huge pictures are stopped this way.
        obj.picture = DecodePicture(*decoded, kMaxTemplatePicturePixels - PicturePixels(tpl, -1), &why);
        if (obj.picture.isNull())
            return r.Fail(QStringLiteral("a picture cannot be decoded: %1").arg(why));
    }
    return true;
}

} // namespace

QString FieldName(int code)
{
    return code >= 1 && code <= kFieldCodeCount ? QString::fromLatin1(kFieldNames[code - 1]) : QString();
}

bool ParseTemplate(const QByteArray& bytes, CpTemplate& out, QString* error)
{
    Reader r(error);
    if (bytes.size() > kMaxFileBytes)
        return r.Fail(QStringLiteral("the file is too large"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (!doc.isObject())
        return r.Fail(QStringLiteral("not a cover page template (%1)").arg(parseError.errorString()));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormatName))
        return r.Fail(QStringLiteral("not a cover page template"));
    int version = 0;
    if (!r.Int(root, "version", 1, 1 << 20, version))
        return false;
    // Tested before the rest is read, so a newer layout gets this message and not one about some
    // key it changed.
    if (version > kVersion)
        return r.Fail(QStringLiteral("made by a newer version (%1)").arg(version));

    // Built apart from out, which is only assigned at the end; a failed parse leaves the caller's
    // template unchanged.
    CpTemplate tpl;
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    // The page size has to be read before the objects, which are clipped to it. A missing "page"
    // acts as an empty object and fails here on "width".
    if (!r.Int(page, "width", kMinPageSide, kMaxPageSide, tpl.pageWidth)
        || !r.Int(page, "height", kMinPageSide, kMaxPageSide, tpl.pageHeight))
        return false;
    const QJsonValue objects = root.value(QLatin1String("objects"));
    if (!objects.isArray())
        return r.Fail(QStringLiteral("\"objects\" is missing"));
    const QJsonArray list = objects.toArray();
    if (list.size() > kMaxObjects)
        return r.Fail(QStringLiteral("too many objects"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list[i].isObject())
            return r.Fail(QStringLiteral("object %1 is not an object").arg(i + 1));
        CpObject obj;
        if (!ReadObject(r, list[i].toObject(), tpl, obj)) {
            // Fail has already stored the reason through the same pointer; this puts the position
            // in front, counted from 1, as in: object 3: "rect" has no area.
            if (error)
                *error = QStringLiteral("object %1: %2").arg(i + 1).arg(*error);
            return false;
        }
        tpl.objects.push_back(std::move(obj));
    }
    out = std::move(tpl);
    return true;
}

bool LoadTemplate(const QString& path, CpTemplate& out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("the file is too large");
        return false;
    }
    // Reads one byte past the limit, so a file that grew after the size check is still refused by
    // ParseTemplate and not silently cut short.
    return ParseTemplate(file.read(kMaxFileBytes + 1), out, error);
}

// Writes only the keys that matter for each type; on reading, ReadObject's defaults fill in the
// rest.
QByteArray SerializeTemplate(const CpTemplate& tpl)
{
    QJsonArray objects;
    for (const CpObject& obj : tpl.objects) {
        QJsonObject o;
        o.insert(QLatin1String("type"), QLatin1String(TypeName(obj.type)));
        if (obj.type == CpObjectType::Line) {
            o.insert(QLatin1String("p1"), QJsonArray { obj.p1.x(), obj.p1.y() });
            o.insert(QLatin1String("p2"), QJsonArray { obj.p2.x(), obj.p2.y() });
        } else {
            o.insert(
                QLatin1String("rect"), QJsonArray { obj.rect.x(), obj.rect.y(), obj.rect.width(), obj.rect.height() });
        }
        if (obj.type == CpObjectType::Field)
            o.insert(QLatin1String("code"), obj.fieldCode);
        if (obj.IsTextual()) {
            o.insert(QLatin1String("text"), obj.text);
            o.insert(QLatin1String("font"),
                QJsonObject { { QLatin1String("family"), obj.font.family }, { QLatin1String("pt"), obj.font.pointSize },
                    { QLatin1String("bold"), obj.font.bold }, { QLatin1String("italic"), obj.font.italic },
                    { QLatin1String("underline"), obj.font.underline } });
            o.insert(QLatin1String("align"), QLatin1String(AlignName(obj.align)));
            o.insert(QLatin1String("multiline"), obj.multiline);
        }
        // name() gives #rrggbb, so an alpha value is not saved.
        o.insert(QLatin1String("color"), obj.color.name());
        if (obj.type == CpObjectType::Line || obj.type == CpObjectType::Box)
            o.insert(QLatin1String("lineWidth"), obj.lineWidth);
        if (obj.type == CpObjectType::Picture) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // Encoded as PNG whatever the source file was, so the template does not depend on that
            // file and the pixels lose nothing to lossy compression.
            obj.picture.save(&buffer, "PNG");
            o.insert(QLatin1String("png"), QString::fromLatin1(png.toBase64()));
            o.insert(QLatin1String("keepAspect"), obj.keepAspect);
        }
        objects.append(o);
    }
    // "unit" only documents the coordinates; ParseTemplate does not read it.
    QJsonObject root { { QLatin1String("format"), QLatin1String(kFormatName) }, { QLatin1String("version"), kVersion },
        { QLatin1String("page"),
            QJsonObject { { QLatin1String("unit"), QLatin1String("0.01in") }, { QLatin1String("width"), tpl.pageWidth },
                { QLatin1String("height"), tpl.pageHeight } } },
        { QLatin1String("objects"), objects } };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool SaveTemplate(const QString& path, const CpTemplate& tpl, QString* error)
{
    const QByteArray bytes = SerializeTemplate(tpl);
    int failure = 0;
    // The view points into bytes, which must live until the call returns. On failure the error
    // number is turned into the system's text.
    if (!files::ReplaceFileContents(QFile::encodeName(path).toStdString(),
            std::string_view(bytes.constData(), size_t(bytes.size())), &failure)) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(failure));
        return false;
    }
    return true;
}

QImage LoadPictureFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) {
        // Two failures meet here: an open file means the size was the reason, otherwise opening
        // failed.
        if (error)
            *error = file.isOpen() ? QStringLiteral("the picture file is too large") : file.errorString();
        return {};
    }
    // Allows the full budget because no template is known here; PictureFits compares the result
    // with the pictures already on the page.
    return DecodePicture(file.readAll(), kMaxTemplatePicturePixels, error);
}

// replacing is the index of the object whose picture is to be exchanged; its pixels are not
// counted, as they will go. Pass -1 for an additional picture. Nothing is changed, so the caller
// has to ask before storing the picture.
bool PictureFits(const CpTemplate& tpl, const QImage& picture, int replacing, QString* error)
{
    if (PicturePixels(tpl, replacing) + Pixels(picture.size()) <= kMaxTemplatePicturePixels)
        return true;
    if (error)
        *error = BudgetExceeded();
    return false;
}

} // namespace coverpage
