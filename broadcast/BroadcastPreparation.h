#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "broadcast/PageImages.h"
#include "outside/listdb/ListDatabase.h"

class CBroadcast;

// What the preparation shows the operator: the setup dialog's message boxes, progress bar and
// status line, and the progress window of the copy into the broadcast.
class PreparationUi {
public:
    virtual ~PreparationUi() = default;
    virtual void Information(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void ShowListProgress(bool visible) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetProgressRange(int maximum, int step) = 0;
    virtual void StepProgress() = 0;
    virtual void ResetProgress() = 0;
    virtual void ShowCopyProgress(bool visible) = 0;
    virtual void SetCopyProgress(int percent) = 0;
    // Keeps the window alive during a long list.
    virtual void ProcessEvents() = 0;
};

enum class RemoveFilter { None, Master, Assigned };

// The setup dialog's choices at Send.
struct PreparationInput {
    std::string typedNumber;
    DBHANDLE faxLists = nullptr; // FaxLists.dbf, open while the dialog is shown
    DBHANDLE assignList = nullptr; // AssignList.dbf
    int listEntries = 0; // entries of the fax-list box
    std::vector<int> selectedLists; // FaxLists.dbf record numbers, in the box's order
    bool allOpenFiles = false;
    bool useCallingCard = false;
    bool useLocalAreaCodes = false;
    RemoveFilter filter = RemoveFilter::None;
    bool coverPage = false;
    bool coverTemplate = false;
    std::string coverFile;
    std::time_t start = -1;
    std::time_t end = -1;
    PageChoice pages;
    std::vector<DocumentPages> documents;
    bool coverOnly = false;
    // A phone-book test: the numbers are only dialled; no pages, cover or calling card, no
    // broadcast.log, contacts left as they are, each recipient's fax list kept.
    bool phoneBookTest = false;
    int dialTimeout = 30; // seconds, for the test
    bool removeBadNumbers = false;
};

// Fills the broadcast: recipients, folder, cover page, page files and logs. 1 when it is ready
// to be queued; 0 when it stopped (its message shown; the caller deletes the broadcast).
int PrepareRecipients(CBroadcast& b, const PreparationInput& input, PreparationUi& ui);

// "cl_" and the day, month, year, hour and minute of the time, no leading zeros.
std::string TemporaryPhoneBookName(std::time_t now);

// The enumeration state of AddRecipientCallback.
struct RecipientCopy {
    CBroadcast* broadcast = nullptr;
    DBHANDLE phoneBook = nullptr; // the temporary phone book
    PreparationUi* ui = nullptr;
    int counter = 0;
    int shownPercent = 0;
    const std::vector<std::string>* sourceOfRecord = nullptr; // fax list of each temporary record
};
// Copies one contact of the temporary phone book into the next recipient (context: a
// RecipientCopy).
int AddRecipientCallback(int recno, void* context);

inline constexpr const char* kDialStringTooLong
    = "The fax number \"%s\" is too long to be dialled with the dialing prefixes and calling card.";
