/*
 * Shows a modal message box, or in test mode records its text and answers without a window. The
 * mode, the queued answers and the recorded texts are shared by all callers behind one mutex.
 * Switching the mode clears neither the queue nor the texts, so what one test leaves over is still
 * there for the next.
 */
#include "shell/ui/MessageBox.h"

#include <QApplication>
#include <deque>
#include <mutex>

namespace MessageBox {
namespace {
std::mutex g_mutex;
bool g_testMode = false;
std::deque<QMessageBox::StandardButton> g_answers;
QStringList g_shown;

// Walks the button bits from the lowest up, so the order is that of Qt's values and not of the
// screen: Ok comes before Cancel. An empty set gives NoButton.
QMessageBox::StandardButton FirstButton(QMessageBox::StandardButtons buttons)
{
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons & bit)
            return QMessageBox::StandardButton(bit);
    return QMessageBox::NoButton;
}
} // namespace

QMessageBox::StandardButton Show(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                 const QString& caption)
{
    {
        // The lock ends with this block, before the real box runs. Held during exec, it would
        // block any other box opened from the event loop.
        std::lock_guard lock(g_mutex);
        if (g_testMode) {
            g_shown << text;
            if (!g_answers.empty()) {
                // Queued answers are not compared with the buttons of the box, so a test has to
                // queue ones that fit.
                QMessageBox::StandardButton answer = g_answers.front();
                g_answers.pop_front();
                return answer;
            }
            return defaultButton != QMessageBox::NoButton ? defaultButton : FirstButton(buttons);
        }
    }
    QMessageBox box(icon, caption.isEmpty() ? QString::fromUtf8(kCaption) : caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void SetTestMode(bool on)
{
    std::lock_guard lock(g_mutex);
    g_testMode = on;
}

void QueueAnswer(QMessageBox::StandardButton answer)
{
    std::lock_guard lock(g_mutex);
    g_answers.push_back(answer);
}

QStringList TakeShownTexts()
{
    // Copy and clear happen under one lock, so no text recorded in between gets lost.
    std::lock_guard lock(g_mutex);
    QStringList shown = g_shown;
    g_shown.clear();
    return shown;
}

} // namespace MessageBox
