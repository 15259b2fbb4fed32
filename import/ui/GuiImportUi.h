#pragma once

#include "import/ImportUi.h"

class QWidget;

// The program's side of an import: its dialogs and message boxes, owned by the main window.
// Calls from the import's worker thread are carried to the user-interface thread and wait
// there for the operator's answer.
class GuiImportUi : public ImportUi {
public:
    explicit GuiImportUi(QWidget* owner)
        : m_owner(owner)
    {
    }

    void Message(const std::string& text, ImportIcon icon) override;
    ImportAnswer Ask(const std::string& text, bool withCancel) override;
    void Statistics(const std::string& text) override;
    bool ChooseImportFile(ImportListKind kind, std::string* path) override;
    std::optional<int> ChooseDelimiter(ImportListKind kind) override;
    std::optional<std::string> ChooseTargetList(ImportListKind kind) override;
    WizardResult RunWizard(ImportSheet& sheet, char delimiter) override;
    bool EditImportedContact(ContactRecord& record) override;
    bool EditImportedRemoveContact(RemoveContactRecord& record) override;
    void RunWorker(const std::function<void()>& worker, ImportProgress& progress) override;

private:
    QWidget* m_owner;
};
