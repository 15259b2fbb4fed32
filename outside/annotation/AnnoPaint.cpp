/*
 * Draws annotation objects in page pixels and, for a selected one, its frame and handles. Shapes
 * are drawn directly from the object's points or box, while notes and stamps go through a helper
 * that turns and mirrors the painter around the box centre. The drawing functions for objects and
 * selections save the painter's state and restore it, so the caller's pen, brush and transform
 * survive.
 */
#include "outside/annotation/AnnoPaint.h"

#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>

namespace anno {

namespace {
const QColor kNotePaper(255, 255, 204);
const QColor kHighlight(255, 255, 0, 96);

void PaintArrowHead(QPainter& painter, QPointF tip, QPointF from, double width, bool filled)
{
    // The line runs from the tip back along the shaft, so both barbs lie 25 degrees to either side
    // of it. Without a length there is no direction, and no head is drawn.
    const QLineF shaft(tip, from);
    if (shaft.length() <= 0)
        return;
    // The barbs grow with the line but stay visible on thin ones: width 1 gives 8, width 3 gives
    // 12.
    const double size = std::max(8.0, width * 4.0);
    QLineF left = QLineF::fromPolar(size, shaft.angle() + 25).translated(tip);
    QLineF right = QLineF::fromPolar(size, shaft.angle() - 25).translated(tip);
    if (filled) {
        painter.setBrush(painter.pen().color());
        painter.drawPolygon(QPolygonF({ tip, left.p2(), right.p2() }));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.drawLine(left);
        painter.drawLine(right);
    }
}

// Draws content made for an upright box into the object's box, turned and mirrored with it.
template <class Draw> void PaintUpright(QPainter& painter, const Object& object, Draw draw)
{
    const QRectF box = object.Box();
    const bool sideways = object.quarterTurns % 2 == 1;
    // An odd number of quarter turns swaps the sides: a box of 100 x 40 is drawn as 40 x 100, and
    // the rotation makes it fill the box again.
    const QSizeF upright = sideways ? QSizeF(box.height(), box.width()) : box.size();
    painter.save();
    painter.translate(box.center());
    // Painter transforms act on the content in reverse order of the calls, so it is mirrored
    // first, then turned, then moved to the centre. This is the order the object's fields are
    // defined in.
    painter.rotate(90.0 * object.quarterTurns);
    if (object.mirrored)
        painter.scale(-1, 1);
    draw(QRectF(QPointF(-upright.width() / 2, -upright.height() / 2), upright));
    painter.restore();
}
} // namespace

QImage StampPicture(const QImage& stamp, int stampMode)
{
    if (stamp.isNull() || stampMode == kOpaque)
        return stamp;
    // Four bytes per pixel in a known layout let the loop below treat a row as QRgb values. The
    // changes go to this copy, not to the object's stamp.
    QImage picture = stamp.convertToFormat(QImage::Format_ARGB32);
    const QRgb vanish = stampMode == kWhiteTransparent ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (vanish & 0xFFFFFF))
                row[x] = 0;
    }
    return picture;
}

void PaintObject(QPainter& painter, const Object& object)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = ColourOf(object.colour);
    const QRectF box = object.Box();
    QPen pen(colour, std::max(1, object.lineWidth), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    switch (object.kind) {
    case Kind::WhiteOut:
        painter.fillRect(box, Qt::white);
        break;
    case Kind::Highlighter: {
        // A fresh set's black would only darken the text under the mark: black marks in yellow.
        QColor shade = object.colour == 0 ? kHighlight : colour;
        // Each colour gets the same alpha, so the text under the mark stays readable.
        shade.setAlpha(kHighlight.alpha());
        painter.fillRect(box, shade);
        break;
    }
    case Kind::Rectangle:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        break;
    case Kind::Ellipse:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box);
        break;
    case Kind::Line: {
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(object.a, object.b);
        const bool filled = object.lineType == kFilledArrow || object.lineType == kDoubleFilledArrow;
        // Every type but the plain line has a head at the second point; the double types get
        // another at the first.
        if (object.lineType != kPlainLine)
            PaintArrowHead(painter, object.b, object.a, object.lineWidth, filled);
        if (object.lineType == kDoubleArrow || object.lineType == kDoubleFilledArrow)
            PaintArrowHead(painter, object.a, object.b, object.lineWidth, filled);
        break;
    }
    case Kind::Note:
        PaintUpright(painter, object, [&](const QRectF& upright) {
            painter.fillRect(upright, kNotePaper);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(upright);
            painter.setFont(object.font);
            // The margin is a quarter of the font's height but at least 2, so a height of 20 gives
            // 5.
            const double margin = std::max(2.0, QFontMetricsF(object.font).height() / 4);
            painter.drawText(upright.adjusted(margin, margin, -margin, -margin), Qt::TextWordWrap, object.text);
        });
        break;
    case Kind::Stamp:
        PaintUpright(painter, object,
            [&](const QRectF& upright) { painter.drawImage(upright, StampPicture(object.stamp, object.stampMode)); });
        break;
    }
    painter.restore();
}

std::vector<QPointF> Handles(const Object& object)
{
    if (object.kind == Kind::Line)
        return { object.a, object.b };
    const QRectF box = object.Box();
    return { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() };
}

void PaintSelection(QPainter& painter, const Object& object, double handleSize)
{
    painter.save();
    // Dividing by the painter's scale keeps handles the same size on screen: at a scale of 0.5, a
    // size of 8 becomes 16 page pixels. The lower bound prevents division by zero.
    const double scale = std::max(1e-6, painter.worldTransform().m11());
    const double half = handleSize / scale / 2;
    // A pen of width 0 is cosmetic in Qt: one device pixel wide at any zoom.
    painter.setPen(QPen(Qt::blue, 0, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    if (object.kind != Kind::Line)
        painter.drawRect(object.Box());
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    for (QPointF handle : Handles(object))
        painter.drawRect(QRectF(handle.x() - half, handle.y() - half, 2 * half, 2 * half));
    painter.restore();
}

} // namespace anno
