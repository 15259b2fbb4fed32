/*
 * Moves a caret among the text fields of a template and edits their text from keys and typed
 * characters. doc.focused is an index into the template's objects, or -1, and doc.caret is a
 * position in that field's text, counted in QChars. FillKey and FillText both look the field up
 * through FocusedField and clamp the caret before using it, and text grows only after Fits agrees.
 */
#include "outside/coverpage/CpFillEditing.h"

#include <cstdlib>

namespace coverpage {
namespace {

constexpr int kLineSlop = 4; // page units around a line that still hit it

bool Hits(const CpObject& obj, QPoint p)
{
    if (obj.type != CpObjectType::Line)
        return obj.rect.contains(p);
    // The ends may come in either order, and a level line has almost no height. From (10, 50) to
    // (90, 50) it is hit at y 46 to 54.
    const QRect bounds = QRect(obj.p1, obj.p2).normalized().adjusted(-kLineSlop, -kLineSlop, kLineSlop, kLineSlop);
    return bounds.contains(p);
}

CpObject* FocusedField(ZelCpDocument& doc)
{
    // The index may no longer suit the template, so range and type are checked at every use.
    if (doc.focused < 0 || doc.focused >= int(doc.tpl.objects.size()))
        return nullptr;
    CpObject& obj = doc.tpl.objects[size_t(doc.focused)];
    return obj.type == CpObjectType::Field ? &obj : nullptr;
}

bool Fits(const QString& text)
{
    // Both limits are needed: an accented letter is one QChar but two bytes in UTF-8, so a text
    // short enough in characters can still be too big in bytes.
    return text.size() <= kMaxTextChars && text.toUtf8().size() < kZelCpTextBufferSize;
}

} // namespace

int HitTest(const CpTemplate& tpl, QPoint page)
{
    for (int i = int(tpl.objects.size()) - 1; i >= 0; --i)
        if (Hits(tpl.objects[size_t(i)], page))
            return i;
    return -1;
}

int FocusAt(ZelCpDocument& doc, QPoint page)
{
    const int hit = HitTest(doc.tpl, page);
    if (hit >= 0 && doc.tpl.objects[size_t(hit)].type == CpObjectType::Field) {
        doc.focused = hit;
        doc.caret = int(doc.tpl.objects[size_t(hit)].text.size());
    } else {
        doc.focused = -1;
        doc.caret = 0;
    }
    return hit;
}

void FocusNextField(ZelCpDocument& doc, bool backwards)
{
    const int n = int(doc.tpl.objects.size());
    for (int step = 1; step <= n; ++step) {
        // With no focus, the start lies just outside the list, so the first step lands on the
        // first object, or on the last when going backwards.
        const int start = doc.focused < 0 ? (backwards ? n : -1) : doc.focused;
        // Adding n keeps the index from going negative: with 3 objects, one step back from 0 gives
        // -1, then 2. The last step returns to the start, so a lone field finds itself; without
        // fields nothing changes.
        const int i = ((start + (backwards ? -step : step)) % n + n) % n;
        if (doc.tpl.objects[size_t(i)].type == CpObjectType::Field) {
            doc.focused = i;
            doc.caret = int(doc.tpl.objects[size_t(i)].text.size());
            return;
        }
    }
}

bool FillKey(ZelCpDocument& doc, int key, bool shift)
{
    // Handled before the focus check, so Tab can enter the first field when none has the caret.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        FocusNextField(doc, shift || key == Qt::Key_Backtab);
        return false;
    }
    CpObject* field = FocusedField(doc);
    if (!field)
        return false;
    QString& text = field->text;
    doc.caret = std::clamp(doc.caret, 0, int(text.size()));
    switch (key) {
    case Qt::Key_Backspace:
        if (doc.caret == 0)
            return false;
        // The caret steps back first and then marks the character to remove: in "abc" at 2, b goes
        // and the caret stays at 1.
        text.remove(--doc.caret, 1);
        return true;
    case Qt::Key_Delete:
        if (doc.caret >= text.size())
            return false;
        text.remove(doc.caret, 1);
        return true;
    case Qt::Key_Left:
        // Caret moves return false as the text is the same, so false does not mean that nothing
        // needs redrawing.
        doc.caret = std::max(0, doc.caret - 1);
        return false;
    case Qt::Key_Right:
        doc.caret = std::min(int(text.size()), doc.caret + 1);
        return false;
    case Qt::Key_Home:
        doc.caret = 0;
        return false;
    case Qt::Key_End:
        doc.caret = int(text.size());
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!field->multiline) {
            FocusNextField(doc, false);
            return false;
        }
        // The size does not depend on where the line break goes, so testing it at the end is
        // enough.
        if (!Fits(text + QLatin1Char('\n')))
            return false;
        text.insert(doc.caret++, QLatin1Char('\n'));
        return true;
    default:
        return false;
    }
}

bool FillText(ZelCpDocument& doc, const QString& typed)
{
    CpObject* field = FocusedField(doc);
    if (!field)
        return false;
    QString printable;
    for (QChar c : typed)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            printable += c;
    if (printable.isEmpty())
        return false;
    doc.caret = std::clamp(doc.caret, 0, int(field->text.size()));
    QString changed = field->text;
    changed.insert(doc.caret, printable);
    // Text that does not fit is refused whole, not cut, and field and caret stay as they were.
    if (!Fits(changed))
        return false;
    field->text = changed;
    // Counts the characters kept, not those typed, since control characters were dropped.
    doc.caret += int(printable.size());
    return true;
}

} // namespace coverpage
