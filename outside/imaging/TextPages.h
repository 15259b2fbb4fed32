#pragma once

#include "outside/imaging/PageImage.h"

#include <string>
#include <vector>

// Text files drawn as fax pages. Lines wrap at word boundaries inside the margins, tabs jump to
// the given stops (then every eight average character widths), a form feed starts a new page.
// Drawing uses QPainter on grey and thresholds to 1 bit, with fonts from the DejaVu family the
// project installs when the asked face is not on the machine ("System" included), so a text
// gives the same pages everywhere.
//
// The caller must have created a QGuiApplication (the "offscreen" platform is enough: set
// QT_QPA_PLATFORM=offscreen or pass -platform offscreen). Without one nothing is drawn and the
// status is TextRenderStatus::Failed.
namespace imaging {

enum TextUnitFlags {
    kTextUnitInch = 1, // sizes in 1/100 inch
    kTextItalic = 2,
    kTextBold = 4,
    kTextUnitMillimetre = 8, // sizes in 1/100 millimetre
};

struct TextPageParams {
    std::string path; // the text file (UTF-8, or Windows-1252 when not valid UTF-8)
    int pageWidth = 0; // in the unit of flags
    int pageHeight = 0;
    int xMargin = 0;
    int yMargin = 0;
    std::string fontFace; // at most 32 characters
    int fontPoints = 10;
    int xDpi = 204;
    int yDpi = 98;
    int lineSpacing = 0; // extra space between lines, in the unit of flags
    std::vector<int> tabStops; // up to 16 positions from the left margin, in the unit of flags
    int flags = kTextUnitInch;
};

enum class TextRenderStatus {
    Complete = 0, // the whole text is on the pages
    Failed = 1, // nothing drawn: unreadable file, bad parameters or no QGuiApplication
    PageLimit = 2, // the pages ran out before the text: the rest was not drawn
};

// Draws at most maxPages pages into pages (1-bit, at the parameters' resolution) and returns
// how many were drawn.
int TextToImages(const TextPageParams& params, int maxPages, std::vector<PageImage>& pages, TextRenderStatus& status);

// The same for text already in memory (UTF-8).
int TextToImagesFromString(const std::string& text, const TextPageParams& params, int maxPages,
    std::vector<PageImage>& pages, TextRenderStatus& status);

} // namespace imaging
