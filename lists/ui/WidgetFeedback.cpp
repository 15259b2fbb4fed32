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

void WidgetFeedback::ProgressStart(int range, int step)
{
    if (!m_progress)
        return;
    m_step = step;
    m_progress->setRange(0, std::max(range, 1));
    m_progress->setValue(0);
    m_progress->show();
}

void WidgetFeedback::ProgressStep()
{
    if (m_progress)
        m_progress->setValue(std::min(m_progress->value() + m_step, m_progress->maximum()));
}

void WidgetFeedback::ProgressEnd()
{
    if (!m_progress)
        return;
    m_progress->setValue(0);
    m_progress->hide();
}

void WidgetFeedback::WaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool AskYesNo(QWidget* window, const std::string& text)
{
    return MessageBox::Show(window, QString::fromStdString(text), QMessageBox::Question,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}
