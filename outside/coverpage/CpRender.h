#pragma once

#include <QPainter>

#include "outside/coverpage/CpTemplate.h"
#include "outside/imaging/PageImage.h"

// Draws a template: on screen at any scale, and into fax pages (1 bit, 1728 dots wide, text
// drawn without smoothing so it stays crisp) or colour pages (24 bits, 200 x 200 dpi).
namespace coverpage {

// Output codes of the save call: modes and formats.
enum CpMode { kModeStandard = 0, kModeFine = 1, kModeColour = 3 };
enum CpFormat { kFormatFaxTiff = 0, kFormatGammaLink = 1, kFormatBicomNms = 2, kFormatJpeg = 3, kFormatJpegLab = 4 };

struct CpRaster {
    int width = 0;
    int height = 0;
    int xDpi = 0;
    int yDpi = 0;
    bool colour = false;
};

// The raster a mode and format give for this page; false for a code we do not know.
bool RasterFor(const CpTemplate& tpl, int mode, int format, CpRaster& out);

struct CpPaintOptions {
    bool smooth = true; // antialiased text and lines (screen and colour pages)
    bool placeholders = false; // empty fields show their name (the windows only)
    bool outlineFields = false;
    int selected = -1; // object drawn with a selection frame
    int focused = -1; // field with the caret
    int caret = 0; // caret position in the focused field's text
};

// Paints the page with sx, sy device pixels per page unit, white background included.
void PaintPage(QPainter& painter, const CpTemplate& tpl, double sx, double sy, const CpPaintOptions& options = {});

// Renders the page for output: a 1-bit page (index 0 black) or a 24-bit page, with its
// resolution set. Null when the raster is too large for memory.
imaging::PageImage RenderPage(const CpTemplate& tpl, const CpRaster& raster);

} // namespace coverpage
