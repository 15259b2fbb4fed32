/*
 * Turns a template into pixels. RasterFor picks the size and resolution for an output code,
 * RenderPage makes the page, and PaintPage draws the objects in list order for both the screen and
 * the output. Colour pages are painted straight into the page's memory. Fax pages are painted in
 * 8-bit grey first, reduced to 1 bit by ThresholdInto, and then DitherPicture redoes the picture
 * areas, so those two must run in that order. Template coordinates are hundredths of an inch, and
 * sx and sy turn them into device pixels.
 */
#include "outside/coverpage/CpRender.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace coverpage {
namespace {

constexpr int kFaxWidth = 1728;
constexpr int kColourDpi = 200;
constexpr int kColourWidth = 1700; // 8.5 inches at 200 dpi

Qt::Alignment AlignFlags(const CpObject& obj)
{
    const Qt::Alignment h = obj.align == CpAlign::Center ? Qt::AlignHCenter
        : obj.align == CpAlign::Right                    ? Qt::AlignRight
                                                         : Qt::AlignLeft;
    return h | (obj.multiline ? Qt::AlignTop : Qt::AlignVCenter);
}

// Points become page units, then pixels: 12 pt is 12 * 100 / 72 = 16.7 units, or 33 pixels at sy =
// 2. Only sy counts, so the letter height follows the vertical resolution. The lower limit of 1 is
// there because Qt rejects a pixel size of 0.
QFont FontFor(const CpObject& obj, double sy, bool smooth)
{
    QFont font(obj.font.family);
    font.setPixelSize(std::max(1, int(std::lround(obj.font.pointSize * 100.0 / 72.0 * sy))));
    font.setBold(obj.font.bold);
    font.setItalic(obj.font.italic);
    font.setUnderline(obj.font.underline);
    font.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QRectF Scaled(const QRect& r, double sx, double sy)
{
    return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
}

// Where the caret stands: found by laying the text out as drawText does for one line.
void DrawCaret(QPainter& painter, const CpObject& obj, const QRectF& box, int caret)
{
    // Uses the font already set on the painter, so PaintObject has to call setFont before this.
    const QFontMetricsF metrics(painter.font());
    const QString text = obj.text.left(caret);
    const int lastBreak = int(text.lastIndexOf(QLatin1Char('\n')));
    const int line = int(text.count(QLatin1Char('\n')));
    const double before = metrics.horizontalAdvance(text.mid(lastBreak + 1));
    const QString fullLine = obj.text.mid(lastBreak + 1).section(QLatin1Char('\n'), 0, 0);
    const double lineWidth = metrics.horizontalAdvance(fullLine);
    double x = box.left() + before;
    if (obj.align == CpAlign::Center)
        x = box.center().x() - lineWidth / 2 + before;
    else if (obj.align == CpAlign::Right)
        x = box.right() - lineWidth + before;
    double top = obj.multiline ? box.top() + line * metrics.lineSpacing() : box.center().y() - metrics.height() / 2;
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(x, top), QPointF(x, top + metrics.height()));
    painter.restore();
}

void PaintObject(
    QPainter& painter, const CpObject& obj, double sx, double sy, const CpPaintOptions& options, bool focused)
{
    const QRectF box = Scaled(obj.rect, sx, sy);
    switch (obj.type) {
    case CpObjectType::Field:
    case CpObjectType::Label: {
        painter.setFont(FontFor(obj, sy, options.smooth));
        const int flags = int(AlignFlags(obj)) | (obj.multiline ? Qt::TextWordWrap : Qt::TextSingleLine);
        QString text = obj.text;
        QColor color = obj.color;
        // Only fields get a placeholder; an empty label draws nothing. The text is a local copy,
        // so the template keeps its empty value.
        if (text.isEmpty() && options.placeholders && obj.type == CpObjectType::Field) {
            text = QStringLiteral("<%1>").arg(FieldName(obj.fieldCode));
            color = Qt::gray;
        }
        painter.setPen(color);
        painter.drawText(box, flags, text);
        if (obj.type == CpObjectType::Field && options.outlineFields) {
            painter.save();
            painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            painter.restore();
        }
        if (focused)
            DrawCaret(painter, obj, box, options.caret);
        break;
    }
    case CpObjectType::Picture: {
        QRectF target = box;
        // The largest size with the picture's proportions, centred: a 400 x 200 picture in a 100 x
        // 100 box is drawn 100 x 50 with 25 free above and below. Without keepAspect it is
        // stretched to the box.
        if (obj.keepAspect && !obj.picture.isNull()) {
            const QSizeF fitted = QSizeF(obj.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
            target = QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        }
        painter.drawImage(target, obj.picture);
        break;
    }
    case CpObjectType::Line:
        // At least one device pixel wide, so a line of width 0 or one at a small scale stays
        // visible.
        painter.setPen(QPen(obj.color, std::max(1.0, obj.lineWidth * sy), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(obj.p1.x() * sx, obj.p1.y() * sy), QPointF(obj.p2.x() * sx, obj.p2.y() * sy));
        break;
    case CpObjectType::Box:
        painter.setBrush(Qt::NoBrush);
        // Unlike a line, a box of width 0 draws nothing. The pen is centred on its path, so the
        // path is moved inwards by half the width to keep the stroke inside the rectangle.
        if (obj.lineWidth > 0) {
            const double w = std::max(1.0, obj.lineWidth * sy);
            painter.setPen(QPen(obj.color, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2));
        }
        break;
    }
}

// 8-bit grey to 1 bit: a plain threshold keeps text and lines exact; pictures are dithered
// (Floyd-Steinberg) inside their own rectangles so greys survive as dot patterns.
void ThresholdInto(const QImage& grey, imaging::PageImage& page, int rowsPerOutput)
{
    // grey must hold rowsPerOutput rows for each page row and be no wider than the page.
    const int w = grey.width();
    for (int y = 0; y < page.Height(); ++y) {
        std::uint8_t* out = page.Row(y);
        // Starts all white, padding included; the loop only clears bits. An output pixel is
        // therefore black if any of its source rows is dark there, which keeps a stroke one source
        // row thick.
        std::memset(out, 0xFF, page.Stride());
        for (int k = 0; k < rowsPerOutput; ++k) {
            const uchar* in = grey.constScanLine(y * rowsPerOutput + k);
            for (int x = 0; x < w; ++x)
                if (in[x] < 128)
                    out[x >> 3] &= std::uint8_t(~(0x80 >> (x & 7)));
        }
    }
}

void DitherPicture(const QImage& grey, const QRect& area, imaging::PageImage& page, int rowsPerOutput)
{
    // Clipped to the image, so the pixel reads below stay in bounds even where the rectangle was
    // rounded outwards.
    const QRect r = area.intersected(QRect(0, 0, grey.width(), grey.height()));
    if (r.isEmpty())
        return;
    const int w = r.width();
    // Errors are kept in sixteenths, with pixel i at index i + 1. The spare cell at each end takes
    // what spills over the edges, so the loop needs no edge tests.
    std::vector<int> current(w + 2), next(w + 2);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        std::swap(current, next);
        std::fill(next.begin(), next.end(), 0);
        const uchar* in = grey.constScanLine(y);
        const bool writes = y % rowsPerOutput == 0;
        // With two source rows per output row only the even ones write bits; the odd ones still
        // take part in spreading the error.
        std::uint8_t* out = writes && y / rowsPerOutput < page.Height() ? page.Row(y / rowsPerOutput) : nullptr;
        for (int i = 0; i < w; ++i) {
            const int x = r.left() + i;
            // Two pixels of 100 with nothing carried in: the first turns black with error 100 and
            // passes on 700 sixteenths, so the second becomes 100 + 43 = 143 and turns white with
            // error -112.
            const int value = std::clamp(in[x] + current[i + 1] / 16, 0, 255);
            const int chosen = value < 128 ? 0 : 255;
            const int err = value - chosen;
            current[i + 2] += err * 7;
            next[i] += err * 3;
            next[i + 1] += err * 5;
            next[i + 2] += err;
            if (out) {
                const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
                // Sets as well as clears, because ThresholdInto has already written a bit here.
                out[x >> 3] = chosen ? std::uint8_t(out[x >> 3] | bit) : std::uint8_t(out[x >> 3] & ~bit);
            }
        }
    }
}

} // namespace

bool RasterFor(const CpTemplate& tpl, int mode, int format, CpRaster& out)
{
    // The mode only affects fax formats: JPEG ignores it, and colour mode with a fax format gives
    // the fine resolution. out is left alone when a code is refused.
    if (mode != kModeStandard && mode != kModeFine && mode != kModeColour)
        return false;
    CpRaster r;
    switch (format) {
    case kFormatJpeg:
    case kFormatJpegLab:
        r = { kColourWidth, 0, kColourDpi, kColourDpi, true };
        break;
    case kFormatGammaLink: // GammaLink boards take 200 dpi wide pages
        r = { kFaxWidth, 0, 200, mode == kModeStandard ? 100 : 200, false };
        break;
    case kFormatFaxTiff:
    case kFormatBicomNms:
        r = { kFaxWidth, 0, 204, mode == kModeStandard ? 98 : 196, false };
        break;
    default:
        return false;
    }
    // The factor yDpi / xDpi allows for pixels that are not square. A page of 850 x 1100 units at
    // 1728 dots wide gives 2149 rows at 204 x 196 and 1074 at 204 x 98.
    r.height = int(std::lround(double(tpl.pageHeight) * r.width / tpl.pageWidth * r.yDpi / r.xDpi));
    out = r;
    return true;
}

void PaintPage(QPainter& painter, const CpTemplate& tpl, double sx, double sy, const CpPaintOptions& options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, options.smooth);
    painter.setRenderHint(QPainter::TextAntialiasing, options.smooth);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(QRectF(0, 0, tpl.pageWidth * sx, tpl.pageHeight * sy), Qt::white);
    for (int i = 0; i < int(tpl.objects.size()); ++i) {
        const CpObject& obj = tpl.objects[i];
        PaintObject(painter, obj, sx, sy, options, i == options.focused);
        // The frame is drawn straight after its object, so later objects can cover it. The default
        // index of -1 matches none.
        if (i == options.selected) {
            painter.save();
            painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            // A line is placed by its end points and not by rect; normalized allows for a p2 to
            // the left of or above p1.
            const QRect bounds = obj.type == CpObjectType::Line ? QRect(obj.p1, obj.p2).normalized() : obj.rect;
            painter.drawRect(Scaled(bounds, sx, sy).adjusted(-2, -2, 2, 2));
            painter.restore();
        }
    }
    painter.restore();
}

imaging::PageImage RenderPage(const CpTemplate& tpl, const CpRaster& raster)
{
    const double sx = double(raster.width) / tpl.pageWidth;
    if (raster.colour) {
        imaging::PageImage page = imaging::PageImage::Create(raster.width, raster.height, 24);
        if (!page)
            return page;
        // Wraps the page's own memory without copying, so the page must outlive the image and the
        // painter.
        QImage image(page.Bits(), raster.width, raster.height, qsizetype(page.Stride()), QImage::Format_RGB888);
        QPainter painter(&image);
        PaintPage(painter, tpl, sx, double(raster.height) / tpl.pageHeight);
        painter.end();
        page.SetDpi(raster.xDpi, raster.yDpi);
        return page;
    }
    // Low vertical resolutions are drawn at twice the rows and folded, so thin strokes of the
    // letters are kept.
    const int rowsPerOutput = raster.yDpi < 150 ? 2 : 1;
    const int drawHeight = raster.height * rowsPerOutput;
    // The doubled drawing height is checked here, because Create below only sees the folded
    // height.
    if (!imaging::PageImage::SizeAllowed(raster.width, drawHeight, 24))
        return {};
    imaging::PageImage page = imaging::PageImage::Create(raster.width, raster.height, 1);
    if (!page)
        return page;
    QImage grey(raster.width, drawHeight, QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    const double sy = double(drawHeight) / tpl.pageHeight;
    // The other options keep their defaults, so output pages show no placeholders, outlines,
    // selection or caret.
    CpPaintOptions options;
    options.smooth = false;
    {
        QPainter painter(&grey);
        PaintPage(painter, tpl, sx, sy, options);
    }
    ThresholdInto(grey, page, rowsPerOutput);
    // Works from the finished drawing, so text or lines lying over a picture are dithered with it.
    for (const CpObject& obj : tpl.objects)
        if (obj.type == CpObjectType::Picture)
            DitherPicture(grey, Scaled(obj.rect, sx, sy).toAlignedRect(), page, rowsPerOutput);
    page.SetDpi(raster.xDpi, raster.yDpi);
    return page;
}

} // namespace coverpage
