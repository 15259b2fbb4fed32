#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lists/ContactRows.h"
#include "lists/ListProgress.h"

enum class NoticeIcon { None, Exclamation, Stop };

struct SearchRequest {
    std::string pattern; // at most 63 characters
    int searchBy = 0; // 0 fax number, 1 contact name, 2 company name
};

// What a window shows while a list operation runs: message boxes, its progress bar and the
// wait cursor.
class ListWorkFeedback : public ListProgress {
public:
    virtual void Notice(const std::string& text, NoticeIcon icon) = 0;
    virtual void WaitCursor(bool on) = 0;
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

// What a contacts window does for the commands of its model besides: questions, the dialogs
// a command opens and the selection. Tests answer it.
class ContactsFeedback : public ListWorkFeedback {
public:
    // Yes (true) or No, with the question icon.
    virtual bool Ask(const std::string& text) = 0;

    // The Change dialog filled with the row's editable texts; nothing on Cancel.
    virtual std::optional<ContactCells> EditContact(const ContactCells& fields) = 0;
    virtual std::optional<SearchRequest> AskSearch() = 0;
    // The destination chooser with that help topic; the chosen list's name or nothing.
    virtual std::optional<std::string> ChooseDestination(const char* helpTopic) = 0;
    // The confirmation of a copy into the fax list's assigned remove list.
    virtual bool ConfirmCopyToRemoveList(const std::string& removeList) = 0;

    // Selected rows, ascending.
    virtual std::vector<int> SelectedRows() const = 0;
    virtual void SelectRows(const std::vector<int>& rows) = 0;
    // Scrolls the row into view and gives the list the focus.
    virtual void ShowRow(int row) = 0;
};

// The model's rows change; a Qt model passes this on to its views.
class ContactRowsObserver {
public:
    virtual ~ContactRowsObserver() = default;
    virtual void BeforeInsert(int row) = 0;
    virtual void AfterInsert() = 0;
    virtual void BeforeRemove(int row) = 0;
    virtual void AfterRemove() = 0;
    // Every row may have changed (filled, refilled, sorted).
    virtual void BeforeReset() = 0;
    virtual void AfterReset() = 0;
    virtual void RowChanged(int row) = 0;
};
