#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

// One annotation object over a page, in image coordinates (page pixels, continuous: the page
// spans 0..width, 0..height). Every kind is held by two points: the ends of a line, the opposite
// corners of every other kind's box.
namespace anno {

enum class Kind { WhiteOut = 1, Note = 2, Stamp = 3, Highlighter = 4, Line = 5, Rectangle = 6, Ellipse = 7 };
constexpr int kColourCount = 9;
constexpr int kLineTypeCount = 5;
constexpr int kStampModeCount = 3;
enum LineType { kPlainLine = 0, kArrow = 1, kFilledArrow = 2, kDoubleArrow = 3, kDoubleFilledArrow = 4 };
enum StampMode { kOpaque = 0, kWhiteTransparent = 1, kBlackTransparent = 2 };
constexpr int kMinLineWidth = 1;
constexpr int kMaxLineWidth = 100;

bool IsKind(int value);
// The colour of a colour index (black, dark grey, blue, red, purple, green, cyan, yellow, light
// grey); black for an index out of range.
QColor ColourOf(int index);

struct Object {
    Kind kind = Kind::Rectangle;
    int page = 0;
    QPointF a;
    QPointF b;
    int colour = 0;
    int lineType = kPlainLine;
    int lineWidth = 3;
    int stampMode = kOpaque;
    // Notes and stamps keep their content upright relative to the page as it is turned or
    // mirrored: quarter turns clockwise after an optional mirror across the vertical axis.
    int quarterTurns = 0;
    bool mirrored = false;
    QString text; // Note
    QFont font; // Note, with its pixel size in page pixels
    QImage stamp; // Stamp

    QRectF Box() const { return QRectF(a, b).normalized(); }
    // The area the object paints, line ends and arrow heads included.
    QRectF PaintedArea() const;
    // True when the point lies on the object, within tolerance page pixels.
    bool Hits(QPointF point, double tolerance) const;
};

// A page transform for objects: the mapping of points and what it does to upright content.
struct PageTurn {
    QTransform points;
    int quarterTurns = 0; // added clockwise, after the mirror
    bool mirror = false;
};
// Turns clockwise by 90, 180 or 270 degrees on a page of the size given (before the turn).
PageTurn Rotation(int degrees, QSizeF pageSize);
PageTurn HorizontalFlip(QSizeF pageSize);
PageTurn VerticalFlip(QSizeF pageSize);
void Apply(Object& object, const PageTurn& turn);

} // namespace anno
