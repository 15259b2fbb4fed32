/*
 * Finds mnemonic markers that reach the screen as plain "&" characters. LiteralTexts gathers what
 * a widget shows without mnemonic processing, HoldsSingleAmpersand judges each text, and
 * StrayAmpersands applies both to a window and its children. CheckWindowsWhile does this from a
 * timer while a command runs, then once more for the windows left visible.
 */
#include "tests/support/WindowTexts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QTextDocumentFragment>
#include <QTimer>

namespace {

// A text shown as it stands holds a marker: an "&" before a letter or digit, not doubled.
bool HoldsSingleAmpersand(const QString& shown)
{
    // A doubled "&&" is skipped as a pair: "A && B" passes, while in "&&&D" the third one counts.
    // "R & D" passes too, since a space follows, and so does an "&" at the very end.
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] != QLatin1Char('&'))
            continue;
        if (shown[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (shown[i + 1].isLetterOrNumber())
            return true;
    }
    return false;
}

// The texts the widget shows as they stand (no mnemonic processing).
QStringList LiteralTexts(QWidget* w)
{
    QStringList texts { w->toolTip(), w->statusTip() };
    if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
        texts << w->windowTitle();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Rich text is HTML, where "&amp;" is an entity, so it is judged by the plain text it
        // turns into. A plain label with a buddy is left out because there the "&" works as a
        // mnemonic.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich)
            texts << QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        else if (!label->buddy())
            texts << label->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        texts << edit->placeholderText(); // what is typed is data ("AT&K3"), not a caption
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
        for (int column = 0; column < view->model()->columnCount(); ++column)
            texts << view->model()->headerData(column, Qt::Horizontal).toString();
    }
    for (QAction* action : w->actions())
        texts << action->toolTip() << action->statusTip();
    return texts;
}

} // namespace

QStringList StrayAmpersands(QWidget* window)
{
    QStringList strays;
    QList<QWidget*> widgets { window };
    widgets += window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w != window && w->isWindow())
            continue; // a window of its own is checked as such
        for (const QString& text : LiteralTexts(w))
            if (HoldsSingleAmpersand(text))
                strays << QStringLiteral("%1 > %2 (%3): %4")
                              .arg(window->windowTitle(), w->objectName(), QLatin1String(w->metaObject()->className()),
                                  text);
    }
    return strays;
}

void CheckWindowsWhile(const std::function<void()>& command, QStringList& strays, QStringList& seen)
{
    // Keeps the 10 ms ticks from reporting the same window again and again; the pointers are only
    // compared, never followed.
    QSet<QWidget*> checked;
    auto check = [&](QWidget* window) {
        if (checked.contains(window))
            return;
        checked.insert(window);
        seen << window->windowTitle();
        strays << StrayAmpersands(window);
    };
    QTimer watcher;
    // Ticks come only while an event loop runs, such as the one a modal dialog starts inside
    // command().
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                check(window);
        // The closing is not tied to the checked set: a dialog shown a second time is not listed
        // again but must still be closed, or command() would not return.
        if (QPointer<QWidget> modal = QApplication::activeModalWidget()) {
            check(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
                dialog->reject();
            else
                modal->close();
        }
    });
    watcher.start(10);
    command();
    watcher.stop();
    // A window checked during the command and still visible is therefore listed twice in seen, and
    // its findings twice in strays.
    checked.clear(); // what the command left open is checked as it is now
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            check(window);
}
