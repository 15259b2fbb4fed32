/*
 * Paints the tool cursors on transparent 32 by 32 pixmaps. Each public function keeps its cursor
 * in a local static, so painting waits for the first call, when the GUI application that QPixmap
 * needs can already exist.
 */
#include "imaging/ui/ToolCursors.h"

#include <QPainter>
#include <QPixmap>

namespace {
constexpr int kSize = 32;
constexpr QPoint kLensCentre(12, 12);
constexpr int kLensRadius = 9;

QPixmap Canvas()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A lens outlined in white around black so it shows on dark and light pages alike.
QCursor Lens(bool withPlus)
{
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole shape is drawn twice: the white pass, 5 wide, leaves a rim of about 1.5 pixels
    // around the black pass, 2 wide. Drawing part by part would let white cover earlier black
    // lines.
    for (const auto& [colour, width] : { std::pair { QColor(Qt::white), 5 }, std::pair { QColor(Qt::black), 2 } }) {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(kLensCentre, kLensRadius, kLensRadius);
        painter.drawLine(QPoint(19, 19), QPoint(29, 29));
        if (withPlus) {
            painter.drawLine(kLensCentre - QPoint(5, 0), kLensCentre + QPoint(5, 0));
            painter.drawLine(kLensCentre - QPoint(0, 5), kLensCentre + QPoint(0, 5));
        }
    }
    painter.end();
    // The hot spot is the centre of the lens, not the middle of the pixmap.
    return QCursor(pixmap, kLensCentre.x(), kLensCentre.y());
}
} // namespace

const QCursor& ZoomModeCursor()
{
    static const QCursor cursor = Lens(true);
    return cursor;
}

const QCursor& MagnifyGlassCursor()
{
    static const QCursor cursor = Lens(false);
    return cursor;
}

const QCursor& GreyDragCursor()
{
    static const QCursor cursor = [] {
        QPixmap pixmap = Canvas();
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect disc(4, 4, 24, 24);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        painter.setBrush(Qt::black);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: from
        // 90 over 180 degrees fills the left half.
        painter.drawPie(disc, 90 * 16, 180 * 16);
        painter.end();
        return QCursor(pixmap, 16, 16);
    }();
    return cursor;
}
