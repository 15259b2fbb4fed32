#pragma once

#include <QImage>
#include <QPainter>
#include <vector>

// Bilevel A4 test pages: a frame and a few bars, so every page has real content to code.
inline std::vector<QImage> MakeFaxPages(int count, bool fine)
{
    const int dpmX = 8031; // 204 dpi
    const int dpmY = fine ? 7700 : 3850; // 196 or 98 lines per inch
    const int height = fine ? 2200 : 1100;
    std::vector<QImage> pages;
    for (int i = 0; i < count; ++i) {
        QImage page(1728, height, QImage::Format_Mono);
        page.setColor(0, qRgb(255, 255, 255));
        page.setColor(1, qRgb(0, 0, 0));
        page.fill(0);
        page.setDotsPerMeterX(dpmX);
        page.setDotsPerMeterY(dpmY);
        QPainter p(&page);
        p.setPen(QPen(Qt::color1, 4));
        p.drawRect(40, 40, 1728 - 80, height - 80);
        for (int bar = 0; bar <= i; ++bar)
            p.fillRect(100 + bar * 120, 200, 80, height / 3, Qt::color1);
        pages.push_back(page);
    }
    return pages;
}
