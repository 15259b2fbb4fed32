#pragma once

#include "lists/ContactsFeedback.h"

// Steps the progress bar of a pass over n items: after every item below 10, else after every
// tenth. The bar is hidden again when the pass ends, however it ends.
class ListProgress {
public:
    ListProgress(ListWorkFeedback& feedback, int range)
        : m_feedback(feedback)
        , m_step(range < 10 ? 1 : 10)
    {
        m_feedback.ProgressStart(range, m_step);
    }
    ~ListProgress() { m_feedback.ProgressEnd(); }
    ListProgress(const ListProgress&) = delete;
    ListProgress& operator=(const ListProgress&) = delete;

    void Done()
    {
        if (++m_done % m_step == 0)
            m_feedback.ProgressStep();
    }

private:
    ListWorkFeedback& m_feedback;
    int m_step;
    int m_done = 0;
};

// The wait cursor for as long as the object lives.
class BusyCursor {
public:
    explicit BusyCursor(ListWorkFeedback& feedback)
        : m_feedback(feedback)
    {
        m_feedback.WaitCursor(true);
    }
    ~BusyCursor() { m_feedback.WaitCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    ListWorkFeedback& m_feedback;
};
