#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include "lists/ContactsFeedback.h"
#include "lists/ui/BarProgress.h"

// Message boxes over a window, its progress bar (as the list windows drive theirs) and the
// wait cursor.
class WidgetFeedback : public ListWorkFeedback {
public:
    WidgetFeedback(QWidget* window, QProgressBar* progress)
        : m_window(window)
        , m_bar(progress)
    {
    }

    void Notice(const std::string& text, NoticeIcon icon) override;
    void Start(int range) override { m_bar.Start(range); }
    void SetPosition(int position) override { m_bar.SetPosition(position); }
    void Finish() override { m_bar.Finish(); }
    void WaitCursor(bool on) override;

private:
    QPointer<QWidget> m_window;
    BarProgress m_bar;
};

// The answer of a Yes/No question with the question icon.
bool AskYesNo(QWidget* window, const std::string& text);
