/*
 * Draws the annotation objects into a 32-bit copy of the page, then turns that copy back into the
 * page's own kind of pixels. The depth and palette of the input choose the way back, and the input
 * page itself is not written to. The annotation does change: its selection is dropped before it is
 * painted.
 */
#include "imaging/AnnotationBurnIn.h"

#include <QPainter>

#include "outside/imaging/QImageBridge.h"

namespace {
// The drawn page back at one bit: dark pixels take the palette entry nearest black.
imaging::PageImage Bilevel(const QImage& drawn, const imaging::PageImage& like)
{
    imaging::PageImage page = imaging::PageImage::Create(drawn.width(), drawn.height(), 1);
    if (page.IsNull())
        return page;
    page.SetPalette(like.Palette());
    // Either palette order works: with white at 0 and black at 1, blackIndex is 1, so a grey of
    // 127 is stored as 1 and a grey of 128 as 0.
    const int blackIndex = imaging::GreyOf(like.Palette().at(0)) <= imaging::GreyOf(like.Palette().at(1)) ? 0 : 1;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            page.SetPixelIndex(x, y, qGray(row[x]) < 128 ? blackIndex : 1 - blackIndex);
    }
    return page;
}
} // namespace

imaging::PageImage PageWithObjects(const imaging::PageImage& page, CAnnotation& annotation)
{
    if (page.IsNull())
        return {};
    QImage drawn = imaging::ToQImage(page).convertToFormat(QImage::Format_RGB32);
    if (drawn.isNull())
        return {};
    annotation.DeselectAll();
    ZelAnnoEndDrawing(annotation.Set());
    {
        // The inner block ends the painter before drawn is read again for the conversion.
        QPainter painter(&drawn);
        annotation.Paint(painter);
    }
    imaging::PageImage result;
    if (page.BitsPerPixel() == 1 && page.Palette().size() == 2)
        result = Bilevel(drawn, page);
    else if (page.BitsPerPixel() == 8 && page.IsGreyPalette())
        result = imaging::FromQImage(drawn.convertToFormat(QImage::Format_Grayscale8));
    else
        result = imaging::FromQImage(drawn.convertToFormat(QImage::Format_RGB888));
    if (!result.IsNull())
        result.SetPixelsPerMeter(page.XPixelsPerMeter(), page.YPixelsPerMeter());
    return result;
}
