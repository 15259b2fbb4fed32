/*
 * Passes feedback from list work to message boxes and the application cursor, mapping each notice
 * icon to its message box counterpart.
 */
#include "lists/ui/WidgetFeedback.h"

#include <QApplication>

#include "shell/ui/MessageBox.h"

void WidgetFeedback::Notice(const std::string& text, NoticeIcon icon)
{
    const QMessageBox::Icon shown = icon == NoticeIcon::Exclamation ? QMessageBox::Warning
        : icon == NoticeIcon::Stop                                  ? QMessageBox::Critical
                                                                    : QMessageBox::NoIcon;
    MessageBox::Show(m_window, QString::fromStdString(text), shown);
}

// Qt stacks override cursors, so each call with true needs a matching call with false to bring the
// former cursor back.
void WidgetFeedback::WaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Yes is the default button; an answer other than Yes counts as no.
bool AskYesNo(QWidget* window, const std::string& text)
{
    return MessageBox::Show(window, QString::fromStdString(text), QMessageBox::Question,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}
