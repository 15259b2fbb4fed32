/*
 * Runs the operations that build or shrink whole contact lists: joining two fax lists, taking one
 * out of another, filtering by a remove list and deleting duplicates. A run finds the list's row
 * in a catalogue, opens its table, walks the records by number, then counts what is left and
 * stores that count in the row. The result goes into a new list or into the existing one; a failed
 * run takes a new list out again, while changes already made in place stay. Bulk mode ends before
 * a table is packed or closed.
 */
#include "lists/ListOperations.h"

#include <utility>

#include "lists/BulkMode.h"
#include "lists/DuplicatePass.h"
#include "lists/ListFiles.h"
#include "lists/ListNames.h"
#include "lists/ListProgress.h"
#include "lists/ListStoreMessages.h"
#include "lists/RecordFields.h"

namespace {

constexpr const char* kSameLists
    = "The two fax lists selected are identical.\nYou must select two different fax lists.";
constexpr const char* kCountFailed = "Error accessing the '%s' database,";

// The new-list messages of combine and subtract, and those of the filter.
constexpr ListOperations::NewListTexts kResultListTexts { "The file name '%s' is not valid",
    "'%s' filter database already exists.", true, "Error opening '%s' database.", "Error opening '%s' database." };
constexpr ListOperations::NewListTexts kFilterListTexts { "The file name '%s' is not valid",
    "The Phone Book  '%s' is already exists", false, "Error in create '%s' Phone Book.",
    "Error opening the '%s' Phone Book." };

} // namespace

// A catalogue or assignment table opened for one run and closed at its end.
class ListOperations::RunTable {
public:
    // Takes over an open handle, or null when the open failed. The kind has to match the table,
    // because Database_Close is given it.
    RunTable(DBHANDLE handle, int kind)
        : m_handle(handle)
        , m_kind(kind)
    {
    }
    // Early returns rely on this to close the table. The result is dropped here, so code that
    // reports a failed close calls Close itself.
    ~RunTable() { Close(); }
    RunTable(const RunTable&) = delete;
    RunTable& operator=(const RunTable&) = delete;
    DBHANDLE get() const { return m_handle; }
    void Reset(DBHANDLE handle)
    {
        Close();
        m_handle = handle;
    }
    bool Close()
    {
        // The handle is cleared before the close, so a later Close or the destructor does nothing
        // and reports success, as it does for null.
        DBHANDLE handle = std::exchange(m_handle, nullptr);
        return !handle || Database_Close(handle, m_kind) == kListDbOk;
    }

private:
    DBHANDLE m_handle;
    int m_kind;
};

// A fax list's phone book with the name its messages use. It owns the handle and closes it on
// destruction; copying is barred so that one handle is not closed twice.
struct ListOperations::PhoneBook {
    std::string name;
    std::string path; // without extension
    DBHANDLE handle = nullptr;
    PhoneBook() = default;
    PhoneBook(const PhoneBook&) = delete;
    PhoneBook& operator=(const PhoneBook&) = delete;
    ~PhoneBook() { Close(); }
    bool Close() { return !handle || CL_ClosePhoneBook(std::exchange(handle, nullptr)) == kListDbOk; }
};

struct ListOperations::NewList : PhoneBook {
    NewListRequest request;
    // True from the moment the row, phone book and assignment exist until UndoNewList takes them
    // out; it does not say that the handle is open.
    bool made = false;
};

// What combine and subtract hold open together. When they work in place, assignList and made stay
// empty, and closing them does nothing.
struct ListOperations::TwoLists {
    PhoneBook first;
    PhoneBook second;
    RunTable assignList { nullptr, kKindAssignList };
    NewList made;
};

ListOperations::ListOperations(ListStore& store, ListStoreMessages& messages, ListProgress* progress)
    : m_store(store)
    , m_messages(messages)
    , m_progress(progress)
{
}

void ListOperations::Error(const std::string& text)
{
    m_messages.Error(text);
}

bool ListOperations::CountOf(DBHANDLE phoneBook, const std::string& name, const char* failure, int* count)
{
    if (CL_GetRecCount(phoneBook, count) == kListDbOk)
        return true;
    Error(WithName(failure, name));
    return false;
}

// Finds a fax list's row, tests its phone book and opens it.
bool ListOperations::OpenNamedPhoneBook(DBHANDLE faxLists, const std::string& name, PhoneBook* book)
{
    // The result of the run is not touched here: Combine and Subtract set ReadFailed beforehand,
    // and that stands when this returns false.
    FaxListEntry row;
    book->name = name;
    if (ListStore::FindFaxList(faxLists, name, &row) != ListResult::Done
        || !PhoneBookPathOf(m_store.Folder(), row, &book->path)) {
        Error("Error in FaxLists.dbf");
        return false;
    }
    if (!CL_PhoneBookExists(book->path.c_str())) {
        Error(WithName("Cannot open '%s' database.", name));
        return false;
    }
    int error = 0;
    book->handle = CL_OpenPhoneBook(book->path.c_str(), &error);
    if (!book->handle) {
        Error(WithName("Error opening '%s' database.", name));
        return false;
    }
    return true;
}

// Asks for the new list and makes it whole at once (row, phone book, assignment), so that a
// run that stops later can take it out again and no half-made list blocks its name.
bool ListOperations::MakeNewList(DBHANDLE faxLists, DBHANDLE assignList, const AskNewList& askNewList,
    const NewListTexts& texts, NewList* made, ListRun* run)
{
    std::optional<NewListRequest> request = askNewList();
    if (!request) {
        run->result = ListResult::Cancelled;
        return false;
    }
    // The trimmed name goes back into the request, so that the file path, the catalogue row and
    // the request returned to the caller agree.
    request->name = TrimListName(request->name);
    made->request = *request;
    made->name = request->name;
    made->path = m_store.TablePath(request->name);
    // Stands for each failure below, including a new list that was created but could not be
    // opened, until the end sets Done.
    run->result = ListResult::Refused;
    if (CheckListName(request->name) != ListNameCheck::Ok) {
        Error(WithName(texts.invalidName, request->name));
        return false;
    }
    // A phone book already on disk is refused before anything is created, so undoing a failed run
    // does not delete a list that was there before.
    if (CL_PhoneBookExists(made->path.c_str())) {
        Error(WithName(texts.phoneBookExists, texts.existsTakesPath ? made->path : request->name));
        return false;
    }
    // OpenTwoLists passes the handle on untested, so a failed open of the assignment table shows
    // up here as null.
    if (!assignList) {
        Error(WithName("Error opening the '%s' database.", kAssignListFile));
        return false;
    }
    switch (m_store.CreateFaxList(faxLists, assignList, request->name, request->comment, request->removeList)) {
    case ListResult::Done:
        break;
    case ListResult::NameTaken:
        Error(WithName("Cannot create list. List '%s' already exists.", request->name));
        return false;
    case ListResult::AssignmentFailed:
        Error(WithName("Error opening the '%s' database.", kAssignListFile));
        return false;
    default:
        Error(WithName(texts.createFailed, request->name));
        return false;
    }
    // Set before the open, because UndoNewList does nothing without it and a failed open has to
    // take the list out again.
    made->made = true;
    int error = 0;
    made->handle = CL_OpenPhoneBook(made->path.c_str(), &error);
    if (!made->handle) {
        Error(WithName(texts.openFailed, request->name));
        UndoNewList(faxLists, assignList, made);
        return false;
    }
    run->result = ListResult::Done;
    return true;
}

void ListOperations::UndoNewList(DBHANDLE faxLists, DBHANDLE assignList, NewList* made)
{
    // Makes the call harmless in a run that stopped before the list was created or that has
    // already undone it.
    if (!made->made)
        return;
    // The phone book is closed first, since DeleteFaxList goes on to delete its files.
    made->Close();
    bool filesDeleted = false;
    m_store.DeleteFaxList(faxLists, assignList, made->name, &filesDeleted);
    made->made = false;
}

namespace {

// Reads every contact of a phone book and adds it to another; a contact already stored
// there is passed over. False after the message when a read or an add fails.
bool CopyContacts(DBHANDLE from, int count, DBHANDLE to, const std::string& toName, ProgressSteps& progress,
    ListStoreMessages& messages)
{
    // Deleted slots are skipped but still advance the progress, so the steps of a full copy add up
    // to count.
    for (int recno = 1; recno <= count; ++recno) {
        ContactRecord contact;
        int read = CL_GetItem(from, &contact, recno);
        if (read == kListDbOk) {
            int error = 0;
            CL_AddItem(to, &contact, &error, 0);
            // The outcome is taken from error, not from the return value of CL_AddItem.
            if (error != kListDbOk && error != kListDbAlreadyStored) {
                messages.Error(WithName(kCountFailed, toName));
                return false;
            }
        } else if (read != kListDbDeletedRecord) {
            messages.Error(WithName(kCountFailed, toName));
            return false;
        }
        progress.Advance();
    }
    return true;
}

// After a run that stopped half way, the list's cached count still equals what it holds.
void SettleCount(ListStore& store, DBHANDLE faxLists, const std::string& name, DBHANDLE phoneBook)
{
    // A null handle or a failed count leaves the number already in the catalogue as it is.
    int count = 0;
    if (phoneBook && CL_GetRecCount(phoneBook, &count) == kListDbOk)
        store.WriteFaxListCount(faxLists, name, count);
}

} // namespace

bool ListOperations::OpenTwoLists(DBHANDLE faxLists, const std::string& first, const std::string& second, bool newList,
    const AskNewList& askNewList, TwoLists* lists, ListRun* run)
{
    // The second book is not tried when the first fails; whatever was opened is closed when the
    // caller's lists goes out of scope.
    if (!OpenNamedPhoneBook(faxLists, first, &lists->first) || !OpenNamedPhoneBook(faxLists, second, &lists->second))
        return false;
    if (!newList)
        return true;
    int error = 0;
    lists->assignList.Reset(AssignList_DatabaseOpen(m_store.TablePath(kAssignListFile).c_str(), &error, "A_FAXLIST"));
    return MakeNewList(faxLists, lists->assignList.get(), askNewList, kResultListTexts, &lists->made, run);
}

ListRun ListOperations::FinishTwoLists(
    TwoLists& lists, RunTable& faxLists, PhoneBook& target, int count, const char* closeFailed, ListRun& run)
{
    // The target is either first or made, told apart by address; this decides which count of the
    // run is filled.
    const bool newList = &target == &lists.made;
    // Closing here rather than in the destructors lets a failure be reported. In place, made has
    // no handle and its Close succeeds at once. The cast gives the pointers one type, which the
    // braced list needs.
    for (PhoneBook* book : { &lists.first, &lists.second, static_cast<PhoneBook*>(&lists.made) })
        if (!book->Close())
            Error(WithName(closeFailed, book->name));
    // The contacts are in place by now, so a failed count write, like a failed close, is shown but
    // the run still ends as Done.
    if (m_store.WriteFaxListCount(faxLists.get(), target.name, count) != ListResult::Done)
        Error(WithName("Error writing in the '%s' database.", target.name));
    if (!faxLists.Close())
        Error(WithName("Error closing the '%s' database.", kFaxListsFile));
    run.result = ListResult::Done;
    (newList ? run.newCount : run.count) = count;
    if (newList)
        run.newList = lists.made.request;
    return run;
}

ListRun ListOperations::Combine(const CombineRequest& request, const AskNewList& askNewList, DuplicateChooser* chooser)
{
    ListRun run;
    // Copied at once, so that a run that ends before the duplicate pass hands the setting back
    // unchanged.
    run.letMeChoose = request.letMeChoose;
    int error = 0;
    RunTable faxLists(FaxListsDatabase_Open(m_store.TablePath(kFaxListsFile).c_str(), &error), kKindFaxLists);
    run.result = ListResult::ReadFailed;
    if (!faxLists.get()) {
        Error(WithName("Error opening the '%s' database.", kFaxListsFile));
        return run;
    }
    // Adding a list to itself in place is refused. With a new list the same name may be given
    // twice, as the sources are then just read.
    if (!request.newList && request.first == request.second) {
        Error(kSameLists);
        run.result = ListResult::Refused;
        return run;
    }
    TwoLists lists;
    if (!OpenTwoLists(faxLists.get(), request.first, request.second, request.newList, askNewList, &lists, &run))
        return run;
    PhoneBook& first = lists.first;
    PhoneBook& second = lists.second;
    RunTable& assignList = lists.assignList;
    NewList& made = lists.made;
    // Refers to first or to the PhoneBook part of made, so the copy, the duplicate pass and the
    // final count need not know which of them it is.
    PhoneBook& target = request.newList ? made : first;
    // Declared after lists, so it is destroyed before their handles are closed.
    BulkMode bulk;

    // Bulk mode ends while the handles are still open, because UndoNewList closes the new one. In
    // place, the contacts copied so far stay in first, and its stored count is brought in line
    // with them.
    auto fail = [&](ListResult result) {
        bulk.End();
        if (request.newList)
            UndoNewList(faxLists.get(), assignList.get(), &made);
        else
            SettleCount(m_store, faxLists.get(), first.name, first.handle);
        run.result = result;
        return run;
    };
    int firstCount = 0, secondCount = 0;
    if (!CountOf(first.handle, first.name, kCountFailed, &firstCount)
        || !CountOf(second.handle, second.name, kCountFailed, &secondCount))
        return fail(ListResult::ReadFailed);
    {
        // A new list takes in both books, while in place just the second is read: with 300 and 200
        // records the range is 500 or 200. A duplicate pass, which reports to the same progress,
        // doubles it.
        int range = request.newList ? firstCount + secondCount : secondCount;
        ProgressSteps progress(m_progress, request.removeDuplicates ? 2 * range : range);
        for (PhoneBook* book : { &first, &second, &target })
            bulk.PhoneBook(book->handle);
        if (request.newList && !CopyContacts(first.handle, firstCount, made.handle, made.name, progress, m_messages))
            return fail(ListResult::WriteFailed);
        if (!CopyContacts(second.handle, secondCount, target.handle, target.name, progress, m_messages))
            return fail(ListResult::WriteFailed);
        // The duplicate pass sets up a bulk mode of its own and packs the table, so this one has
        // to end first.
        bulk.End();
        if (request.removeDuplicates) {
            int count = 0;
            if (!CountOf(target.handle, target.name, kCountFailed, &count))
                return fail(ListResult::ReadFailed);
            // The pass clears this copy when the operator wants no more prompts; the value goes
            // back in run even if the pass fails.
            bool letMeChoose = request.letMeChoose;
            ListResult pass = DuplicatePassOverPhoneBook(target.handle, count, &letMeChoose, chooser, progress);
            run.letMeChoose = letMeChoose;
            if (pass != ListResult::Done) {
                Error(WithName(kCountFailed, target.name));
                return fail(pass);
            }
        }
    }
    // Read from the table, not added up from the two counts: contacts already stored were passed
    // over and duplicates may have been deleted.
    int count = 0;
    if (!CountOf(target.handle, target.name, kCountFailed, &count))
        return fail(ListResult::ReadFailed);
    return FinishTwoLists(lists, faxLists, target, count, "Error closing the '%s' database.", run);
}

ListRun ListOperations::Subtract(const SubtractRequest& request, const AskNewList& askNewList)
{
    ListRun run;
    // Taking a list out of itself in place would empty it. With a new list the same name passes,
    // because first is then just read.
    if (!request.newList && request.first == request.second) {
        Error(kSameLists);
        run.result = ListResult::Refused;
        return run;
    }
    int error = 0;
    RunTable faxLists(FaxListsDatabase_Open(m_store.TablePath(kFaxListsFile).c_str(), &error), kKindFaxLists);
    run.result = ListResult::ReadFailed;
    if (!faxLists.get()) {
        Error(WithName("Error opening the '%s' database.", kFaxListsFile));
        return run;
    }
    TwoLists lists;
    if (!OpenTwoLists(faxLists.get(), request.first, request.second, request.newList, askNewList, &lists, &run))
        return run;
    PhoneBook& first = lists.first;
    PhoneBook& second = lists.second;
    RunTable& assignList = lists.assignList;
    NewList& made = lists.made;

    BulkMode bulk;
    // In place, contacts deleted before the failure stay deleted: the pack drops their slots, then
    // the count is stored. With a new list first was not changed, so removing the new one is
    // enough.
    auto fail = [&](ListResult result) {
        bulk.End();
        if (request.newList) {
            UndoNewList(faxLists.get(), assignList.get(), &made);
        } else {
            CL_Pack(first.handle);
            SettleCount(m_store, faxLists.get(), first.name, first.handle);
        }
        run.result = result;
        return run;
    };
    int firstCount = 0;
    if (!CountOf(first.handle, first.name, kCountFailed, &firstCount))
        return fail(ListResult::ReadFailed);
    {
        ProgressSteps progress(m_progress, firstCount);
        for (PhoneBook* book : { &first, &second, static_cast<PhoneBook*>(&made) })
            bulk.PhoneBook(book->handle);
        // Deleting leaves the record numbers as they are until the pack, so firstCount holds for
        // the whole loop.
        for (int recno = 1; recno <= firstCount; ++recno) {
            ContactRecord contact;
            int read = CL_GetItem(first.handle, &contact, recno);
            if (read == kListDbOk) {
                // With A, B and C in first and B in second, a new list receives A and C, while in
                // place B is deleted, which leaves the same contacts.
                bool inSecond = CL_VerifyIfExists(second.handle, &contact, 0) != 0;
                if (inSecond && !request.newList && CL_DeleteItem(first.handle, recno) != kListDbOk) {
                    Error("Error deleting from the database.");
                    return fail(ListResult::DeleteFailed);
                }
                if (!inSecond && request.newList) {
                    CL_AddItem(made.handle, &contact, &error, 0);
                    if (error != kListDbOk && error != kListDbAlreadyStored) {
                        Error(WithName(kCountFailed, made.name));
                        return fail(ListResult::WriteFailed);
                    }
                }
            } else if (read != kListDbDeletedRecord) {
                Error(WithName(kCountFailed, first.name));
                return fail(ListResult::ReadFailed);
            }
            progress.Advance();
        }
    }
    bulk.End();
    // With a new list nothing was deleted from first, so it needs no pack.
    if (!request.newList)
        CL_Pack(first.handle);
    PhoneBook& target = request.newList ? made : first;
    int count = 0;
    if (!CountOf(target.handle, target.name, kCountFailed, &count))
        return fail(ListResult::ReadFailed);
    // The count read after the pack, not the old cached count less the contacts taken out.
    return FinishTwoLists(lists, faxLists, target, count, "Error cosing the '%s' database.", run);
}

// Both faxLists and assignList belong to the caller and stay open, whereas Combine and Subtract
// open and close these tables themselves.
ListRun ListOperations::Filter(
    DBHANDLE faxLists, DBHANDLE assignList, const FilterRequest& request, const AskNewList& askNewList)
{
    ListRun run;
    run.result = ListResult::ReadFailed;
    FaxListEntry listRow;
    PhoneBook book;
    book.name = request.faxList;
    if (ListStore::FindFaxList(faxLists, request.faxList, &listRow) != ListResult::Done
        || !PhoneBookPathOf(m_store.Folder(), listRow, &book.path)) {
        Error("Error in FaxLists.dbf");
        return run;
    }
    if (!CL_PhoneBookExists(book.path.c_str())) {
        Error(WithName("Phone book '%s' doesn't exists.", request.faxList));
        return run;
    }

    std::string removeListPath;
    {
        // The remove list catalogue is needed just for the path, so it is closed with this block,
        // before any contact is touched.
        int error = 0;
        RunTable removeLists(RemoveLists_DatabaseOpen(m_store.TablePath(kRemoveListsFile).c_str(), &error, "LISTNAME"),
            kKindRemoveLists);
        if (!removeLists.get()) {
            Error(WithName("Error opening the '%s' database.", kRemoveListsFile));
            return run;
        }
        RemoveListEntry removeRow;
        if (ListStore::FindRemoveList(removeLists.get(), request.removeList, &removeRow) != ListResult::Done
            || !RemoveListPathOf(m_store.Folder(), removeRow, &removeListPath)) {
            Error("Error in RmvLists.dbf");
            return run;
        }
        if (!removeLists.Close())
            Error("Error closing RmvLists.dbf.");
    }
    // This call answers with a result code, kListDbOk for a table that exists, whereas
    // CL_PhoneBookExists gives a truth value.
    if (Database_Exists(removeListPath.c_str()) != kListDbOk) {
        Error(WithName("Database '%s.dbf' doesn't exists.", request.removeList));
        return run;
    }

    // The operator is asked for the new list after both source lists are found, not before a run
    // already bound to fail. In place, made keeps a null handle.
    NewList made;
    if (request.newList && !MakeNewList(faxLists, assignList, askNewList, kFilterListTexts, &made, &run))
        return run;
    BulkMode bulk;
    // From here on a new list may exist and has to be undone on failure. Work in place is settled
    // apart from this: the loop calls settleInPlace first, as contacts may already have been
    // deleted.
    auto fail = [&](ListResult result) {
        bulk.End();
        if (request.newList)
            UndoNewList(faxLists, assignList, &made);
        run.result = result;
        return run;
    };
    int error = 0;
    RunTable removeList(Remove_DatabaseOpen(removeListPath.c_str(), &error, "RMV_PHONE"), kKindRemoveList);
    if (!removeList.get()) {
        Error(WithName("Error openeing the database '%s'.dbf.", request.removeList));
        return fail(ListResult::ReadFailed);
    }
    book.handle = CL_OpenPhoneBook(book.path.c_str(), &error);
    if (!book.handle) {
        Error(WithName("Error opening the phone book '%s'.PHB.", request.faxList));
        return fail(ListResult::ReadFailed);
    }
    int total = 0;
    if (CL_GetRecCount(book.handle, &total) != kListDbOk) {
        Error("Error accessing the database. Cannot get the record count");
        return fail(ListResult::ReadFailed);
    }
    // Bulk mode ends before the pack, and the count is read after it, so that after an interrupted
    // filter the catalogue shows what the list really holds.
    auto settleInPlace = [&] {
        bulk.End();
        CL_Pack(book.handle);
        SettleCount(m_store, faxLists, book.name, book.handle);
    };
    {
        ProgressSteps progress(m_progress, total);
        bulk.PhoneBook(book.handle);
        bulk.PhoneBook(made.handle);
        bulk.RemoveList(removeList.get());
        for (int recno = 1; recno <= total; ++recno) {
            ContactRecord contact;
            int read = CL_GetItem(book.handle, &contact, recno);
            if (read != kListDbOk && read != kListDbDeletedRecord) {
                Error("Error accessing the database. Cannot get the record count");
                if (!request.newList)
                    settleInPlace();
                return fail(ListResult::ReadFailed);
            }
            if (read == kListDbOk) {
                // The search takes a remove list record, so an emptied one carries the contact's
                // fax number; its other fields stay zero.
                RemoveContactRecord probe {};
                SetField(probe.faxNumber, FieldText(contact.faxNumber));
                bool removed = Remove_VerifyIfFaxExists(removeList.get(), &probe) != 0;
                // In place, a contact whose number is on the remove list is deleted; with a new
                // list, one whose number is not there is copied. From A and B with B's number
                // listed, both ways leave A.
                if (removed && !request.newList && CL_DeleteItem(book.handle, recno) != kListDbOk) {
                    Error("Error deleting from the database.");
                    settleInPlace();
                    return fail(ListResult::DeleteFailed);
                }
                if (!removed && request.newList) {
                    CL_AddItem(made.handle, &contact, &error, 0);
                    // A contact already stored brings a warning and the filter goes on; Combine
                    // and Subtract pass over it silently.
                    if (error == kListDbAlreadyStored)
                        m_messages.Warning(
                            WithName("Cannot add the new contact.\n'%s' contact already exists in the database.",
                                FieldText(contact.name)));
                    else if (error != kListDbOk) {
                        Error(WithName("Error reading the phone book '%s'.PHB.", made.name));
                        return fail(ListResult::WriteFailed);
                    }
                }
            }
            progress.Advance();
        }
    }
    bulk.End();
    if (!removeList.Close())
        Error(WithName("Error closing the database '%s'.dbf.", request.removeList));
    // This is done with a new list too, although the filter then deleted nothing from the source;
    // run.count and the catalogue get the source's count after the pack.
    CL_Pack(book.handle);
    int count = 0;
    if (CL_GetRecCount(book.handle, &count) != kListDbOk) {
        Error("Error accessing the database. Cannot get the record count");
        return fail(ListResult::ReadFailed);
    }
    ReportCountWrite(m_store.WriteFaxListCount(faxLists, book.name, count), book.name, kFaxListsFile);
    if (!book.Close())
        Error(WithName("Error closing the phone book '%s'.PHB.", book.name));
    run.count = count;
    if (request.newList) {
        if (!CountOf(made.handle, made.name, "Error reading the phone book '%s'.PHB.", &run.newCount))
            return fail(ListResult::ReadFailed);
        if (!made.Close())
            Error(WithName("Error closing the phone book '%s'.PHB.", made.name));
        if (m_store.WriteFaxListCount(faxLists, made.name, run.newCount) != ListResult::Done)
            Error(WithName("Error writing in the '%s' database.", made.name));
        // Carries the trimmed name and the settings used for the new list back to the caller.
        run.newList = made.request;
    }
    run.result = ListResult::Done;
    return run;
}

ListRun ListOperations::RemoveFaxListDuplicates(
    DBHANDLE faxLists, const std::string& name, bool letMeChoose, DuplicateChooser* chooser)
{
    ListRun run;
    run.result = ListResult::ReadFailed;
    run.letMeChoose = letMeChoose;
    FaxListEntry row;
    std::string path;
    if (ListStore::FindFaxList(faxLists, name, &row) != ListResult::Done
        || !PhoneBookPathOf(m_store.Folder(), row, &path)) {
        Error("Error in FaxLists.dbf");
        return run;
    }
    int error = 0;
    PhoneBook book;
    book.name = name;
    book.handle = CL_OpenPhoneBook(path.c_str(), &error);
    if (!book.handle) {
        Error("Error opening the database.");
        return run;
    }
    // Bundles the calls and the catalogue for this kind of list, so that RemoveDuplicatesFrom can
    // serve both kinds. The handle is just lent; book still closes it.
    const DuplicateTable table { book.handle, CL_GetRecCount, DuplicatePassOverPhoneBook, CL_Pack, faxLists,
        &ListStore::WriteFaxListCount, kFaxListsFile };
    // No value means that a record count could not be read; ReadFailed then stands and the
    // destructor closes the book.
    std::optional<ListResult> pass = RemoveDuplicatesFrom(table, name, chooser, &run);
    if (!pass)
        return run;
    if (!book.Close())
        Error(WithName("Error in closing the '%s' Phone Book", name));
    // This can be a failure of the pass even though the list's count was stored.
    run.result = *pass;
    return run;
}

ListRun ListOperations::RemoveRemoveListDuplicates(
    DBHANDLE removeLists, const std::string& name, bool letMeChoose, DuplicateChooser* chooser)
{
    ListRun run;
    run.result = ListResult::ReadFailed;
    run.letMeChoose = letMeChoose;
    RemoveListEntry row;
    std::string path;
    if (ListStore::FindRemoveList(removeLists, name, &row) != ListResult::Done
        || !RemoveListPathOf(m_store.Folder(), row, &path)) {
        Error("Error in RmvLists.dbf");
        return run;
    }
    int error = 0;
    RunTable table(Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE"), kKindRemoveList);
    if (!table.get()) {
        Error("Error opening the database.");
        return run;
    }
    // The lambda fixes the table kind, so that Database_Pack can be called with the handle alone,
    // as CL_Pack is.
    const DuplicateTable duplicates { table.get(), Remove_GetRecCount, DuplicatePassOverRemoveList,
        [](DBHANDLE handle) { return Database_Pack(handle, kKindRemoveList); }, removeLists,
        &ListStore::WriteRemoveListCount, kRemoveListsFile };
    std::optional<ListResult> pass = RemoveDuplicatesFrom(duplicates, name, chooser, &run);
    if (!pass)
        return run;
    if (!table.Close())
        Error(WithName("Error in closing the '%s' database", name));
    run.result = *pass;
    return run;
}

void ListOperations::ReportCountWrite(ListResult written, const std::string& name, const char* catalogueFile)
{
    // A failed write is reported under the list's name, any other failure under the name of the
    // catalogue file.
    switch (written) {
    case ListResult::Done:
        break;
    case ListResult::WriteFailed:
        Error(WithName("Error writing in the '%s' database.", name));
        break;
    default:
        Error(WithName("Error in the '%s' database.", catalogueFile));
        break;
    }
}

std::optional<ListResult> ListOperations::RemoveDuplicatesFrom(
    const DuplicateTable& table, const std::string& name, DuplicateChooser* chooser, ListRun* run)
{
    // The count at the start sets both the range of the pass and the length of the progress.
    int total = 0;
    if (table.recordCount(table.handle, &total) != kListDbOk) {
        Error("Error accessing the database.");
        return std::nullopt;
    }
    ListResult pass;
    {
        ProgressSteps progress(m_progress, total);
        pass = table.pass(table.handle, total, &run->letMeChoose, chooser, progress);
    }
    // A failed pass is shown but does not return here, because records may already be deleted: the
    // pack, the new count and the catalogue write still follow.
    if (pass == ListResult::DeleteFailed)
        Error("Error deleting from the database.");
    else if (pass != ListResult::Done)
        Error("Error accessing the database.");
    // Also after a pass that stopped, the cached count is the list's real one.
    table.pack(table.handle);
    if (table.recordCount(table.handle, &run->count) != kListDbOk) {
        Error("Error accessing the database. Cannot get the record count");
        return std::nullopt;
    }
    // writeCount points to the ListStore method for this catalogue. The parentheses around the .*
    // expression are needed, since a call binds more tightly than .* does.
    ReportCountWrite((m_store.*table.writeCount)(table.catalogue, name, run->count), name, table.catalogueFile);
    return pass;
}
