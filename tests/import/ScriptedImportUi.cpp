/*
 * Plays the import's dialogs from queues a test fills beforehand, and keeps the questions asked
 * for checking afterwards.
 */
#include "tests/import/ScriptedImportUi.h"

#include <thread>

ImportAnswer ScriptedImportUi::Ask(const std::string& text, bool)
{
    questions.push_back(text);
    if (answers.empty())
        return ImportAnswer::Yes;
    ImportAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedImportUi::ChooseImportFile(ImportListKind, std::string* path)
{
    *path = file;
    return !file.empty();
}

std::optional<std::string> ScriptedImportUi::ChooseTargetList(ImportListKind)
{
    if (targets.empty())
        return std::nullopt;
    std::string name = targets.front();
    targets.pop_front();
    return name;
}

WizardResult ScriptedImportUi::RunWizard(ImportSheet& sheet, char)
{
    // Cleared first, so that after a second wizard run only the latest sheet's fields remain.
    wizardFirstRecord.clear();
    for (int i = 0; i < sheet.split.Count(); ++i)
        wizardFirstRecord.emplace_back(sheet.split.Field(i));
    return wizard(sheet);
}

void ScriptedImportUi::RunWorker(const std::function<void()>& worker, ImportProgress& progress)
{
    // The worker is started before the hook and joined after it, so duringRun can act on a live
    // import.
    std::thread thread(worker);
    if (duringRun)
        duringRun(progress);
    thread.join();
}
