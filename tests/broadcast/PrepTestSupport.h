#pragma once

#include <memory>
#include <string>
#include <vector>

#include "broadcast/BroadcastPreparation.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "outside/imaging/PageImage.h"

// What the preparation showed, in order; questions are answered from `answers`.
class RecordingPrepUi final : public PreparationUi {
public:
    std::vector<std::string> shown; // "I: ", "E: ", "Q: " and the text
    std::vector<bool> answers;
    int steps = 0;
    std::vector<int> copyPercents;
    int processed = 0;
    void Information(const std::string& t) override { shown.push_back("I: " + t); }
    void Error(const std::string& t) override { shown.push_back("E: " + t); }
    bool AskYesNo(const std::string& t) override
    {
        shown.push_back("Q: " + t);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void SetWaitCursor(bool) override { }
    void ShowListProgress(bool) override { }
    void SetStatusText(const std::string& t) override { status.push_back(t); }
    void SetProgressRange(int, int) override { }
    void StepProgress() override { ++steps; }
    void ResetProgress() override { }
    void ShowCopyProgress(bool) override { }
    void SetCopyProgress(int p) override { copyPercents.push_back(p); }
    void ProcessEvents() override { ++processed; }
    std::vector<std::string> status;
};

class SilentListMessages final : public ListStoreMessages {
public:
    void Warning(const std::string&) override { }
    void Error(const std::string&) override { }
};

struct TestContact {
    std::string name, company, fax;
};

// A list database in <dataFolder>/Database with the catalogues open as the setup dialog has them.
class TestListDatabase {
public:
    explicit TestListDatabase(const std::string& dataFolder);
    ~TestListDatabase();
    // A fax list with the contacts; its FaxLists.dbf record number.
    int AddFaxList(const std::string& name, const std::vector<TestContact>& contacts,
        const std::string& removeList = "MASTERREMOVELIST");
    void AddRemoveList(const std::string& name, const std::vector<std::string>& faxNumbers);
    void AddToMasterRemoveList(const std::vector<std::string>& faxNumbers);
    ContactRecord Contact(const std::string& list, int recno);
    int FaxListRecord(const std::string& name);

    std::string folder; // ends with "/"
    DBHANDLE faxLists = nullptr;
    DBHANDLE assignList = nullptr;

private:
    void AddRemoveEntries(const std::string& path, const std::vector<std::string>& faxNumbers);
    SilentListMessages m_messages;
    std::unique_ptr<ListStore> m_store;
};

// A bilevel page of the fax width and 400 rows at 204 x 196 dpi with a 20-row black bar at
// barRow.
imaging::PageImage FaxPage(int barRow);

// Today in the lists' stored form.
std::string TodayStored();
