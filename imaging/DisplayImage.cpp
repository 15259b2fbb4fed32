/*
 * Carries pictures between PageImage and QImage and shrinks them for the screen. DisplayImageOf
 * presents a page as a QImage, ReducedDisplayImage brings a picture to grey or colour and averages
 * it down to the wanted size, and PageImageFromQImage copies a picture into a new page. Large
 * reductions are split among threads, which share the source and the column tables for reading and
 * write only their own target rows, so they need no lock.
 */
#include "imaging/DisplayImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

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
        // Two pixels share a byte, the even x in the upper four bits: 0x3A gives 3, then 10.
        for (int x = 0; x < page.Width(); ++x)
            out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
    }
    QList<QRgb> table = ColorTableOf(page);
    // With 16 entries every 4-bit value has a place in the table, even when the page's palette is
    // shorter.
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
    // Only the two indexed depths get this far. The table is brought to the full 2 or 256 entries
    // so that no pixel value points past its end.
    table.resize(page.BitsPerPixel() == 1 ? 2 : 256);
    image.setColorTable(table);
    return image;
}

namespace {
// Box reduction: every source pixel adds to the one target pixel it falls in, and each target
// pixel is the mean of its box. One pass over the source; thin strokes become grey. Large
// pages are reduced in bands of target rows on several threads (each band reads its own rows).
struct TargetRows {
    uchar* bits; // taken once: QImage::scanLine() on several threads would race on its detach count
    qsizetype bytesPerLine;
    int width;
    int height;
};

// Fills the target rows from firstRow up to, but not including, endRow. column gives the target
// column of each source column and perColumn how many source columns fall into each target column.
// The target must not be larger than the source in either direction, or some boxes would be empty.
void BoxReduceRows(const QImage& source, const TargetRows& target, const std::vector<int>& column,
    const std::vector<std::uint32_t>& perColumn, int firstRow, int endRow)
{
    // The loops below add up single bytes, so the source must have one byte per channel;
    // ReducedDisplayImage converts other formats first.
    const int channels = source.depth() / 8; // Grayscale8 1, RGB888 3, RGB32 4
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width;
    const int th = target.height;
    std::vector<std::uint32_t> sums(std::size_t(tw) * std::size_t(channels));
    int sy = int(std::int64_t(firstRow) * sh / th);
    for (int ty = firstRow; ty < endRow; ++ty) {
        std::fill(sums.begin(), sums.end(), 0u);
        // Target row ty covers the source rows from ty * sh / th up to (ty + 1) * sh / th. Ten
        // rows reduced to four are grouped as 0-1, 2-4, 5-6 and 7-9. A band computes its start by
        // the same formula, so neighbouring bands neither overlap nor leave a gap.
        const int end = int(std::int64_t(ty + 1) * sh / th);
        const int rows = std::max(end - sy, 1);
        for (; sy < end; ++sy) {
            const uchar* in = source.constScanLine(sy);
            for (int x = 0; x < sw; ++x) {
                std::uint32_t* sum = &sums[std::size_t(column[std::size_t(x)]) * std::size_t(channels)];
                for (int c = 0; c < channels; ++c)
                    sum[c] += in[c];
                in += channels;
            }
        }
        uchar* out = target.bits + ty * target.bytesPerLine;
        for (int tx = 0; tx < tw; ++tx) {
            // The number of source pixels in the box: 3 columns by 2 rows make 6. The lower bound
            // of 1 keeps the division below defined.
            const std::uint32_t count = std::max<std::uint32_t>(perColumn[std::size_t(tx)] * std::uint32_t(rows), 1);
            for (int c = 0; c < channels; ++c)
                *out++ = uchar(sums[std::size_t(tx) * std::size_t(channels) + std::size_t(c)] / count);
        }
    }
}

QImage BoxReduced(const QImage& source, QSize size)
{
    QImage target(size, source.format());
    if (target.isNull())
        return target;
    const int sw = source.width();
    std::vector<int> column(static_cast<std::size_t>(sw));
    std::vector<std::uint32_t> perColumn(static_cast<std::size_t>(size.width()), 0u);
    for (int x = 0; x < sw; ++x) {
        // Ten columns reduced to four map to 0,0,0,1,1,2,2,2,3,3, which makes perColumn 3,2,3,2.
        // The 64-bit product cannot overflow before the division.
        column[std::size_t(x)] = int(std::int64_t(x) * size.width() / sw);
        ++perColumn[std::size_t(column[std::size_t(x)])];
    }
    const TargetRows rows { target.bits(), target.bytesPerLine(), size.width(), size.height() };
    const std::int64_t pixels = std::int64_t(sw) * source.height();
    // Below 1,048,576 source pixels one thread does all the work. hardware_concurrency may return
    // 0 when the number is unknown, which the clamp raises to 1.
    const int bands = pixels < (1 << 20) ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> workers;
    for (int b = 1; b < bands; ++b) {
        // Each band ends where the next begins. With fewer target rows than bands, some ranges are
        // empty and their loops do nothing.
        const int first = size.height() * b / bands;
        const int end = size.height() * (b + 1) / bands;
        try {
            workers.emplace_back(
                BoxReduceRows, std::cref(source), std::cref(rows), std::cref(column), std::cref(perColumn), first, end);
        } catch (const std::system_error&) {
            BoxReduceRows(source, rows, column, perColumn, first, end); // no thread to spare: do it here
        }
    }
    // The calling thread reduces band 0 itself, so at most bands - 1 workers are started.
    BoxReduceRows(source, rows, column, perColumn, 0, size.height() / bands);
    // The workers hold references to locals of this call, so they must all be joined before it
    // returns.
    for (std::thread& worker : workers)
        worker.join();
    return target;
}
} // namespace

QImage ReducedDisplayImage(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty())
        return {};
    // Enlarging in even one direction goes to Qt, since the box reduction needs at least one
    // source pixel for each target pixel.
    if (size.width() > source.width() || size.height() > source.height())
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    switch (source.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
        return BoxReduced(source, size);
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
        // Indexed pixels are palette positions, whose mean is no colour, so they are resolved
        // first. An all-grey picture then needs one channel instead of four.
        return BoxReduced(
            source.convertToFormat(source.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB32), size);
    default:
        return BoxReduced(source.convertToFormat(QImage::Format_RGB32), size);
    }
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
    // MonoLSB has its leftmost pixel in the lowest bit; as Mono the rows have the bit order that
    // DisplayImageOf expects of a 1-bit page.
    const QImage source = bilevel ? image.convertToFormat(QImage::Format_Mono)
        : indexed                 ? image
                                  : image.convertToFormat(QImage::Format_RGB888);
    // The two row lengths can differ in their padding, so the copy stops at the shorter one.
    const std::size_t rowBytes = std::min<std::size_t>(page.Stride(), std::size_t(source.bytesPerLine()));
    for (int y = 0; y < page.Height(); ++y)
        std::memcpy(page.Row(y), source.constScanLine(y), rowBytes);
    if (bpp != 24) {
        std::vector<imaging::Rgb> palette;
        for (QRgb c : source.colorTable())
            palette.push_back(imaging::MakeRgb(qRed(c), qGreen(c), qBlue(c)));
        // A short colour table is filled up with black, so that each possible pixel value has a
        // palette entry.
        palette.resize(bilevel ? 2 : 256, imaging::MakeRgb(0, 0, 0));
        page.SetPalette(std::move(palette));
    }
    // The resolution is taken over only when both directions are known; otherwise the new page
    // keeps what Create gave it.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        page.SetPixelsPerMeter(image.dotsPerMeterX(), image.dotsPerMeterY());
    return page;
}
