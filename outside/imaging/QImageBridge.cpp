/*
 * Copies pixels between pages and QImage one row at a time, so the two sides may pad their rows
 * differently. Going out, the page's depth picks the QImage format, and palette pages pass on
 * their colour table. Coming in, the format and the presence of a colour table pick the depth, and
 * whatever has no direct match is painted on white first. Both ways carry the resolution only when
 * both axes are positive.
 */
#include "outside/imaging/QImageBridge.h"

#include <QPainter>

#include <cstring>

namespace imaging {

QImage ToQImage(const PageImage& page)
{
    if (page.IsNull())
        return {};
    const int w = page.Width(), h = page.Height();
    QImage image;
    switch (page.BitsPerPixel()) {
    case 1:
        image = QImage(w, h, QImage::Format_Mono);
        // Rounds the width up to whole bytes: 10 pixels copy 2 bytes.
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), page.Row(y), std::size_t((w + 7) / 8));
        break;
    case 4:
        // QImage has no 4-bit format, so each index is widened to a byte of its own.
        image = QImage(w, h, QImage::Format_Indexed8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.scanLine(y)[x] = uchar(page.PixelIndex(x, y));
        break;
    case 8:
        image = QImage(w, h, QImage::Format_Indexed8);
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), page.Row(y), std::size_t(w));
        break;
    default:
        image = QImage(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), page.Row(y), std::size_t(w) * 3);
        break;
    }
    // An image Qt could not allocate goes back null before its colour table is touched.
    if (image.isNull())
        return image;
    if (page.BitsPerPixel() != 24) {
        QList<QRgb> colours;
        for (Rgb c : page.Palette())
            colours.append(QRgb(c));
        image.setColorTable(colours);
    }
    if (page.XPixelsPerMeter() > 0 && page.YPixelsPerMeter() > 0) {
        image.setDotsPerMeterX(page.XPixelsPerMeter());
        image.setDotsPerMeterY(page.YPixelsPerMeter());
    }
    return image;
}

PageImage FromQImage(const QImage& source)
{
    if (source.isNull())
        return {};
    const int w = source.width(), h = source.height();
    PageImage page;
    // Mono and indexed images need their colour table; without one they go the colour way.
    const bool tabled = source.colorCount() >= 2;
    if (tabled && (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB)) {
        // Format_MonoLSB keeps the leftmost pixel in the lowest bit, so it is turned into the
        // high-bit-first order before the raw copy.
        const QImage mono = source.convertToFormat(QImage::Format_Mono);
        page = PageImage::Create(w, h, 1);
        if (page.IsNull())
            return page;
        for (int y = 0; y < h; ++y)
            std::memcpy(page.Row(y), mono.constScanLine(y), std::size_t((w + 7) / 8));
        std::vector<Rgb> palette;
        for (QRgb c : mono.colorTable())
            palette.push_back(Rgb(c) | 0xFF000000u);
        palette.resize(2, MakeRgb(255, 255, 255));
        page.SetPalette(palette);
    } else if ((tabled && source.format() == QImage::Format_Indexed8) || source.format() == QImage::Format_Grayscale8) {
        page = PageImage::Create(w, h, 8);
        if (page.IsNull())
            return page;
        for (int y = 0; y < h; ++y)
            std::memcpy(page.Row(y), source.constScanLine(y), std::size_t(w));
        // Format_Grayscale8 has no colour table, so such a page keeps the palette Create gave it.
        if (source.format() == QImage::Format_Indexed8) {
            std::vector<Rgb> palette;
            for (QRgb c : source.colorTable())
                palette.push_back(Rgb(c) | 0xFF000000u);
            // Padded to 256 entries so that every byte value has a colour.
            palette.resize(256, MakeRgb(0, 0, 0));
            page.SetPalette(palette);
        }
    } else {
        QImage flat(w, h, QImage::Format_RGB888);
        flat.fill(Qt::white);
        {
            // The inner scope ends the painter before the rows of flat are read.
            QPainter painter(&flat);
            painter.drawImage(0, 0, source);
        }
        page = PageImage::Create(w, h, 24);
        if (page.IsNull())
            return page;
        for (int y = 0; y < h; ++y)
            std::memcpy(page.Row(y), flat.constScanLine(y), std::size_t(w) * 3);
    }
    if (source.dotsPerMeterX() > 0 && source.dotsPerMeterY() > 0)
        page.SetPixelsPerMeter(source.dotsPerMeterX(), source.dotsPerMeterY());
    return page;
}

} // namespace imaging
