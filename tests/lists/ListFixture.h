#pragma once

#include <string>
#include <vector>

#include "lists/ContactsFeedback.h"
#include "outside/listdb/ListDatabase.h"

// A database folder with its catalogues made, and lists filled in by the test.
class ListFixture {
public:
    // A fresh folder of that name under the test's temporary root.
    explicit ListFixture(const std::string& name);
    // The database folder a running program uses, its catalogues already there.
    struct AtFolder {
        std::string path;
    };
    explicit ListFixture(AtFolder folder);
    ~ListFixture();

    const std::string& Folder() const { return m_folder; }
    DBHANDLE FaxLists() const { return m_faxLists; }
    DBHANDLE AssignList() const { return m_assignList; }
    DBHANDLE RemoveLists() const { return m_removeLists; }

    // Creates the list (assigned to removeList) and stores the contacts in this order.
    void AddFaxList(const std::string& name, const std::vector<ContactRecord>& contacts,
        const std::string& removeList = "MASTERREMOVELIST");
    void AddRemoveList(const std::string& name, const std::vector<RemoveContactRecord>& contacts);
    // The list's contacts in record order.
    std::vector<ContactRecord> Contacts(const std::string& faxList) const;
    std::vector<RemoveContactRecord> Removed(const std::string& removeList) const;
    int CachedCount(const std::string& name, bool faxList) const;
    std::string PhoneBookPath(const std::string& faxList) const; // without extension
    std::string RemoveListPath(const std::string& removeList) const;

private:
    std::string m_folder;
    DBHANDLE m_faxLists = nullptr;
    DBHANDLE m_assignList = nullptr;
    DBHANDLE m_removeLists = nullptr;
};

// Feedback of a contacts window with the answers given in advance and the notices kept.
struct RecordedFeedback : ContactsFeedback {
    void Notice(const std::string& text, NoticeIcon) override { notices.push_back(text); }
    bool Ask(const std::string& text) override
    {
        questions.push_back(text);
        return answerYes;
    }
    std::optional<ContactCells> EditContact(const ContactCells& fields) override
    {
        editShown = fields;
        return edited;
    }
    std::optional<SearchRequest> AskSearch() override { return search; }
    std::optional<std::string> ChooseDestination(const char* helpTopic) override
    {
        topics.push_back(helpTopic);
        return destination;
    }
    bool ConfirmCopyToRemoveList(const std::string& removeList) override
    {
        confirmedRemoveList = removeList;
        return answerYes;
    }
    std::vector<int> SelectedRows() const override { return selection; }
    void SelectRows(const std::vector<int>& rows) override { selection = rows; }
    void ShowRow(int row) override { shown.push_back(row); }
    void Start(int range) override { progressRange = range; }
    void SetPosition(int) override { ++progressSteps; }
    void Finish() override { ++progressEnds; }
    void WaitCursor(bool) override { }

    std::vector<std::string> notices;
    std::vector<std::string> questions;
    std::vector<std::string> topics;
    bool answerYes = true;
    std::optional<ContactCells> edited;
    ContactCells editShown;
    std::optional<SearchRequest> search;
    std::optional<std::string> destination;
    std::string confirmedRemoveList;
    std::vector<int> selection;
    std::vector<int> shown;
    int progressRange = -1;
    int progressSteps = 0;
    int progressEnds = 0;
};
