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
    void Start(int range) override;
    void SetPosition(int position) override;
    void Finish() override;
    void WaitCursor(bool on) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QProgressBar> m_progress;
};

// The answer of a Yes/No question with the question icon.
bool AskYesNo(QWidget* window, const std::string& text);
