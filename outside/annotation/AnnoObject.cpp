/*
 * Holds the geometry of annotation objects: their extent, hit testing and how they follow a page
 * that is turned or flipped. A page change is first built as a transform from the page size before
 * the change, then applied to each object, which moves its two points and updates the orientation
 * of its content.
 */
#include "outside/annotation/AnnoObject.h"

#include <QLineF>
#include <algorithm>

namespace anno {

bool IsKind(int value)
{
    return value >= 1 && value <= 7;
}

QColor ColourOf(int index)
{
    static const QColor colours[kColourCount]
        = { QColor(0, 0, 0), QColor(64, 64, 64), QColor(0, 0, 255), QColor(255, 0, 0), QColor(128, 0, 128),
              QColor(0, 160, 0), QColor(0, 255, 255), QColor(255, 255, 0), QColor(192, 192, 192) };
    return index >= 0 && index < kColourCount ? colours[index] : colours[0];
}

QRectF Object::PaintedArea() const
{
    // Arrow heads reach about four line widths beyond the line's own width.
    const double reach = kind == Kind::Line ? lineWidth * 4.0 + 2 : lineWidth / 2.0 + 1;
    return Box().adjusted(-reach, -reach, reach, reach);
}

namespace {
// Projects the point onto the line and clamps to the ends. From (0,0) to (10,0), the point (13,4)
// gives t = 1.3, clamped to 1, and a distance of 5. A segment of no length is measured from its
// single point.
double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    double t = length2 > 0 ? QPointF::dotProduct(p - a, d) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return QLineF(p, a + t * d).length();
}
} // namespace

bool Object::Hits(QPointF point, double tolerance) const
{
    if (kind == Kind::Line)
        return DistanceToSegment(point, a, b) <= lineWidth / 2.0 + tolerance;
    // Every other kind is hit anywhere in its box, the inside included.
    return Box().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point);
}

PageTurn Rotation(int degrees, QSizeF pageSize)
{
    PageTurn turn;
    const double w = pageSize.width();
    const double h = pageSize.height();
    // Brings any multiple of 90 into 0 to 3, negative ones too: -90 becomes 3 and 450 becomes 1.
    switch (((degrees / 90) % 4 + 4) % 4) {
    case 1: // (x, y) -> (h - y, x)
        turn.points = QTransform(0, 1, -1, 0, h, 0);
        turn.quarterTurns = 1;
        break;
    case 2: // (x, y) -> (w - x, h - y)
        turn.points = QTransform(-1, 0, 0, -1, w, h);
        turn.quarterTurns = 2;
        break;
    case 3: // (x, y) -> (y, w - x)
        turn.points = QTransform(0, -1, 1, 0, 0, w);
        turn.quarterTurns = 3;
        break;
    default:
        break;
    }
    return turn;
}

PageTurn HorizontalFlip(QSizeF pageSize)
{
    PageTurn turn;
    turn.points = QTransform(-1, 0, 0, 1, pageSize.width(), 0);
    turn.mirror = true;
    return turn;
}

PageTurn VerticalFlip(QSizeF pageSize)
{
    // A vertical flip equals a mirror across the vertical axis followed by a half turn, which is
    // how upright content has to record it.
    PageTurn turn;
    turn.points = QTransform(1, 0, 0, -1, 0, pageSize.height());
    turn.mirror = true;
    turn.quarterTurns = 2;
    return turn;
}

void Apply(Object& object, const PageTurn& turn)
{
    object.a = turn.points.map(object.a);
    object.b = turn.points.map(object.b);
    // A mirror M after R(t) M^m gives R(-t) M^(m+1); then the turn's own quarter turns.
    int turns = object.quarterTurns;
    if (turn.mirror) {
        turns = (4 - turns) % 4;
        object.mirrored = !object.mirrored;
    }
    // The mirror is handled before the turns are added. Content at 1 quarter turn under a vertical
    // flip goes to 3, then (3 + 2) % 4 = 1, with its mirror flag toggled.
    object.quarterTurns = (turns + turn.quarterTurns) % 4;
}

} // namespace anno
