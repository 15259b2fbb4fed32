#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "import/ImportFields.h"

struct ContactRecord;
struct RemoveContactRecord;
struct FieldMapping;
class SplitFields;
class ImportSheet;

enum class ImportIcon { Information, Question, Exclamation, Stop };
enum class ImportAnswer { Yes, No, Cancel };
enum class WizardResult { Finish, UseDefaults, Cancel };

// What the worker and the progress window share: the stop flag and the lines done.
struct ImportProgress {
    std::atomic<bool> stop { false };
    std::atomic<int64_t> linesDone { 0 };
};

// How an import speaks to the operator. The program shows dialogs (from the worker thread
// too: those calls wait for the answer); tests answer from a script.
class ImportUi {
public:
    virtual ~ImportUi() = default;

    virtual void Message(const std::string& text, ImportIcon icon) = 0;
    virtual ImportAnswer Ask(const std::string& text, bool withCancel) = 0;
    virtual void Statistics(const std::string& text) = 0;

    // The open-file dialog; false when the operator cancels.
    virtual bool ChooseImportFile(ImportListKind kind, std::string* path) = 0;
    // The delimiter of a file that is neither a plain list nor a header file: 0 comma,
    // 1 space, 2 TAB; nothing when the operator cancels.
    virtual std::optional<int> ChooseDelimiter(ImportListKind kind) = 0;
    // The target list, typed or chosen; nothing when the operator cancels.
    virtual std::optional<std::string> ChooseTargetList(ImportListKind kind) = 0;
    // The field-position wizard over the first record; it fills the sheet's pages and, when
    // its last page was reached, the sheet's two choices.
    virtual WizardResult RunWizard(ImportSheet& sheet, char delimiter) = 0;
    // The change-contact dialog for a record whose fax number is not valid; false on Cancel.
    virtual bool EditImportedContact(ContactRecord& record) = 0;
    virtual bool EditImportedRemoveContact(RemoveContactRecord& record) = 0;

    // Runs the worker off the user-interface thread behind the "Import Statistics" progress
    // window and returns when it has ended; the window's Cancel sets progress.stop.
    virtual void RunWorker(const std::function<void()>& worker, ImportProgress& progress) = 0;
};
