/*
 * Checks number edits and, on a bad entry, shows a message over the edit's window before returning
 * the user to the selected text.
 */
#include "imaging/ui/DialogFields.h"

#include <QLineEdit>

#include "shell/ui/MessageBox.h"

namespace {
bool Refuse(QLineEdit* edit, const QString& text)
{
    MessageBox::Show(edit->window(), text, QMessageBox::Warning);
    edit->setFocus();
    edit->selectAll();
    return false;
}
} // namespace

bool ReadIntField(QLineEdit* edit, int minimum, int maximum, int& value)
{
    bool ok = false;
    // Parsed wider than int, so 3000000000 gets the range message instead of "not an integer". A
    // refusal leaves value unchanged.
    const long long number = edit->text().trimmed().toLongLong(&ok);
    if (!ok)
        return Refuse(edit, QStringLiteral("Please enter an integer."));
    if (number < minimum || number > maximum)
        return Refuse(edit, QStringLiteral("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum));
    value = int(number);
    return true;
}

bool RefuseField(QLineEdit* edit, const char* message)
{
    MessageBox::Show(edit->window(), QString::fromUtf8(message), QMessageBox::Critical);
    edit->setFocus();
    edit->selectAll();
    return false;
}
