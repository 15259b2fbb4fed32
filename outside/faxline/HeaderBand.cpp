/*
 * Stamps a header across the top of a fax page. Each of the three lines has its codes expanded and
 * is drawn in its own font on an RGB scratch band, which is then thresholded into the page's
 * one-bit rows. The band replaces what the page held there; the rows below stay as they were.
 */
#include "outside/faxline/HeaderBand.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

#include "outside/faxline/LogLines.h"

std::string ExpandHeaderCodes(const std::string& line, const HeaderValues& values)
{
    auto format = [&](const char* pattern) { return LocalTimeText(values.when, pattern); };
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        // A percent sign at the very end has no code after it and is copied as it stands.
        if (line[i] != '%' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        switch (line[++i]) {
        case 'f':
            out += values.number;
            break;
        case 'c':
            out += std::to_string(values.page);
            break;
        case 'p':
            out += std::to_string(values.pages);
            break;
        case 'd':
            out += format("%m/%d/%y");
            break;
        case 'D':
            out += format("%B %d, %Y");
            break;
        case 't':
            out += format("%I:%M %p");
            break;
        case 'T':
            out += format("%H:%M");
            break;
        case '%':
            out += '%';
            break;
        // An unknown code keeps both characters, so %x stays %x.
        default:
            out += '%';
            out += line[i];
        }
    }
    return out;
}

void DrawHeaderBand(QImage& page, const TSHeaderContext& header, const HeaderValues& values)
{
    // The page is left untouched when it is not Format_Mono or is shorter than the clamped height.
    const int height = std::clamp(static_cast<int>(header.height), 11, 254);
    if (page.format() != QImage::Format_Mono || page.height() < height)
        return;
    QImage band(page.width(), height, QImage::Format_RGB32);
    band.fill(Qt::white);
    {
        QPainter painter(&band);
        painter.setPen(Qt::black);
        const int alignments[3] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
        const QRect area(16, 0, band.width() - 32, height);
        for (int i = 0; i < 3; ++i) {
            const TSHeaderFont& f = header.fonts[i];
            QFont font(f.face[0] ? QString::fromUtf8(f.face) : QStringLiteral("DejaVu Sans"));
            font.setStyleHint(QFont::SansSerif);
            // Without a size the font takes three quarters of the band: a height of 40 gives 30
            // pixels.
            const int pixels = f.size > 0 ? static_cast<int>(f.size) : height * 3 / 4;
            font.setPixelSize(std::clamp(pixels, 6, height));
            font.setBold(f.weight >= 600);
            font.setItalic(f.italic != 0);
            font.setUnderline(f.underline != 0);
            font.setStrikeOut(f.strikeOut != 0);
            painter.setFont(font);
            const std::string text = ExpandHeaderCodes(header.lines[i], values);
            painter.drawText(area, alignments[i] | Qt::AlignVCenter, QString::fromUtf8(text.c_str()));
        }
    }
    for (int y = 0; y < height; ++y) {
        uchar* line = page.scanLine(y);
        const QRgb* source = reinterpret_cast<const QRgb*>(band.constScanLine(y));
        // Zero is white, so clearing the row first removes the old pixels and only dark ones need
        // setting: x = 10 sets mask 0x20 in byte 1.
        std::fill(line, line + page.bytesPerLine(), uchar(0));
        for (int x = 0; x < page.width(); ++x)
            if (qGray(source[x]) < 128)
                line[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
}
