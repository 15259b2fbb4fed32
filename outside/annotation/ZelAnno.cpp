/*
 * Offers anno::Set as plain functions on a raw pointer, turning flags into ints and coordinate
 * pairs into QPointF. ZelAnnoCreate and ZelAnnoLoadMemory give the caller a new set, which it owns
 * until ZelAnnoDestroy. Apart from that last call, the functions use the set without a null check,
 * so callers must test the result of a load first. Tool values are checked here before they reach
 * the set's public fields, and the reason for a failed load waits in g_lastError.
 */
#include "outside/annotation/ZelAnno.h"

#include <cstring>
#include <string>

#include "outside/annotation/AnnoBytes.h"
#include "outside/annotation/AnnoError.h"
#include "outside/annotation/AnnoSet.h"

namespace {
// Each thread has its own text, so the reason must be read on the thread where the call failed.
thread_local std::string g_lastError;
}

// An empty reason clears the text, as ZelTiffReadAnnotation does before it reads.
void anno::SetLastError(std::string reason)
{
    g_lastError = std::move(reason);
}

ZelAnnoSet ZelAnnoCreate()
{
    return new anno::Set();
}

void ZelAnnoDestroy(ZelAnnoSet set)
{
    // Deleting null does nothing, so a failed load may be passed here.
    delete set;
}

void ZelAnnoEnableEdit(ZelAnnoSet set, int enable)
{
    set->editEnabled = enable != 0;
    // MouseMove and LeftUp do not look at editEnabled. EndDrawing resets the drag state, so a drag
    // under way stops here too.
    if (!set->editEnabled)
        set->EndDrawing();
}

int ZelAnnoIsEditEnabled(ZelAnnoSet set)
{
    return set->editEnabled;
}

void ZelAnnoSetSelectMode(ZelAnnoSet set, int on)
{
    set->selectMode = on != 0;
}

int ZelAnnoIsSelectMode(ZelAnnoSet set)
{
    return set->selectMode;
}

void ZelAnnoSetModified(ZelAnnoSet set, int modified)
{
    // Edits only raise this flag, and saving does not lower it: the program passes 0 once its save
    // has succeeded.
    set->modified = modified != 0;
}

int ZelAnnoIsModified(ZelAnnoSet set)
{
    return set->modified;
}

void ZelAnnoViewChanged(ZelAnnoSet set, int)
{
    // Page pixels stay page pixels whatever the zoom: the next paint brings the new scale.
    set->EndDrawing();
}

int ZelAnnoSetObjectType(ZelAnnoSet set, int type)
{
    return set->SetTool(type);
}

int ZelAnnoGetObjectType(ZelAnnoSet set)
{
    return int(set->tool);
}

namespace {
// Both bounds are allowed values. With 1 and 100, a value of 100 is stored, while 101 returns 0
// and leaves the field as it was.
int SetInRange(int& field, int value, int low, int high)
{
    if (value < low || value > high)
        return 0;
    field = value;
    return 1;
}
} // namespace

int ZelAnnoSetColor(ZelAnnoSet set, int colour)
{
    // Reaches only objects drawn later, as LeftDown copies the tool settings into each new object;
    // the selected one keeps its colour.
    return SetInRange(set->colour, colour, 0, anno::kColourCount - 1);
}

int ZelAnnoGetColor(ZelAnnoSet set)
{
    return set->colour;
}

int ZelAnnoSetLineType(ZelAnnoSet set, int type)
{
    return SetInRange(set->lineType, type, 0, anno::kLineTypeCount - 1);
}

int ZelAnnoGetLineType(ZelAnnoSet set)
{
    return set->lineType;
}

int ZelAnnoSetLineWidth(ZelAnnoSet set, int width)
{
    return SetInRange(set->lineWidth, width, anno::kMinLineWidth, anno::kMaxLineWidth);
}

int ZelAnnoGetLineWidth(ZelAnnoSet set)
{
    return set->lineWidth;
}

int ZelAnnoSetStampMode(ZelAnnoSet set, int mode)
{
    return SetInRange(set->stampMode, mode, 0, anno::kStampModeCount - 1);
}

int ZelAnnoGetStampMode(ZelAnnoSet set)
{
    return set->stampMode;
}

void ZelAnnoSetFont(ZelAnnoSet set, const QFont& font)
{
    set->font = font;
}

QFont ZelAnnoGetFont(ZelAnnoSet set)
{
    return set->font;
}

int ZelAnnoSetStampBitmap(ZelAnnoSet set, const QImage& picture)
{
    // A refused picture leaves the earlier stamp in place. Until one is set, a press with the
    // stamp tool draws nothing.
    if (picture.isNull())
        return 0;
    set->stamp = picture;
    return 1;
}

int ZelAnnoLButtonDown(ZelAnnoSet set, double x, double y)
{
    return set->LeftDown(QPointF(x, y));
}

int ZelAnnoLButtonUp(ZelAnnoSet set, double x, double y)
{
    return set->LeftUp(QPointF(x, y));
}

int ZelAnnoLButtonDblClk(ZelAnnoSet set, double x, double y)
{
    return set->DoubleClick(QPointF(x, y));
}

int ZelAnnoMouseMove(ZelAnnoSet set, double x, double y)
{
    return set->MouseMove(QPointF(x, y));
}

int ZelAnnoRButtonDown(ZelAnnoSet set, double, double)
{
    // The position plays no part: the press acts on the drawing or selection, not on what lies
    // under the pointer.
    return set->RightDown();
}

int ZelAnnoKeyDown(ZelAnnoSet set, int key, int repeat)
{
    return set->KeyDown(key, repeat);
}

int ZelAnnoChar(ZelAnnoSet set, char32_t character)
{
    return set->Char(character);
}

int ZelAnnoEndDrawing(ZelAnnoSet set)
{
    return set->EndDrawing();
}

int ZelAnnoGetUpdateRect(ZelAnnoSet set, QRectF* area)
{
    *area = set->TakeUpdateRect();
    // The set's area was emptied by the take above, so a second call without new changes returns
    // 0. The caller must use the area it got.
    return !area->isEmpty();
}

void ZelAnnoPaint(ZelAnnoSet set, QPainter& painter)
{
    // Painting also fixes the scale for hit tests, so a new zoom counts for the mouse only after a
    // paint.
    set->Paint(painter);
}

void ZelAnnoSetImageSize(ZelAnnoSet set, int width, int height)
{
    // Neither moves objects nor asks for a repaint. Page changes and turns read this size, so it
    // must be right before them.
    set->SetImageSize(QSizeF(width, height));
}

void ZelAnnoSetResolution(ZelAnnoSet set, int xDpi, int yDpi)
{
    // The resolution only decides the size of a note placed by a click; existing objects stay as
    // they are.
    set->SetResolution(xDpi, yDpi);
}

void ZelAnnoSetPage(ZelAnnoSet set, int page)
{
    set->SetPage(page);
}

int ZelAnnoRotate90(ZelAnnoSet set)
{
    // A quarter turn swaps the sides, so 1000 by 600 becomes 600 by 1000, and the program need not
    // set the size again. The result is 0 when the page has no objects, though the size has still
    // been swapped.
    return set->Transform(anno::Rotation(90, set->ImageSize()), true);
}

int ZelAnnoRotate180(ZelAnnoSet set)
{
    return set->Transform(anno::Rotation(180, set->ImageSize()), false);
}

int ZelAnnoRotate270(ZelAnnoSet set)
{
    return set->Transform(anno::Rotation(270, set->ImageSize()), true);
}

int ZelAnnoFlipHorizontal(ZelAnnoSet set)
{
    // The mirror is built from the page size, which a flip leaves unchanged.
    return set->Transform(anno::HorizontalFlip(set->ImageSize()), false);
}

int ZelAnnoFlipVertical(ZelAnnoSet set)
{
    return set->Transform(anno::VerticalFlip(set->ImageSize()), false);
}

int ZelAnnoDeselectAll(ZelAnnoSet set)
{
    return set->DeselectAll();
}

int ZelAnnoSelectNext(ZelAnnoSet set)
{
    return set->SelectNext();
}

int ZelAnnoGetSelectedObject(ZelAnnoSet set, ZelAnnoObjectRecord* record)
{
    const anno::Object* object = set->Selected();
    // Without a selection the record is not written, so its old contents mean nothing after a 0.
    if (!object)
        return 0;
    record->nType = int(object->kind);
    record->nPage = object->page;
    record->rcBounds = object->Box();
    return 1;
}

int ZelAnnoGetSelectedType(ZelAnnoSet set)
{
    return set->SelectedKind();
}

int ZelAnnoDeleteSelected(ZelAnnoSet set)
{
    return set->DeleteSelected();
}

std::size_t ZelAnnoGetSaveSize(ZelAnnoSet set)
{
    // Encodes the whole set just to count the bytes, so the size holds only until the next edit.
    return anno::EncodeObjects(set->Objects()).size();
}

int ZelAnnoSaveMemory(ZelAnnoSet set, std::uint8_t* buffer, std::size_t size)
{
    const std::vector<std::uint8_t> bytes = anno::EncodeObjects(set->Objects());
    // A short buffer gets nothing rather than a cut-off set.
    if (!buffer || size < bytes.size())
        return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return 1;
}

ZelAnnoSet ZelAnnoLoadMemory(const std::uint8_t* bytes, std::size_t size)
{
    anno::DecodeResult decoded = anno::DecodeObjects(bytes, size);
    if (!decoded.ok) {
        g_lastError = decoded.reason;
        return nullptr;
    }
    // Clearing on success keeps an earlier failure from being taken for this load's.
    g_lastError.clear();
    return new anno::Set(std::move(decoded.objects));
}

const char* ZelAnnoGetLastError()
{
    // The pointer leads into g_lastError; copy the text before another call changes it.
    return g_lastError.c_str();
}
