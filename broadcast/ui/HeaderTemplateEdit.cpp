/*
 * Keeps tags as ordinary characters of the document, marked by a custom format property from which
 * TagSpans works out the tag ranges each time they are needed. There is no second list to keep in
 * step, so loading, reading back, inserting and deleting tags all rely on that property. Typing,
 * deleting keys, input method commits and pastes are tested by mayReplace before the text changes.
 * Insertions then use the plain format, so that text typed next to a tag does not become part of
 * it.
 */
#include "broadcast/ui/HeaderTemplateEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Holds the tag's index in g_HeaderTextCodes. This property makes a tag; bold and red are only its
// look.
constexpr int kCodeProperty = QTextFormat::UserProperty + 1;

QTextCharFormat TagFormat(int code)
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setForeground(QColor(255, 0, 0));
    f.setProperty(kCodeProperty, code);
    return f;
}

QTextCharFormat PlainFormat() { return QTextCharFormat(); }

// Where each tag of the text stands: [begin, end) and its code.
struct TagSpan {
    int begin;
    int end;
    int code;
};

// The walk follows document order, so the spans come out ascending and without overlap, which
// segments() depends on.
std::vector<TagSpan> TagSpans(const QTextDocument* doc)
{
    std::vector<TagSpan> spans;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment frag = it.fragment();
            if (!frag.charFormat().hasProperty(kCodeProperty))
                continue;
            int code = frag.charFormat().intProperty(kCodeProperty);
            // Two equal tags side by side share one fragment.
            int length = int(qstrlen(g_HeaderTextCodes[code].tag));
            // A 4-character tag in a fragment at 10 with length 8 gives [10, 14) and [14, 18). A
            // tag must not be empty, or the loop would not advance.
            for (int at = frag.position(); at + length <= frag.position() + frag.length(); at += length)
                spans.push_back({at, at + length, code});
        }
    return spans;
}

} // namespace

HeaderTemplateEdit::HeaderTemplateEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setAcceptDrops(false);
    // A context menu's Cut or Delete would change the text without passing keyPressEvent, where
    // the tags are guarded.
    setContextMenuPolicy(Qt::NoContextMenu);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::NoWrap);
}

void HeaderTemplateEdit::setSegments(const std::vector<HeaderSegment>& segments)
{
    clear();
    QTextCursor c(document());
    for (const HeaderSegment& s : segments)
        c.insertText(QString::fromStdString(s.text), s.code >= 0 ? TagFormat(s.code) : PlainFormat());
    setCurrentCharFormat(PlainFormat());
}

std::vector<HeaderSegment> HeaderTemplateEdit::segments() const
{
    std::vector<HeaderSegment> out;
    const QString all = toPlainText();
    // Everything before this position is already in the result. For "ab", a 3-character tag and
    // "c", the span [2, 5) yields "ab" and the tag, and the rest yields "c". Neighbouring tags get
    // no empty text between them.
    int at = 0;
    for (const TagSpan& span : TagSpans(document())) {
        if (span.begin > at)
            out.push_back({all.mid(at, span.begin - at).toStdString(), -1});
        out.push_back({g_HeaderTextCodes[span.code].tag, span.code});
        at = span.end;
    }
    if (at < all.size())
        out.push_back({all.mid(at).toStdString(), -1});
    return out;
}

bool HeaderTemplateEdit::isProtected(int position) const
{
    for (const TagSpan& span : TagSpans(document()))
        if (position >= span.begin && position < span.end)
            return true;
    return false;
}

// An empty document still counts one character, its closing paragraph separator.
int HeaderTemplateEdit::textLength() const { return document()->characterCount() - 1; }

bool HeaderTemplateEdit::insertTag(int code)
{
    QTextCursor c = textCursor();
    const QString tag = QString::fromUtf8(g_HeaderTextCodes[code].tag);
    // The selection will be replaced, so its length is free again: with 250 characters, 10 of them
    // selected, a tag of 16 just fits and one of 17 does not.
    if (textLength() - (c.selectionEnd() - c.selectionStart()) + tag.size() > kTextLimit)
        return false;
    c.insertText(tag, TagFormat(code));
    setTextCursor(c);
    // Must follow setTextCursor, since a caret behind the tag takes over the tag's format.
    setCurrentCharFormat(PlainFormat());
    return true;
}

bool HeaderTemplateEdit::deleteTagAtCaret()
{
    const int caret = textCursor().position();
    for (const TagSpan& span : TagSpans(document()))
        if (caret >= span.begin && caret < span.end) {
            QTextCursor c(document());
            c.setPosition(span.begin);
            c.setPosition(span.end, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            setTextCursor(c);
            setCurrentCharFormat(PlainFormat());
            return true;
        }
    return false;
}

bool HeaderTemplateEdit::mayReplace(int from, int to, int count) const
{
    if (textLength() - (to - from) + count > kTextLimit)
        return false;
    for (const TagSpan& span : TagSpans(document())) {
        // For a tag at [5, 9), replacing [4, 6) is refused, and so is [4, 10), which covers it
        // whole; inserting at 5 or 9 is allowed.
        bool removesPart = from < span.end && to > span.begin;
        bool insertsInside = from == to && from > span.begin && from < span.end;
        if (removesPart || insertsInside)
            return false;
    }
    return true;
}

bool HeaderTemplateEdit::mayType(const QString& text) const
{
    QTextCursor c = textCursor();
    return mayReplace(c.selectionStart(), c.selectionEnd(), int(text.size()));
}

void HeaderTemplateEdit::keyPressEvent(QKeyEvent* event)
{
    QTextCursor c = textCursor();
    const int from = c.selectionStart(), to = c.selectionEnd();
    bool allowed = true;
    if (event == QKeySequence::Cut || event == QKeySequence::Delete || event->key() == Qt::Key_Delete) {
        allowed = from != to ? mayReplace(from, to, 0) : mayReplace(from, from + 1, 0);
    } else if (event->key() == Qt::Key_Backspace) {
        // At the start of the text there is nothing to remove, so the key passes without a beep.
        allowed = from != to ? mayReplace(from, to, 0) : from == 0 || mayReplace(from - 1, from, 0);
    } else if (event == QKeySequence::Paste) {
        allowed = true; // checked in insertFromMimeData
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        allowed = mayType(event->text());
        setCurrentCharFormat(PlainFormat()); // typed text never takes a tag's look
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        allowed = false; // one line
    }
    if (!allowed) {
        QApplication::beep();
        // Accepted so that the key goes no further; an ignored Return would reach the dialog and
        // could press its default button.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void HeaderTemplateEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text still being composed has an empty commit string and passes; it is checked once it is
    // committed.
    if (!event->commitString().isEmpty() && !mayType(event->commitString())) {
        event->accept();
        return;
    }
    setCurrentCharFormat(PlainFormat());
    QTextEdit::inputMethodEvent(event);
}

bool HeaderTemplateEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void HeaderTemplateEdit::insertFromMimeData(const QMimeData* source)
{
    QString text = source->text();
    // Done before the check, so the limit applies to what is really inserted: "a\r\nb" becomes "a
    // b", 3 characters. A text that does not fit is refused whole, not cut.
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!mayType(text)) {
        QApplication::beep();
        return;
    }
    textCursor().insertText(text, PlainFormat());
}
