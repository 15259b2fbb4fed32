#include "imaging/DisplayImage.h"

#include <algorithm>
#include <cstring>

namespace {
QList<QRgb> ColorTableOf(const imaging::PageImage& page)
{
    QList<QRgb> table;
    table.reserve(qsizetype(page.Palette().size()));
    for (imaging::Rgb c : page.Palette())
        table.append(QRgb(c));
    return table;
}

QImage WidenedFourBit(const imaging::PageImage& page)
{
    QImage image(page.Width(), page.Height(), QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    for (int y = 0; y < page.Height(); ++y) {
        const std::uint8_t* in = page.Row(y);
        uchar* out = image.scanLine(y);
        for (int x = 0; x < page.Width(); ++x)
            out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
    }
    QList<QRgb> table = ColorTableOf(page);
    table.resize(16);
    image.setColorTable(table);
    return image;
}
} // namespace

QImage DisplayImageOf(const imaging::PageImage& page)
{
    if (page.IsNull())
        return {};
    const auto stride = qsizetype(page.Stride());
    QImage image;
    switch (page.BitsPerPixel()) {
    case 1:
        image = QImage(page.Bits(), page.Width(), page.Height(), stride, QImage::Format_Mono);
        break;
    case 8:
        image = QImage(page.Bits(), page.Width(), page.Height(), stride, QImage::Format_Indexed8);
        break;
    case 24:
        return QImage(page.Bits(), page.Width(), page.Height(), stride, QImage::Format_RGB888);
    case 4:
        return WidenedFourBit(page);
    default:
        return {};
    }
    QList<QRgb> table = ColorTableOf(page);
    table.resize(page.BitsPerPixel() == 1 ? 2 : 256);
    image.setColorTable(table);
    return image;
}

QImage ReducedDisplayImage(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty())
        return {};
    QImage smoothable;
    if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_Indexed8)
        smoothable = source.allGray() ? source.convertToFormat(QImage::Format_Grayscale8)
                                      : source.convertToFormat(QImage::Format_RGB32);
    else
        smoothable = source;
    return smoothable.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

imaging::PageImage PageImageFromQImage(const QImage& image)
{
    if (image.isNull())
        return {};
    const bool bilevel = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const int bpp = bilevel ? 1 : indexed ? 8 : 24;
    imaging::PageImage page = imaging::PageImage::Create(image.width(), image.height(), bpp);
    if (page.IsNull())
        return page;
    const QImage source = bilevel ? image.convertToFormat(QImage::Format_Mono)
        : indexed                 ? image
                                  : image.convertToFormat(QImage::Format_RGB888);
    const std::size_t rowBytes = std::min<std::size_t>(page.Stride(), std::size_t(source.bytesPerLine()));
    for (int y = 0; y < page.Height(); ++y)
        std::memcpy(page.Row(y), source.constScanLine(y), rowBytes);
    if (bpp != 24) {
        std::vector<imaging::Rgb> palette;
        for (QRgb c : source.colorTable())
            palette.push_back(imaging::MakeRgb(qRed(c), qGreen(c), qBlue(c)));
        palette.resize(bilevel ? 2 : 256, imaging::MakeRgb(0, 0, 0));
        page.SetPalette(std::move(palette));
    }
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        page.SetPixelsPerMeter(image.dotsPerMeterX(), image.dotsPerMeterY());
    return page;
}
