#pragma once

#include <QPoint>
#include <QString>

#include "outside/coverpage/ZelCpDocument.h"

// Typing into the text fields of a template: which field has the caret, where the caret
// stands, and what a key does there. Works on page units, without any window.
namespace coverpage {

// The topmost object at a page point, or -1.
int HitTest(const CpTemplate& tpl, QPoint page);

// Puts the caret at the end of the field at the point; another object or none clears the
// caret. Returns the object hit (-1 for none).
int FocusAt(ZelCpDocument& doc, QPoint page);
void FocusNextField(ZelCpDocument& doc, bool backwards);

// A key (Qt::Key) in the focused field: editing and caret keys, Tab between fields, Return a
// new line in a multi-line field and the next field elsewhere. True when the text changed.
bool FillKey(ZelCpDocument& doc, int key, bool shift);
// Typed characters at the caret; control characters are ignored and the field's text never
// grows past what its buffer holds. True when the text changed.
bool FillText(ZelCpDocument& doc, const QString& typed);

} // namespace coverpage
