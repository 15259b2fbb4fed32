#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>

#include "lists/ListProgress.h"

// A bulk pass's progress on a window's progress bar, under the wait cursor. The window is
// painted again every few hundredths of a second, so a long pass never freezes it; the
// operator's input waits until the pass has ended.
class BarProgress : public ListProgress {
public:
    explicit BarProgress(QProgressBar* bar)
        : m_bar(bar)
    {
    }
    void Start(int range) override;
    void SetPosition(int position) override;
    void Finish() override;

private:
    QPointer<QProgressBar> m_bar;
    QElapsedTimer m_sinceEvents;
    bool m_cursor = false;
};

// The wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
