#pragma once

#include <string>

#include "lists/ContactsFeedback.h"

// How the list store speaks to the operator; the list management windows pass their
// message boxes in, tests record the texts.
class ListStoreMessages {
public:
    virtual ~ListStoreMessages() = default;
    virtual void Warning(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
};

// The store's messages as notices of a window's feedback.
class FeedbackStoreMessages : public ListStoreMessages {
public:
    explicit FeedbackStoreMessages(ListWorkFeedback& feedback)
        : m_feedback(feedback)
    {
    }
    void Warning(const std::string& text) override { m_feedback.Notice(text, NoticeIcon::Exclamation); }
    void Error(const std::string& text) override { m_feedback.Notice(text, NoticeIcon::Stop); }

private:
    ListWorkFeedback& m_feedback;
};
