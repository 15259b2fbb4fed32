/*
 * Keeps the annotation objects and turns mouse and key input into edits of them. A left press
 * picks the kind of drag in m_drag; moves then change either the object being drawn, held apart in
 * m_drawing, or the selected list entry. Selection, note editing and the SelectNext walk are
 * indices into m_objects, so removing an entry means correcting all three. Changed areas gather in
 * m_dirty until TakeUpdateRect hands them over. Paint records the scale from which hit distances
 * and repaint margins are worked out.
 */
#include "outside/annotation/AnnoSet.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

#include "outside/annotation/AnnoPaint.h"

namespace anno {

namespace {
// Counted in device pixels, so the reach for grabbing a handle stays the same on screen at any
// zoom: at scale 0.5 it is 7 / 0.5 = 14 page pixels.
constexpr double kHandleDevicePixels = 7;
constexpr double kGrabDevicePixels = 4;
constexpr double kSmallestDrag = 3; // page pixels; anything smaller is a click

QRectF Extent(const Object& object, double margin)
{
    return object.PaintedArea().adjusted(-margin, -margin, margin, margin);
}
} // namespace

void Set::SetResolution(int xDpi, int yDpi)
{
    // The vertical value falls back to the horizontal one settled just before: (300, 0) gives 300
    // by 300, (0, 0) gives 200 by 200.
    m_xDpi = xDpi > 0 ? xDpi : 200;
    m_yDpi = yDpi > 0 ? yDpi : m_xDpi;
}

void Set::SetPage(int page)
{
    // An unfinished object carries the old page number, so it is dropped before the page changes.
    EndDrawing();
    DeselectAll();
    m_page = page;
    // Uses the image size known at this moment, so a new page's size must be set before this call
    // for the area to cover it.
    Touch(QRectF(QPointF(0, 0), m_imageSize));
}

bool Set::SetTool(int kind)
{
    if (!IsKind(kind))
        return false;
    EndDrawing();
    tool = Kind(kind);
    selectMode = false;
    return true;
}

double Set::Tolerance() const
{
    return kGrabDevicePixels / m_deviceScale;
}

void Set::Touch(const QRectF& area)
{
    // One bounding rectangle stands for all changes, so two distant edits also repaint what lies
    // between them.
    m_dirty = m_dirty.isEmpty() ? area : m_dirty.united(area);
}

void Set::TouchObject(const Object& object)
{
    // The margin takes in handles that stick out past the painted area. Code that moves an object
    // calls this before and after, to clear the old place and show the new one.
    Touch(Extent(object, kHandleDevicePixels / m_deviceScale));
}

int Set::HitObject(QPointF point) const
{
    // Paint draws in list order, so searching from the end finds the object on top.
    for (int i = int(m_objects.size()) - 1; i >= 0; --i)
        if (m_objects[size_t(i)].page == m_page && m_objects[size_t(i)].Hits(point, Tolerance()))
            return i;
    return -1;
}

int Set::HitHandle(QPointF point) const
{
    const Object* object = Selected();
    // SelectNext can select an object on another page, whose handles must not react here.
    if (!object || object->page != m_page)
        return -1;
    const double reach = kHandleDevicePixels / m_deviceScale;
    const std::vector<QPointF> handles = Handles(*object);
    // Where handles of a small object overlap, the lowest index wins.
    for (size_t i = 0; i < handles.size(); ++i)
        if (std::fabs(handles[i].x() - point.x()) <= reach && std::fabs(handles[i].y() - point.y()) <= reach)
            return int(i);
    return -1;
}

bool Set::Select(int index)
{
    if (index == m_selected)
        return false;
    // The old object must be touched before m_selected changes, since Selected() reads that index.
    if (const Object* old = Selected())
        TouchObject(*old);
    m_selected = index;
    if (const Object* now = Selected())
        TouchObject(*now);
    return true;
}

const Object* Set::Selected() const
{
    // The pointer leads into m_objects and holds only until the list grows or shrinks.
    return m_selected >= 0 && size_t(m_selected) < m_objects.size() ? &m_objects[size_t(m_selected)] : nullptr;
}

Object* Set::EditedNote()
{
    if (m_editedNote < 0 || size_t(m_editedNote) >= m_objects.size())
        return nullptr;
    return &m_objects[size_t(m_editedNote)];
}

bool Set::LeftDown(QPointF point)
{
    if (!editEnabled)
        return false;
    bool changed = false;
    // A press outside the edited note closes it; a press inside leaves it open for typing.
    if (Object* note = EditedNote(); note && !note->Hits(point, 0))
        changed = EndDrawing();
    if (selectMode) {
        m_dragStart = point;
        // Handles are tried first, because they can lie over other objects or outside the selected
        // one.
        m_handle = HitHandle(point);
        if (m_handle >= 0) {
            m_drag = Drag::Resizing;
        } else {
            changed |= Select(HitObject(point));
            m_drag = Selected() ? Drag::Moving : Drag::None;
        }
        // MouseMove works from this copy and LeftUp compares with it to see whether anything
        // changed.
        if (const Object* object = Selected())
            m_beforeDrag = *object;
        return changed;
    }
    // Without a picture there is nothing to stamp, but a note may just have been closed, so that
    // result is still passed on.
    if (tool == Kind::Stamp && stamp.isNull())
        return changed;
    changed |= Select(-1);
    Object object;
    object.kind = tool;
    object.page = m_page;
    object.a = object.b = point;
    object.colour = colour;
    object.lineType = lineType;
    // lineWidth is a public field and can be set past the range check of the C-style setter.
    object.lineWidth = std::clamp(lineWidth, kMinLineWidth, kMaxLineWidth);
    object.stampMode = stampMode;
    object.font = font;
    object.stamp = stamp;
    // The object joins m_objects only in FinishDrawing, so cancelling it leaves the list alone.
    m_drawing = object;
    m_drag = Drag::Drawing;
    return changed;
}

bool Set::MouseMove(QPointF point)
{
    switch (m_drag) {
    case Drag::Drawing:
        TouchObject(*m_drawing);
        m_drawing->b = point;
        TouchObject(*m_drawing);
        return true;
    case Drag::Moving:
    case Drag::Resizing: {
        Object& object = m_objects[size_t(m_selected)];
        TouchObject(object);
        // The shift counts from the press, not from the last move, so rounding does not add up.
        // Press at (10, 10), now at (15, 12): both ends become their old values plus (5, 2).
        const QPointF shift = point - m_dragStart;
        object.a = m_beforeDrag.a;
        object.b = m_beforeDrag.b;
        if (m_drag == Drag::Moving) {
            object.a += shift;
            object.b += shift;
        } else if (object.kind == Kind::Line) {
            (m_handle == 0 ? object.a : object.b) = point;
        } else {
            // Corners: 0 top left, 1 top right, 2 bottom left, 3 bottom right of the box.
            QRectF box = m_beforeDrag.Box();
            // Each handle moves one vertical and one horizontal side. Dragging handle 1 to (90,
            // 20) sets right to 90 and top to 20; left and bottom stay.
            if (m_handle == 0 || m_handle == 2)
                box.setLeft(point.x());
            else
                box.setRight(point.x());
            if (m_handle == 0 || m_handle == 1)
                box.setTop(point.y());
            else
                box.setBottom(point.y());
            object.a = box.topLeft();
            object.b = box.bottomRight();
        }
        TouchObject(object);
        return true;
    }
    case Drag::None:
        break;
    }
    return false;
}

bool Set::FinishDrawing(QPointF point)
{
    Object object = *m_drawing;
    m_drawing.reset();
    object.b = point;
    const QRectF box = object.Box();
    // A box counts as a click only when both sides are short, so a drag of 2 by 40 still makes a
    // narrow object. A line goes by its length.
    const bool click = object.kind == Kind::Line ? QLineF(object.a, object.b).length() < kSmallestDrag
                                                 : box.width() < kSmallestDrag && box.height() < kSmallestDrag;
    // At 200 by 200 dpi a clicked note becomes 400 by 150 page pixels. Kinds without a click size
    // return false with the list unchanged.
    if (click) {
        // A click places a stamp at its own size and a note of a usual size; nothing else.
        if (object.kind == Kind::Stamp)
            object.b = object.a + QPointF(object.stamp.width(), object.stamp.height());
        else if (object.kind == Kind::Note)
            object.b = object.a + QPointF(2.0 * m_xDpi, 0.75 * m_yDpi);
        else
            return false;
    }
    // Boxes are stored with a at the top left, whichever way they were drawn. A line keeps its
    // ends, as reordering could turn it into the other diagonal.
    if (object.kind != Kind::Line) {
        const QRectF normal = object.Box();
        object.a = normal.topLeft();
        object.b = normal.bottomRight();
    }
    m_objects.push_back(std::move(object));
    modified = true;
    Select(int(m_objects.size()) - 1);
    // A new note opens for typing at once; Select has just made m_selected its index.
    if (m_objects.back().kind == Kind::Note)
        m_editedNote = m_selected;
    TouchObject(m_objects.back());
    return true;
}

bool Set::LeftUp(QPointF point)
{
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::Drawing && m_drawing) {
        // Touched here because FinishDrawing empties m_drawing, and a click that creates nothing
        // must still clear the preview.
        TouchObject(*m_drawing);
        FinishDrawing(point);
        return true;
    }
    if ((drag == Drag::Moving || drag == Drag::Resizing) && Selected()) {
        MouseMove(point);
        const Object& object = *Selected();
        // A press that only selects does not mark the set as modified.
        if (object.a != m_beforeDrag.a || object.b != m_beforeDrag.b)
            modified = true;
        return true;
    }
    return false;
}

bool Set::DoubleClick(QPointF point)
{
    if (!editEnabled)
        return false;
    const int hit = HitObject(point);
    if (hit < 0 || m_objects[size_t(hit)].kind != Kind::Note)
        return false;
    Select(hit);
    m_editedNote = hit;
    return true;
}

bool Set::RightDown()
{
    if (!editEnabled)
        return false;
    // The first right press only cancels the drawing; without one, the press clears the selection.
    if (m_drawing) {
        TouchObject(*m_drawing);
        m_drawing.reset();
        m_drag = Drag::None;
        return true;
    }
    return DeselectAll();
}

bool Set::KeyDown(int key, int repeat)
{
    if (!editEnabled)
        return false;
    // An open note takes the keys first, so arrows and Delete do not move or remove the object
    // while its text is edited.
    if (Object* note = EditedNote()) {
        if (key == Qt::Key_Backspace && !note->text.isEmpty()) {
            // A character above 0xFFFF fills two QChars, so both go together; half a pair would be
            // broken text.
            note->text.chop(note->text.back().isLowSurrogate() && note->text.size() > 1 ? 2 : 1);
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            note->text += QLatin1Char('\n');
        } else if (key == Qt::Key_Escape) {
            return EndDrawing();
        } else {
            return false;
        }
        modified = true;
        TouchObject(*note);
        return true;
    }
    if (m_selected < 0 || size_t(m_selected) >= m_objects.size())
        return false;
    Object& object = m_objects[size_t(m_selected)];
    // The repeat count is the distance in page pixels: 5 moves by 5, while 0 or less moves by 1.
    const double step = std::max(1, repeat);
    QPointF shift;
    switch (key) {
    case Qt::Key_Delete:
        return DeleteSelected();
    case Qt::Key_Escape:
        return DeselectAll();
    case Qt::Key_Left:
        shift = QPointF(-step, 0);
        break;
    case Qt::Key_Right:
        shift = QPointF(step, 0);
        break;
    case Qt::Key_Up:
        shift = QPointF(0, -step);
        break;
    case Qt::Key_Down:
        shift = QPointF(0, step);
        break;
    default:
        return false;
    }
    TouchObject(object);
    object.a += shift;
    object.b += shift;
    TouchObject(object);
    modified = true;
    return true;
}

bool Set::Char(char32_t character)
{
    Object* note = EditedNote();
    // Control characters are refused here; Return and Backspace take effect through KeyDown
    // instead.
    if (!editEnabled || !note || character < 0x20 || character == 0x7F || character > 0x10FFFF)
        return false;
    note->text += QString::fromUcs4(&character, 1);
    modified = true;
    TouchObject(*note);
    return true;
}

bool Set::EndDrawing()
{
    bool changed = false;
    if (m_drawing) {
        TouchObject(*m_drawing);
        m_drawing.reset();
        changed = true;
    }
    m_drag = Drag::None;
    if (m_editedNote >= 0) {
        m_editedNote = -1;
        changed = true;
    }
    return changed;
}

bool Set::Transform(const PageTurn& turn, bool swapsSides)
{
    // The unfinished object is not in m_objects and would miss the turn.
    EndDrawing();
    bool any = false;
    for (Object& object : m_objects) {
        if (object.page != m_page)
            continue;
        Apply(object, turn);
        // After a turn, a may no longer be the top left corner; a half turn puts it at the bottom
        // right. Boxes are put back in order, lines keep their ends.
        if (object.kind != Kind::Line) {
            const QRectF box = object.Box();
            object.a = box.topLeft();
            object.b = box.bottomRight();
        }
        any = true;
    }
    // Swapped after the objects are turned, so the area touched below has the new shape.
    if (swapsSides)
        m_imageSize.transpose();
    if (any)
        modified = true;
    Touch(QRectF(QPointF(0, 0), m_imageSize));
    return any;
}

bool Set::DeselectAll()
{
    // Also restarts the walk: the next SelectNext takes index 0.
    m_walk = -1;
    m_editedNote = -1;
    return Select(-1);
}

bool Set::SelectNext()
{
    // At the end, or with an empty list, the walk and the selection stay as they are.
    if (size_t(m_walk + 1) >= m_objects.size())
        return false;
    ++m_walk;
    Select(m_walk);
    return true;
}

bool Set::DeleteSelected()
{
    if (!Selected())
        return false;
    TouchObject(*Selected());
    // With walk and selection both at 2, m_walk drops to 1 and SelectNext then takes index 2
    // again, now the following object.
    m_objects.erase(m_objects.begin() + m_selected);
    // The walk goes on with the object that followed the deleted one.
    if (m_walk >= m_selected)
        --m_walk;
    // Entries behind the erased one move down: with 2 deleted, an edited note at 4 becomes 3.
    if (m_editedNote == m_selected)
        m_editedNote = -1;
    else if (m_editedNote > m_selected)
        --m_editedNote;
    // Set directly, because the index may already name the next object, which Select(-1) would
    // touch needlessly.
    m_selected = -1;
    modified = true;
    return true;
}

int Set::SelectedKind() const
{
    if (const Object* object = Selected())
        return int(object->kind);
    return selectMode ? 0 : int(tool);
}

void Set::Paint(QPainter& painter)
{
    // Under a quarter turn m11 is 0 and m21 carries the scale, so the sum serves both cases. The
    // lower bound keeps later divisions away from zero.
    m_deviceScale
        = std::max(1e-3, std::fabs(painter.worldTransform().m11()) + std::fabs(painter.worldTransform().m21()));
    for (const Object& object : m_objects)
        if (object.page == m_page)
            PaintObject(painter, object);
    if (m_drawing)
        PaintObject(painter, *m_drawing);
    // Handles come last, above all objects, and are left out when editing is off.
    if (const Object* object = Selected(); object && object->page == m_page && editEnabled)
        PaintSelection(painter, *object, kHandleDevicePixels);
}

QRectF Set::TakeUpdateRect()
{
    return std::exchange(m_dirty, QRectF());
}

} // namespace anno
