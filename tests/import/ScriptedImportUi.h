#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "import/ImportSheet.h"
#include "import/ImportUi.h"

// Answers an import's questions from a script and records what it was told. The worker runs
// on a thread of its own, as in the program.
class ScriptedImportUi : public ImportUi {
public:
    std::string file;
    std::deque<ImportAnswer> answers; // Yes once the script is used up
    std::deque<std::string> targets; // nothing (Cancel) once used up
    std::optional<int> delimiter = 0;
    std::function<WizardResult(ImportSheet&)> wizard = [](ImportSheet&) { return WizardResult::UseDefaults; };
    std::function<bool(ContactRecord&)> editContact = [](ContactRecord&) { return false; };
    std::function<void(ImportProgress&)> duringRun; // runs beside the worker

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> statistics;
    std::vector<std::string> wizardFirstRecord;

    void Message(const std::string& text, ImportIcon) override { messages.push_back(text); }
    ImportAnswer Ask(const std::string& text, bool) override;
    void Statistics(const std::string& text) override { statistics.push_back(text); }
    bool ChooseImportFile(ImportListKind, std::string* path) override;
    std::optional<int> ChooseDelimiter(ImportListKind) override { return delimiter; }
    std::optional<std::string> ChooseTargetList(ImportListKind) override;
    WizardResult RunWizard(ImportSheet& sheet, char) override;
    bool EditImportedContact(ContactRecord& record) override { return editContact(record); }
    bool EditImportedRemoveContact(RemoveContactRecord&) override { return false; }
    void RunWorker(const std::function<void()>& worker, ImportProgress& progress) override;
};
