#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lists/ListStore.h"

class DuplicateChooser;
class ListProgress;
class ProgressSteps;
class ListStoreMessages;

// The list that a combine, subtract or filter makes for its result (the new-list window).
struct NewListRequest {
    std::string name;
    std::string comment;
    std::string removeList;
};
// Asked at the point where the run needs the new list; nothing when the operator cancelled.
using AskNewList = std::function<std::optional<NewListRequest>()>;

struct CombineRequest {
    std::string first; // kept, or copied first into the new list
    std::string second; // added
    bool newList = false;
    bool removeDuplicates = false;
    bool letMeChoose = false;
};

struct SubtractRequest {
    std::string first; // the list the contacts are taken from
    std::string second; // the contacts to take out
    bool newList = false;
};

struct FilterRequest {
    std::string faxList;
    std::string removeList;
    bool newList = false;
};

struct ListRun {
    ListResult result = ListResult::Done;
    int count = 0; // the changed (first, filtered or de-duplicated) list's record count
    std::optional<NewListRequest> newList; // the list the run made
    int newCount = 0;
    bool letMeChoose = false; // the flag as the duplicate pass left it
};

// The bulk operations of the list windows: combine, subtract, filter and the duplicate
// removal. Each shows its own messages and steps the progress; none ends the program. A
// failure stops the run, removes a half-made new list and leaves every cached count equal
// to a count read from its list.
class ListOperations {
public:
    ListOperations(ListStore& store, ListStoreMessages& messages, ListProgress* progress);

    // Combine and subtract open FaxLists.dbf and AssignList.dbf for the run alone.
    ListRun Combine(const CombineRequest& request, const AskNewList& askNewList, DuplicateChooser* chooser);
    ListRun Subtract(const SubtractRequest& request, const AskNewList& askNewList);
    // The filter and the duplicate removal use the management window's open catalogues.
    ListRun Filter(DBHANDLE faxLists, DBHANDLE assignList, const FilterRequest& request, const AskNewList& askNewList);
    ListRun RemoveFaxListDuplicates(
        DBHANDLE faxLists, const std::string& name, bool letMeChoose, DuplicateChooser* chooser);
    ListRun RemoveRemoveListDuplicates(
        DBHANDLE removeLists, const std::string& name, bool letMeChoose, DuplicateChooser* chooser);

    // The messages of one way of making a new result list.
    struct NewListTexts {
        const char* invalidName;
        const char* phoneBookExists; // takes the phone book's path or name
        bool existsTakesPath;
        const char* createFailed;
        const char* openFailed;
    };

private:
    class RunTable;
    struct PhoneBook;
    struct NewList;
    struct TwoLists;
    // A list open for a duplicate removal, with the calls of its kind.
    struct DuplicateTable {
        DBHANDLE handle;
        int (*recordCount)(DBHANDLE, int*);
        ListResult (*pass)(DBHANDLE, int, bool*, DuplicateChooser*, ProgressSteps&);
        int (*pack)(DBHANDLE);
        DBHANDLE catalogue;
        ListResult (ListStore::*writeCount)(DBHANDLE, const std::string&, int);
        const char* catalogueFile;
    };
    // What both duplicate removals do with their open list: the pass, its messages, the pack
    // and the real count written back; nothing when a count cannot be read.
    std::optional<ListResult> RemoveDuplicatesFrom(
        const DuplicateTable& table, const std::string& name, DuplicateChooser* chooser, ListRun* run);
    // The messages of a cached count written back to its catalogue.
    void ReportCountWrite(ListResult written, const std::string& name, const char* catalogueFile);
    // The lists of a combine or subtract over the open catalogue and, for a new result list,
    // the assignment table and that list made; false after the message.
    bool OpenTwoLists(DBHANDLE faxLists, const std::string& first, const std::string& second, bool newList,
        const AskNewList& askNewList, TwoLists* lists, ListRun* run);
    // The end of a combine or subtract that went through: every list closed, the result's
    // count written back, the catalogue closed.
    ListRun FinishTwoLists(
        TwoLists& lists, RunTable& faxLists, PhoneBook& target, int count, const char* closeFailed, ListRun& run);
    bool OpenNamedPhoneBook(DBHANDLE faxLists, const std::string& name, PhoneBook* book);
    bool MakeNewList(DBHANDLE faxLists, DBHANDLE assignList, const AskNewList& askNewList, const NewListTexts& texts,
        NewList* made, ListRun* run);
    void UndoNewList(DBHANDLE faxLists, DBHANDLE assignList, NewList* made);
    bool CountOf(DBHANDLE phoneBook, const std::string& name, const char* failure, int* count);
    void Error(const std::string& text);

    ListStore& m_store;
    ListStoreMessages& m_messages;
    ListProgress* m_progress;
};
