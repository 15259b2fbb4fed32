#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <cstddef>
#include <cstdint>

// The annotation library as the programs call it: a set of objects over the pages of a
// document, its tool, editing by mouse and keys in page pixels, painting, page turns and the
// stored bytes. Input calls return nonzero when the area of ZelAnnoGetUpdateRect is to be
// repainted. All calls run on the user-interface thread.
namespace anno {
class Set;
}
using ZelAnnoSet = anno::Set*;

// What the program reads of the selected object.
struct ZelAnnoObjectRecord {
    int nType = 0; // 1 white out ... 7 ellipse
    int nPage = 0; // the page index the object belongs to
    QRectF rcBounds; // page pixels
};

ZelAnnoSet ZelAnnoCreate();
void ZelAnnoDestroy(ZelAnnoSet set);

void ZelAnnoEnableEdit(ZelAnnoSet set, int enable);
int ZelAnnoIsEditEnabled(ZelAnnoSet set);
void ZelAnnoSetSelectMode(ZelAnnoSet set, int on);
int ZelAnnoIsSelectMode(ZelAnnoSet set);
void ZelAnnoSetModified(ZelAnnoSet set, int modified);
int ZelAnnoIsModified(ZelAnnoSet set);
void ZelAnnoViewChanged(ZelAnnoSet set, int redraw);

// The tool: object type 1-7 (leaves select mode), colour 0-8, line type 0-4, line width
// 1-100 page pixels, stamp mode 0-2; out-of-range values are refused (result 0).
int ZelAnnoSetObjectType(ZelAnnoSet set, int type);
int ZelAnnoGetObjectType(ZelAnnoSet set);
int ZelAnnoSetColor(ZelAnnoSet set, int colour);
int ZelAnnoGetColor(ZelAnnoSet set);
int ZelAnnoSetLineType(ZelAnnoSet set, int type);
int ZelAnnoGetLineType(ZelAnnoSet set);
int ZelAnnoSetLineWidth(ZelAnnoSet set, int width);
int ZelAnnoGetLineWidth(ZelAnnoSet set);
int ZelAnnoSetStampMode(ZelAnnoSet set, int mode);
int ZelAnnoGetStampMode(ZelAnnoSet set);
// The font of new notes; its pixel size counts page pixels.
void ZelAnnoSetFont(ZelAnnoSet set, const QFont& font);
QFont ZelAnnoGetFont(ZelAnnoSet set);
// The picture new stamps show; 0 for a null picture.
int ZelAnnoSetStampBitmap(ZelAnnoSet set, const QImage& picture);

// Mouse and keys in page pixels; key is a Qt::Key, character a Unicode code point.
int ZelAnnoLButtonDown(ZelAnnoSet set, double x, double y);
int ZelAnnoLButtonUp(ZelAnnoSet set, double x, double y);
int ZelAnnoLButtonDblClk(ZelAnnoSet set, double x, double y);
int ZelAnnoMouseMove(ZelAnnoSet set, double x, double y);
int ZelAnnoRButtonDown(ZelAnnoSet set, double x, double y);
int ZelAnnoKeyDown(ZelAnnoSet set, int key, int repeat);
int ZelAnnoChar(ZelAnnoSet set, char32_t character);
int ZelAnnoEndDrawing(ZelAnnoSet set);

// The area to repaint in page pixels; 0 when there is none.
int ZelAnnoGetUpdateRect(ZelAnnoSet set, QRectF* area);
// Paints the objects of the page shown; the painter maps page pixels to its device.
void ZelAnnoPaint(ZelAnnoSet set, QPainter& painter);

void ZelAnnoSetImageSize(ZelAnnoSet set, int width, int height);
void ZelAnnoSetResolution(ZelAnnoSet set, int xDpi, int yDpi);
void ZelAnnoSetPage(ZelAnnoSet set, int page);

// The objects of the page shown follow the page: turned clockwise, mirrored.
int ZelAnnoRotate90(ZelAnnoSet set);
int ZelAnnoRotate180(ZelAnnoSet set);
int ZelAnnoRotate270(ZelAnnoSet set);
int ZelAnnoFlipHorizontal(ZelAnnoSet set);
int ZelAnnoFlipVertical(ZelAnnoSet set);

// The selection walks over the objects of every page, in the order they were drawn.
int ZelAnnoDeselectAll(ZelAnnoSet set);
int ZelAnnoSelectNext(ZelAnnoSet set);
int ZelAnnoGetSelectedObject(ZelAnnoSet set, ZelAnnoObjectRecord* record);
int ZelAnnoGetSelectedType(ZelAnnoSet set);
int ZelAnnoDeleteSelected(ZelAnnoSet set);

// The stored bytes: the size, then the bytes into a buffer of at least that size (nonzero on
// success). LoadMemory gives a new set, or null with the reason in ZelAnnoGetLastError.
std::size_t ZelAnnoGetSaveSize(ZelAnnoSet set);
int ZelAnnoSaveMemory(ZelAnnoSet set, std::uint8_t* buffer, std::size_t size);
ZelAnnoSet ZelAnnoLoadMemory(const std::uint8_t* bytes, std::size_t size);
const char* ZelAnnoGetLastError();
