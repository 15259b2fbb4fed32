/*
 * Turns the operator's choices into a broadcast ready to start: first the recipients, from a typed
 * number or from fax lists, then times, folders, pages and logs. PrepareRecipients picks the
 * source and afterwards the tail for a test or a real send. On the list path, contacts pass a
 * remove list into a temporary phone book that refuses those it already has, and
 * AddRecipientCallback then fills the recipient array from that book. Throughout, 0 from a step
 * that returns int to PrepareRecipients means the preparation stopped.
 */
#include "broadcast/BroadcastPreparation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastRecipient.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/DialString.h"
#include "broadcast/FaxFormat.h"
#include "broadcast/FileIo.h"
#include "lists/ListDbFailure.h"
#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "outside/platform/TextCodec.h"
#include "shell/CBroadcastApp.h"
#include "shell/FieldHelpers.h"
#include "shell/SettingsStore.h"

namespace {

// Replaces the first %s by plain text substitution, so a percent sign inside the value is copied
// as it is, and a pattern without %s comes back unchanged.
std::string Format(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

// strnlen stops at N, so a field filled to its last byte needs no terminator.
template <size_t N> std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// A contact field into a recipient field no wider, which stops the copy inside the contact's
// field whether or not it is terminated.
template <size_t M, size_t N> void CopyContactField(char (&to)[M], const char (&from)[N])
{
    static_assert(M <= N);
    SetRecipientField(to, from);
}

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A number that, with every prefix, still fits the fax line's dial field.
bool DialStringFits(const DialingRules& rules, const std::string& stored, bool useCallingCard)
{
    // A number of exactly kMaxDialString characters still fits. The calling card form is built and
    // measured only when a card is in use.
    if (stored.size() > kMaxDialString)
        return false;
    return !useCallingCard || rules.CardDialString(stored).size() <= kMaxDialString;
}

std::string TodayDDMMYYYY()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char date[16];
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted first.
    MakeDateDDMMYYYY(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    return date;
}

int PrepareTypedNumber(CBroadcast& b, const PreparationInput& in, const DialingRules& rules, PreparationUi& ui)
{
    // At most 63 bytes of the entry are used; the same shortened text is converted, quoted in the
    // error and kept as the original number.
    const std::string typed(text::Utf8Prefix(in.typedNumber, 63));
    const std::string stored = rules.StoredNumber(typed, in.useLocalAreaCodes);
    // Tested before AllocateRecipients, so a number that is too long leaves the broadcast's
    // recipients as they were.
    if (!DialStringFits(rules, stored, in.useCallingCard)) {
        ui.Error(Format(kDialStringTooLong, typed));
        return 0;
    }
    if (!b.AllocateRecipients(1)) {
        ui.Error("Could not create faxlist!");
        return 0;
    }
    BroadcastRecipient& r = b.m_pRecipients[0];
    SetRecipientField(r.szOriginalNumber, typed.c_str());
    if (in.coverPage) {
        // auto& keeps the array type, so sizeof gives the size of the recipient's field and not of
        // a pointer; one byte is left for the terminator.
        const auto field = [](auto& to, const char* key) {
            SetRecipientField(
                to, std::string(text::Utf8Prefix(ReadIniString("CoverPage", key, ""), sizeof to - 1)).c_str());
        };
        field(r.szName, "To Name");
        field(r.szTitle, "To Title");
        field(r.szCompany, "To Company");
        field(r.szDepartment, "To Department");
        field(r.szCity, "To City");
        field(r.szState, "To State");
        field(r.szPhone, "To Phone");
        field(r.szAddress1, "To Address 1");
        field(r.szAddress2, "To Address 2");
        field(r.szZip, "To Zip");
    }
    SetRecipientField(r.szFaxNumber, stored.c_str());
    b.ResetRecipient(0);
    return 1;
}

// The state of one preparation from fax lists; closes whatever is still open when it ends.
class ListPreparation {
public:
    ListPreparation(CBroadcast& b, const PreparationInput& in, const DialingRules& rules, PreparationUi& ui)
        : m_b(b)
        , m_in(in)
        , m_rules(rules)
        , m_ui(ui)
    {
    }
    ~ListPreparation() { CloseAll(); }

    // 1: recipients ready; 0: stopped; 2: no recipient and the operator goes on.
    int Run();

private:
    bool OpenFilter();
    bool ProcessList(int recno);
    bool OpenAssignedRemoveList(const FaxListEntry& list);
    // False when the temporary phone book took no more contacts (the operator was told).
    bool FilterAndCopy(int n);
    // One contact that passed the filter into the temporary phone book, its counts written
    // back; false as above.
    bool CopyContact(int recno, ContactRecord& contact);
    void CloseAll();
    void CloseFilters();
    void DiscardTemporaryPhoneBook();

    // The references belong to the caller and must outlive this object.
    CBroadcast& m_b;
    const PreparationInput& m_in;
    const DialingRules& m_rules;
    PreparationUi& m_ui;
    // Empty means there is no phone book on disk to delete; DiscardTemporaryPhoneBook goes by
    // this.
    std::string m_tempPath;
    std::string m_tempName;
    DBHANDLE m_hTempPhoneBook = nullptr;
    // Set during the run with the Master filter, null with the others.
    DBHANDLE m_hMaster = nullptr;
    // With the Assigned filter this stays open across the lists, while m_hListRemove is opened and
    // closed for each fax list.
    DBHANDLE m_hRemoveLists = nullptr;
    DBHANDLE m_hListRemove = nullptr;
    DBHANDLE m_hSource = nullptr;
    std::string m_sourceName;
    // Contacts stored in the temporary book, not contacts read: those removed, refused as
    // duplicates or too long are not counted. The recipient array gets this size.
    int m_nAdded = 0;
    std::vector<std::string> m_sourceOfRecord; // the fax list of each record of the temporary book
    // Numbers left out for their length, as they stand in the source phone book.
    std::vector<std::string> m_tooLong;
    std::string m_today;
};

bool ListPreparation::OpenFilter()
{
    int error = 0;
    if (m_in.filter == RemoveFilter::Master) {
        const std::string path = theApp.m_szDatabaseFolder + kMasterRemoveListFile;
        m_hMaster = Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE");
        if (!m_hMaster || error != 0) {
            // Cleared so that CloseFilters does not take a failed opening for an open database.
            m_hMaster = nullptr;
            m_ui.Error("Error opening the MASTER REMOVE LIST database.");
            return false;
        }
        Remove_OptimizeStart(m_hMaster);
    } else if (m_in.filter == RemoveFilter::Assigned) {
        const std::string path = theApp.m_szDatabaseFolder + kRemoveListsFile;
        m_hRemoveLists = RemoveLists_DatabaseOpen(path.c_str(), &error, "LISTNAME");
        if (!m_hRemoveLists || error != 0) {
            m_hRemoveLists = nullptr;
            m_ui.Error("Error opening 'RmvLists.dbf' database");
            return false;
        }
    }
    return true;
}

// Finds a fax list's remove list in two steps: AssignList.dbf gives the name that goes with the
// fax list, and RmvLists.dbf gives the entry from which the path is built. A row missing at either
// step stops the preparation. On success m_hListRemove is open for FilterAndCopy, and ProcessList
// closes it.
bool ListPreparation::OpenAssignedRemoveList(const FaxListEntry& list)
{
    AssignListEntry assign {};
    text::CopyToFixed(assign.faxListName, sizeof assign.faxListName, list.listName);
    // Without an open AssignList.dbf the result is the same as for a name not found, and the error
    // branch below handles both.
    const int arec = m_in.assignList ? AssignList_Search(m_in.assignList, &assign, 1) : 0;
    if (arec <= 0 || AssignList_GetItem(m_in.assignList, arec, &assign) != kListDbOk) {
        m_ui.Error("Error in AssignList.dbf");
        EndProgramOnListFailure();
        return false;
    }
    const int rrec = RemoveLists_SearchListName(m_hRemoveLists, assign.removeListName);
    RemoveListEntry removeList {};
    if (rrec <= 0 || RemoveLists_GetItem(m_hRemoveLists, rrec, &removeList) != kListDbOk) {
        m_ui.Error("Error in 'RmvLists.dbf' database.");
        EndProgramOnListFailure();
        return false;
    }
    std::string path;
    int error = 0;
    if (RemoveListPathOf(theApp.m_szDatabaseFolder, removeList, &path))
        m_hListRemove = Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE");
    // The handle is null on entry, so a path that could not be built and a database that would not
    // open end in the same message.
    if (!m_hListRemove || error != 0) {
        m_hListRemove = nullptr;
        m_ui.Error(Format("Error opening the '%s' database.", FieldText(removeList.listName)));
        return false;
    }
    Remove_OptimizeStart(m_hListRemove);
    return true;
}

bool ListPreparation::FilterAndCopy(int n)
{
    // The filter setting opens at most one of the two; when both are null no contact is looked up
    // and none is held back.
    const DBHANDLE filter = m_hMaster ? m_hMaster : m_hListRemove;
    // Short lists advance the bar at each contact, longer ones at every tenth: 95 contacts give 9
    // steps.
    const int step = n < 10 ? 1 : 10;
    m_ui.SetProgressRange(n, step);
    // Contacts are read and looked up in the remove list a block at a time, so that the
    // look-ups of a block overlap.
    constexpr int kBlock = 256;
    std::vector<ContactRecord> contacts(kBlock);
    std::vector<char> read(kBlock);
    std::vector<RemoveContactRecord> probes(kBlock);
    std::vector<int> removed(kBlock);
    for (int first = 1; first <= n; first += kBlock) {
        // Record numbers start at 1. For 600 contacts the blocks begin at 1, 257 and 513, and the
        // last one holds 88.
        const int count = std::min(kBlock, n - first + 1);
        for (int k = 0; k < count; ++k) {
            // A failed read is only noted here. Its probe is still filled, so that index k means
            // the same contact in all four arrays, and the second loop skips it.
            read[size_t(k)] = CL_GetItem(m_hSource, &contacts[size_t(k)], first + k) == kListDbOk;
            RemoveContactRecord& probe = probes[size_t(k)];
            probe = {};
            // The lengths are those of the probe's fields, so the contact's fields must be no
            // narrower.
            std::memcpy(probe.name, contacts[size_t(k)].name, sizeof probe.name);
            std::memcpy(probe.company, contacts[size_t(k)].company, sizeof probe.company);
            std::memcpy(probe.faxNumber, contacts[size_t(k)].faxNumber, sizeof probe.faxNumber);
        }
        if (filter)
            Remove_VerifyIfFaxesExist(filter, probes.data(), count, removed.data());
        for (int k = 0; k < count; ++k) {
            const int recno = first + k;
            if (recno % step == 0) {
                m_ui.StepProgress();
                m_ui.ProcessEvents();
            }
            // An unreadable or removed contact is passed over; only a failure to store one ends
            // the loop.
            if (read[size_t(k)] && !(filter && removed[size_t(k)] != 0) && !CopyContact(recno, contacts[size_t(k)]))
                return false;
        }
    }
    return true;
}

bool ListPreparation::CopyContact(int recno, ContactRecord& contact)
{
    const std::string source = FieldText(contact.faxNumber);
    const std::string stored = m_rules.StoredNumber(source, m_in.useLocalAreaCodes);
    if (!DialStringFits(m_rules, stored, m_in.useCallingCard)) {
        // A number that is too long does not stop the copy: it is collected here and Run reports
        // the lot once at the end.
        m_tooLong.push_back(source);
        return true;
    }
    ContactRecord copy = contact;
    // The copy's e-mail field carries the number as it stood in the source book, and
    // AddRecipientCallback moves it to szOriginalNumber. The source contact keeps its own address,
    // which matters because that record is written back below.
    text::CopyToFixed(copy.email, sizeof copy.email, source);
    text::CopyToFixed(copy.faxNumber, sizeof copy.faxNumber, stored);
    int error = 0;
    CL_AddItem(m_hTempPhoneBook, &copy, &error, 0);
    // The contact is already in the temporary book, from this list or an earlier one. That counts
    // as success, but neither m_nAdded nor the contact's faxesSent grows.
    if (error == kListDbAlreadyStored)
        return true;
    // Skipping contacts silently would send a broadcast short of recipients.
    if (error != kListDbOk) {
        m_ui.Error(Format("Could not create '%s' faxlist!", m_tempName) + "\n" + ListDbFailureReason(error));
        return false;
    }
    ++m_nAdded;
    // Pushed in step with the stored records: AddRecipientCallback takes entry recno - 1 as the
    // list of record recno.
    m_sourceOfRecord.push_back(m_sourceName);
    if (m_in.phoneBookTest)
        return true; // nothing is sent to the contact
    // The count and date are written back during the preparation, while the source book is open,
    // and not when the fax goes out.
    ++contact.faxesSent;
    text::CopyToFixed(contact.lastDateSent, sizeof contact.lastDateSent, m_today);
    CL_ModifyItem(m_hSource, recno, &contact);
    return true;
}

bool ListPreparation::ProcessList(int recno)
{
    FaxListEntry list {};
    const int n = NumberOfItemsInFaxList(m_in.faxLists, recno);
    if (FaxLists_GetItem(m_in.faxLists, recno, &list) != kListDbOk) {
        m_ui.Error("Error in FaxLists.dbf database.");
        EndProgramOnListFailure();
        return false;
    }
    m_sourceName = FieldText(list.listName);
    m_ui.SetStatusText("Processing: " + m_sourceName);
    // Lists A and B give "A, B". An empty list is named as well, since the name is added before
    // the count is tested.
    if (!m_b.m_strListNames.empty())
        m_b.m_strListNames += ", ";
    m_b.m_strListNames += m_sourceName;
    // With nothing to copy, neither the phone book nor an assigned remove list is opened.
    if (n == 0)
        return true;
    std::string path;
    int error = 0;
    if (PhoneBookPathOf(theApp.m_szDatabaseFolder, list, &path))
        m_hSource = CL_OpenPhoneBook(CutAtLastFullStop(path).c_str(), &error);
    if (!m_hSource || error != 0) {
        m_hSource = nullptr;
        m_ui.Error(Format("Error opening '%s' phonebook.", m_sourceName));
        return false;
    }
    if (m_in.filter == RemoveFilter::Assigned && !OpenAssignedRemoveList(list))
        return false;
    CL_OptimizeStart(m_hSource);
    const bool copied = FilterAndCopy(n);
    // Suspended before the result is looked at, so this also happens when the copy failed and
    // CloseAll will close the book.
    CL_OptimizeSuspend(m_hSource);
    if (!copied)
        return false;
    CL_Pack(m_hTempPhoneBook);
    // A failed close is reported, yet the preparation goes on: the contacts are already in the
    // temporary book.
    if (CL_ClosePhoneBook(m_hSource) != kListDbOk)
        m_ui.Error(Format("Error closing '%s' phonebook.", m_sourceName));
    m_hSource = nullptr;
    // The next fax list may be assigned a different remove list, so the handle is not kept.
    if (m_hListRemove)
        Database_Close(m_hListRemove, kKindRemoveList);
    m_hListRemove = nullptr;
    m_ui.ResetProgress();
    return true;
}

void ListPreparation::CloseFilters()
{
    if (m_hMaster && Database_Close(m_hMaster, kKindRemoveList) != kListDbOk)
        m_ui.Error("Error closing MASTER REMOVE LIST database.");
    if (m_hRemoveLists && Database_Close(m_hRemoveLists, kKindRemoveLists) != kListDbOk)
        m_ui.Error("Error closing 'RmvLists.dbf' database.");
    // Run calls this after the last list and the destructor calls it again; the null handles make
    // the second call do nothing.
    m_hMaster = m_hRemoveLists = nullptr;
}

// The early returns in Run and ProcessList leave handles open and rely on the destructor to bring
// them here; null ones are skipped.
void ListPreparation::CloseAll()
{
    if (m_hSource)
        CL_ClosePhoneBook(m_hSource);
    if (m_hListRemove)
        Database_Close(m_hListRemove, kKindRemoveList);
    m_hSource = m_hListRemove = nullptr;
    CloseFilters();
    DiscardTemporaryPhoneBook();
}

void ListPreparation::DiscardTemporaryPhoneBook()
{
    // The temporary phone book lives only while the broadcast is prepared. Deleted before it
    // is closed, it is neither synced nor given an index file: a restart never reads it.
    if (!m_tempPath.empty() && CL_PhoneBookExists(m_tempPath.c_str()))
        CL_DeletePhoneBook(m_tempPath.c_str());
    m_tempPath.clear();
    if (m_hTempPhoneBook)
        CL_ClosePhoneBook(m_hTempPhoneBook);
    m_hTempPhoneBook = nullptr;
}

int ListPreparation::Run()
{
    // Tested before any message is shown or any folder created.
    if (!m_in.faxLists || m_in.listEntries == 0)
        return 0;
    m_ui.Information(m_in.phoneBookTest ? "Preparing the fax list for testing, may take a few minutes."
                                        : "Preparing the fax list for sending, may take a few minutes.");
    m_ui.SetWaitCursor(true);
    // A local object, so the cursor and the progress window are put back on each return below,
    // early ones included.
    struct CursorBack {
        PreparationUi& ui;
        ~CursorBack()
        {
            ui.SetWaitCursor(false);
            ui.ShowListProgress(false);
        }
    } cursorBack { m_ui };
    m_b.m_strListNames.clear();
    m_today = TodayDDMMYYYY();

    const char* folderName = m_in.phoneBookTest ? "TestPhoneBook" : "Broadcasts";
    const std::string broadcasts = g_szDataFolder + "/" + folderName;
    // The folder usually exists already, which mkdir reports as EEXIST; any other failure stops
    // the preparation.
    if (::mkdir(broadcasts.c_str(), 0755) != 0 && errno != EEXIST) {
        m_ui.Error(std::string("Couldn't create \\") + folderName + " directory.");
        return 0;
    }
    const std::string name = TemporaryPhoneBookName(std::time(nullptr));
    m_tempName = name;
    m_tempPath = broadcasts + "/" + name;
    // The name goes no finer than the minute, so another preparation within that minute arrives at
    // the same path and has to start from an empty book.
    if (CL_PhoneBookExists(m_tempPath.c_str()))
        CL_DeletePhoneBook(m_tempPath.c_str());
    if (CL_CreatePhoneBook(m_tempPath.c_str()) != kListDbOk) {
        // No book was created, so the destructor must not look for one.
        m_tempPath.clear();
        m_ui.Error(Format("Could not create '%s' faxlist!", name));
        return 0;
    }
    int error = 0;
    m_hTempPhoneBook = CL_OpenPhoneBook(m_tempPath.c_str(), &error);
    if (!m_hTempPhoneBook || error != 0) {
        m_hTempPhoneBook = nullptr;
        m_ui.Error(Format("Error opening '%s' phonebook.", name));
        return 0;
    }
    if (!OpenFilter())
        return 0;
    m_ui.ShowListProgress(true);
    CL_OptimizeStart(m_hTempPhoneBook);
    // The order of selection matters: a contact found in two lists is stored from the first, and
    // that list is noted as its source.
    for (int recno : m_in.selectedLists)
        if (!ProcessList(recno))
            return 0;
    if (m_in.selectedLists.empty()) {
        m_ui.Information("No Fax List was selected!");
        return 0;
    }
    CloseFilters();
    // One message covers the numbers left out, quoting the first, so the operator is not stopped
    // at each contact.
    if (!m_tooLong.empty())
        m_ui.Error(Format(kDialStringTooLong, m_tooLong.front()) + "\n" + std::to_string(m_tooLong.size())
            + " contact(s) were left out.");

    // Yes gives 2, which PrepareRecipients does not treat as a stop, so the tail still runs.
    if (m_nAdded == 0)
        return m_ui.AskYesNo("At least one of the selected lists is empty!\nDo you want to continue?") ? 2 : 0;

    // Set before the enumeration because AddRecipientCallback uses it both as the array's bound
    // and as the base of its percentages.
    m_b.m_nRecipients = m_nAdded;
    if (!m_b.AllocateRecipients(m_nAdded)) {
        m_ui.Error("Could not create faxlist!");
        return 0;
    }
    m_ui.ShowCopyProgress(true);
    RecipientCopy copy { &m_b, m_hTempPhoneBook, &m_ui, 0, 0, &m_sourceOfRecord };
    // AddRecipientCallback notes a source list only where this vector has a slot, so a test sizes
    // it beforehand.
    if (m_in.phoneBookTest)
        m_b.m_SourceLists.assign(size_t(m_nAdded), std::string());
    // The key chosen here decides the order of the recipients: PRS_ID without a filter, PRS_PHONE
    // with one.
    const int result = CL_EnumItems(
        m_hTempPhoneBook, m_in.filter == RemoveFilter::None ? "PRS_ID" : "PRS_PHONE", AddRecipientCallback, &copy);
    // The recipients hold their own copies by now, so the book can go before the result is tested.
    DiscardTemporaryPhoneBook();
    m_ui.SetCopyProgress(100);
    Pause(100);
    m_ui.ShowCopyProgress(false);
    // The callback itself returns 0 or 1, so neither is taken as an error; any other value is.
    if (result != 0 && result != 1) {
        m_ui.Error("Could not create faxlist!");
        return 0;
    }
    return 1;
}

// The tail of a phone-book test: no pages and no broadcast.log; the test log starts empty.
int FinishTestPreparation(CBroadcast& b, const PreparationInput& in, PreparationUi& ui)
{
    if (b.m_pStatDoc)
        b.m_pStatDoc->SetTotalFaxes(b.m_nRecipients);
    b.m_tStart = in.start;
    b.m_tEnd = in.end;
    b.m_bTestMode = 1;
    b.m_bRemoveBadNumbers = in.removeBadNumbers ? 1 : 0;
    b.m_nDialTimeout = in.dialTimeout;
    WriteProfileInt("Fax", "Use_Long_Distance", in.useLocalAreaCodes ? 1 : 0);
    b.MakeFolders();
    b.SetFileNames();
    b.m_nDocPages = 0;
    b.m_nCoverPages = 0;
    // A test sends no pages, so the total and the send time, which FinishPreparation derives from
    // page counts, are set to zero outright.
    b.m_FaxParam.totalPages = 0;
    b.m_nMaxSendTime = 0;
    if (!b.ClearTestLog()) {
        ui.Error("Couldn't create the " + b.m_strTestLogFile + " file.");
        return 0;
    }
    b.RefreshPorts();
    return 1;
}

// The common tail: times, folder, cover page, pages and logs.
int FinishPreparation(CBroadcast& b, const PreparationInput& in, PreparationUi& ui)
{
    if (b.m_pStatDoc)
        b.m_pStatDoc->SetTotalFaxes(b.m_nRecipients);
    b.m_tStart = in.start;
    b.m_tEnd = in.end;
    if (b.m_pStatDoc)
        b.m_pStatDoc->SetStartTime(b.m_tStart);
    b.MakeFolders();
    b.SetFileNames();
    b.m_nCoverPages = in.coverPage ? 1 : 0;
    b.m_bCoverTemplate = in.coverPage && in.coverTemplate ? 1 : 0;
    // A template is only noted by its path, while a finished cover image is copied into the
    // broadcast's own file.
    if (in.coverPage) {
        std::string bytes;
        if (b.m_bCoverTemplate)
            b.m_szCoverTemplate = in.coverFile;
        else if (!ReadWholeFile(in.coverFile, bytes) || !ReplaceFileContents(b.m_szCoverTif, bytes)) {
            ui.Error(Format("The cover page '%s' could not be copied.", in.coverFile));
            // The folder goes with whatever is in it, so a stopped preparation does not leave a
            // half-filled broadcast behind.
            std::filesystem::remove_all(b.m_strFolder);
            return 0;
        }
    }
    WriteIniInt("Fax", "OnePage", in.pages.currentOnly ? 1 : 0);
    WriteIniInt("Fax", "GroupImages", in.allOpenFiles ? 1 : 0);
    ui.SetWaitCursor(true);
    // A cover sent alone passes an empty document list, and the page count is set to 0 afterwards
    // whatever this call returns.
    const PageImagesResult pages
        = WritePageImages(b, in.coverOnly ? std::vector<DocumentPages>() : in.documents, in.pages);
    ui.SetWaitCursor(false);
    if (!pages.failure.empty()) {
        ui.Error("Could not prepare " + pages.failure + " for faxing.");
        std::filesystem::remove_all(b.m_strFolder);
        return 0;
    }
    b.m_nDocPages = pages.pages;
    WriteIniInt("Fax", "Use_Calling_Card", in.useCallingCard ? 1 : 0);
    WriteIniInt("Fax", "Use_Long_Distance", in.useLocalAreaCodes ? 1 : 0);
    if (in.coverOnly)
        b.m_nDocPages = 0;
    b.m_FaxParam.totalPages = b.m_nDocPages + b.m_nCoverPages;
    // A cover and 3 document pages make 4 pages, which gives 4 * 600 = 2400.
    b.m_nMaxSendTime = b.m_FaxParam.totalPages * 600;
    // Comes after the recipients, times and page totals have been set on the broadcast.
    b.WriteBroadcastLog();
    b.RefreshPorts();
    b.SaveOriginalLog();
    return 1;
}

} // namespace

// The parts are joined without padding or separators: 5 March 2024 at 9:07 gives cl_53202497. Two
// times can therefore share a name, such as 1:11 and 11:01 on one day, and Run deletes a book it
// finds under the name.
std::string TemporaryPhoneBookName(std::time_t now)
{
    std::tm t {};
    localtime_r(&now, &t);
    char name[64];
    std::snprintf(name, sizeof name, "cl_%d%d%d%d%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
    return name;
}

int AddRecipientCallback(int recno, void* context)
{
    if (recno == 0)
        return 1;
    auto& copy = *static_cast<RecipientCopy*>(context);
    ContactRecord c {};
    if (CL_GetItem(copy.phoneBook, &c, recno) != kListDbOk)
        return 0;
    CBroadcast& b = *copy.broadcast;
    // counter is the next free index; at m_nRecipients a further record would land outside the
    // array.
    if (copy.counter >= b.m_nRecipients)
        return 1;
    if (copy.counter % 1000 == 0 && copy.counter > 0) {
        // Looked at once per 1000 recipients: of 8000, the 3000th gives 300000 / 8000 = 37. The
        // 64-bit product keeps large counts from overflowing.
        const int percent = int(std::int64_t(copy.counter) * 100 / b.m_nRecipients);
        // With 500000 recipients a thousand is only 0.2 percent, so a check that does not raise
        // the figure skips the redraw and the pause.
        if (percent > copy.shownPercent) {
            copy.shownPercent = percent;
            copy.ui->SetCopyProgress(percent);
            copy.ui->ProcessEvents();
            Pause(10);
        }
    }
    BroadcastRecipient& r = b.m_pRecipients[copy.counter];
    CopyContactField(r.szName, c.name);
    CopyContactField(r.szCompany, c.company);
    CopyContactField(r.szFaxNumber, c.faxNumber);
    CopyContactField(r.szTitle, c.title);
    CopyContactField(r.szPhone, c.phoneNumber);
    CopyContactField(r.szAddress1, c.address);
    CopyContactField(r.szAddress2, c.address2);
    CopyContactField(r.szZip, c.zipCode);
    CopyContactField(r.szDepartment, c.department);
    CopyContactField(r.szCity, c.city);
    CopyContactField(r.szState, c.state);
    CopyContactField(r.szOriginalNumber, c.email);
    // Records count from 1 and the vector from 0, so record 5 has its list at index 4. The
    // recipient is indexed by counter instead, because the enumeration follows a key and not the
    // record numbers.
    if (copy.sourceOfRecord && size_t(recno) <= copy.sourceOfRecord->size()
        && size_t(copy.counter) < b.m_SourceLists.size())
        b.m_SourceLists[size_t(copy.counter)] = (*copy.sourceOfRecord)[size_t(recno - 1)];
    b.ResetRecipient(copy.counter);
    // Advanced only after a recipient was filled, so an unreadable record leaves no gap in the
    // array.
    ++copy.counter;
    return 1;
}

int PrepareRecipients(CBroadcast& b, const PreparationInput& in, PreparationUi& ui)
{
    // A phone-book test loads the rules without the calling card, even when one is chosen.
    const DialingRules rules = DialingRules::Load(in.useCallingCard && !in.phoneBookTest);
    // A typed number takes precedence: the fax lists are not looked at when there is one.
    if (!in.typedNumber.empty()) {
        if (!PrepareTypedNumber(b, in, rules, ui))
            return 0;
    } else {
        // Destroyed at the end of this block, so databases still open are closed and the temporary
        // book is gone before the tail runs.
        ListPreparation lists(b, in, rules, ui);
        if (lists.Run() == 0)
            return 0;
    }
    return in.phoneBookTest ? FinishTestPreparation(b, in, ui) : FinishPreparation(b, in, ui);
}
