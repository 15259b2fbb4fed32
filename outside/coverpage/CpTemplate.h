#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

// A cover page template: a page in 1/100 inch and the objects drawn on it, first drawn first.
// Stored as a self-contained, versioned JSON file (pictures inside as PNG).
namespace coverpage {

// The type codes are those of the object record (2 text field, 3 picture); the rest are ours.
enum class CpObjectType { Field = 2, Picture = 3, Label = 4, Line = 5, Box = 6 };

constexpr int kFieldCodeCount = 18;
constexpr int kMaxTextChars = 4095; // a filler buffer holds 4,096 bytes with its terminator
constexpr int kMaxObjects = 2000;
constexpr qint64 kMaxFileBytes = qint64(32) << 20;
constexpr int kMaxPictureSide = 8000;
// The decoded pixels of all pictures of one template together (256 MiB as 32-bit pixels).
constexpr qint64 kMaxTemplatePicturePixels = qint64(64) << 20;
constexpr int kMinPageSide = 300; // 3 inches
constexpr int kMaxPageSide = 2000; // 20 inches: every raster of such a page fits in memory

struct CpFont {
    QString family = QStringLiteral("DejaVu Sans");
    int pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const CpFont&) const = default;
};

enum class CpAlign { Left, Center, Right };

struct CpObject {
    CpObjectType type = CpObjectType::Label;
    QRect rect; // page units; a line runs from p1 to p2 instead
    QPoint p1, p2;
    int fieldCode = 0; // fields: 1-18
    QString text; // field contents or label text
    CpFont font;
    CpAlign align = CpAlign::Left;
    bool multiline = false;
    QColor color = Qt::black;
    int lineWidth = 2; // lines and box borders, page units
    QImage picture; // pictures
    bool keepAspect = true;

    bool IsTextual() const { return type == CpObjectType::Field || type == CpObjectType::Label; }
};

struct CpTemplate {
    int pageWidth = 850; // letter
    int pageHeight = 1100;
    std::vector<CpObject> objects;
};

// The 18 field names, by code 1-18 (empty text for any other code).
QString FieldName(int code);

// Strict reader: refuses (false, with the reason) anything that is not a template this
// version wrote, or that is larger than the limits above. Never throws.
bool ParseTemplate(const QByteArray& bytes, CpTemplate& out, QString* error);
bool LoadTemplate(const QString& path, CpTemplate& out, QString* error);

QByteArray SerializeTemplate(const CpTemplate& tpl);
// Written to a temporary file and renamed over the old one.
bool SaveTemplate(const QString& path, const CpTemplate& tpl, QString* error);

// Decodes a picture file with the size limits; null on failure, with the reason.
QImage LoadPictureFile(const QString& path, QString* error);

// Whether the template can take the picture within its pixel budget, in place of object
// `replacing` (or as a new object when that is -1); false with the reason when it cannot.
bool PictureFits(const CpTemplate& tpl, const QImage& picture, int replacing, QString* error);

} // namespace coverpage
