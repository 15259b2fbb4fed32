#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include "lists/ContactsFeedback.h"

// Message boxes over a window, its progress bar and the wait cursor.
class WidgetFeedback : public ListWorkFeedback {
public:
    WidgetFeedback(QWidget* window, QProgressBar* progress)
        : m_window(window)
        , m_progress(progress)
    {
    }

    void Notice(const std::string& text, NoticeIcon icon) override;
    void ProgressStart(int range, int step) override;
    void ProgressStep() override;
    void ProgressEnd() override;
    void WaitCursor(bool on) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QProgressBar> m_progress;
    int m_step = 1;
};

// The answer of a Yes/No question with the question icon.
bool AskYesNo(QWidget* window, const std::string& text);
