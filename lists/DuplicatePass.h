#pragma once

#include <string>

#include "lists/ListStore.h"

class ProgressSteps;

// What the prompt shows of each of two records sharing a fax number.
struct DuplicateShown {
    std::string name;
    std::string company;
    std::string faxNumber;
};

enum class KeepRecord { Upper, Lower, Both };

struct DuplicateAnswer {
    KeepRecord keep = KeepRecord::Both; // Both: the prompt was cancelled
    bool doNotPrompt = false; // "Do not promp again in this search" was checked
};

// Asks the operator which of two records stays (the select-duplicate window).
class DuplicateChooser {
public:
    virtual ~DuplicateChooser() = default;
    virtual DuplicateAnswer Choose(const DuplicateShown& upper, const DuplicateShown& lower) = 0;
};

// Deletes the records of an open phone book or remove list that share a fax number (compared
// as written), record 1 to count of the numbering at the start, then packs. Without
// letMeChoose the record met first stays; with it the chooser decides, and a "do not prompt"
// answer clears letMeChoose for the rest of the pass. Done, ReadFailed or DeleteFailed.
ListResult DuplicatePassOverPhoneBook(
    DBHANDLE phoneBook, int count, bool* letMeChoose, DuplicateChooser* chooser, ProgressSteps& progress);
ListResult DuplicatePassOverRemoveList(
    DBHANDLE removeList, int count, bool* letMeChoose, DuplicateChooser* chooser, ProgressSteps& progress);
