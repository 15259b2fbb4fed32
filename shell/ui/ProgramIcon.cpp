/*
 * Draws the icon in code at four sizes, each on its own pixmap, so that Qt can pick a sharp
 * picture instead of scaling one.
 */
#include "shell/ui/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : { 16, 32, 48, 64 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing is laid out on a grid of 16 by 16 units; at 48 pixels a unit is 3 pixels,
        // and the sheet is 24 wide and 30 high.
        const qreal unit = size / 16.0;
        painter.setBrush(QColor(0x2f, 0x5d, 0x8a));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 3 * unit, 3 * unit);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(4 * unit, 3 * unit, 8 * unit, 10 * unit));
        QPen line(QColor(0x2f, 0x5d, 0x8a), unit);
        painter.setPen(line);
        // The lines lie at 6, 8 and 10 units, inside the sheet that reaches from 3 to 13.
        for (int row = 0; row < 3; ++row)
            painter.drawLine(QPointF(5.5 * unit, (6 + 2 * row) * unit), QPointF(10.5 * unit, (6 + 2 * row) * unit));
        icon.addPixmap(pixmap);
    }
    return icon;
}
