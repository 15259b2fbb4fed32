/*
 * Records the outcome of phone-book test calls and puts bad numbers on a remove list.
 * WriteWrongNumbers judges a call by the mark on its fax and by m_TestedNumbers, which holds true
 * for a number that was reached and false for one already handled as wrong. If removal is on, it
 * calls AddToAssignedRemoveList, which goes through three tables in turn, each lookup giving what
 * is needed to open or search the next. Failures there come back as text, which the caller passes
 * to the port status.
 */
#include "broadcast/PhoneBookTest.h"

#include <cstring>
#include <ctime>

#include "broadcast/CBroadcast.h"
#include "broadcast/FileIo.h"
#include "broadcast/LogRecords.h"
#include "lists/ListFiles.h"
#include "outside/faxline/Calyx.h"
#include "outside/listdb/ListDatabase.h"
#include "outside/platform/TextCodec.h"
#include "shell/CBroadcastApp.h"
#include "shell/FieldHelpers.h"

namespace {

constexpr int kSessionReached = 101, kNoSession = 102; // the marks a test call ends with

// Closes the tables it holds when the update ends, however it ends.
struct OpenTables {
    DBHANDLE assign = nullptr, catalogue = nullptr, removeList = nullptr;
    // Tables are closed in the reverse order of opening, and those never opened are skipped, so
    // the early returns need no clean-up of their own.
    ~OpenTables()
    {
        if (removeList)
            Database_Close(removeList, kKindRemoveList);
        if (catalogue)
            Database_Close(catalogue, kKindRemoveLists);
        if (assign)
            Database_Close(assign, kKindAssignList);
    }
};

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool AddToAssignedRemoveList(const BroadcastRecipient& r, const std::string& faxList, std::string* error)
{
    const std::string folder = theApp.m_szDatabaseFolder;
    const std::string cataloguePath = folder + kRemoveListsFile;
    // A result of 0 means that the file is there.
    if (Database_Exists(cataloguePath.c_str()) != 0)
        return Fail(error, "Cannot find the RmvLists.dbf.");
    OpenTables t;
    int e = 0;
    const std::string assignPath = folder + kAssignListFile;
    if (Database_Exists(assignPath.c_str()) == 0)
        t.assign = AssignList_DatabaseOpen(assignPath.c_str(), &e, "A_FAXLIST");
    AssignListEntry assign {};
    text::CopyToFixed(assign.faxListName, sizeof assign.faxListName, faxList);
    // A missing file or a failed open leaves arec at 0, so the one test below covers these as well
    // as a fax list that is not found.
    const int arec = t.assign && e == 0 ? AssignList_Search(t.assign, &assign, 1) : 0;
    if (arec <= 0 || AssignList_GetItem(t.assign, arec, &assign) != kListDbOk)
        return Fail(error, "Error in AssignList.dbf");

    t.catalogue = RemoveLists_DatabaseOpen(cataloguePath.c_str(), &e, "LISTNAME");
    if (!t.catalogue || e != 0)
        return Fail(error, "Error opening the 'RmvLists.dbf' database.");
    const int rrec = RemoveLists_SearchListName(t.catalogue, assign.removeListName);
    RemoveListEntry entry {};
    if (rrec <= 0 || RemoveLists_GetItem(t.catalogue, rrec, &entry) != kListDbOk)
        return Fail(error, "Error in RmvLists.dbf");

    std::string path;
    if (RemoveListPathOf(folder, entry, &path))
        t.removeList = Remove_DatabaseOpen(path.c_str(), &e, "RMV_PHONE");
    // The handle is still null when no path could be made for the remove list, so that case is
    // reported here too.
    if (!t.removeList || e != 0)
        return Fail(error, "Error opening the Remove database.");
    RemoveContactRecord contact {};
    text::CopyToFixed(contact.name, sizeof contact.name, r.szName);
    text::CopyToFixed(contact.company, sizeof contact.company, r.szCompany);
    // The number as the fax list holds it: the filter compares the lists' own numbers.
    text::CopyToFixed(
        contact.faxNumber, sizeof contact.faxNumber, r.szOriginalNumber[0] ? r.szOriginalNumber : r.szFaxNumber);
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    MakeDateDDMMYYYY(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, contact.dateRemoved);
    MakeTimeHHMM(local.tm_hour, local.tm_min, contact.timeRemoved);
    int addError = 0;
    const int added = Remove_AddItem(t.removeList, &contact, &addError);
    std::string problem;
    // A duplicate is only noted here, not returned at once, so that the table is still closed and
    // its count still written to the catalogue.
    if (added == 4 || addError == 4)
        problem = "Cannot copy the '" + std::string(r.szName) + "' contact. It already exists.";
    int records = 0;
    Remove_GetRecCount(t.removeList, &records);
    // Closed by hand rather than left to OpenTables, because the result is needed; a failure here
    // replaces the message about a duplicate.
    if (Database_Close(t.removeList, kKindRemoveList) != kListDbOk)
        problem = "Error closing the Remove database.";
    // Cleared so that the destructor does not close the table a second time.
    t.removeList = nullptr;

    entry.contactCount = records;
    if (RemoveLists_SetItem(t.catalogue, rrec, &entry) != kListDbOk)
        return Fail(error, "Error in RmvLists.dbf");
    if (!problem.empty())
        return Fail(error, problem);
    return true;
}

void WriteWrongNumbers(CBroadcast& b, int i)
{
    BroadcastRecipient& r = b.m_pRecipients[i];
    if (!r.pFax)
        return;
    const std::string number = r.szFaxNumber;
    // Looked up before anything is stored, so it tells whether an earlier call has already settled
    // this number.
    auto known = theApp.m_TestedNumbers.find(number);
    const int mark = r.pFax->userTag;
    if (mark == kSessionReached) {
        theApp.m_TestedNumbers[number] = true;
        return;
    }
    // Every test call ends by the abort that drops it, so each recipient is dialled once; a
    // number listed twice is written once.
    if (mark != kNoSession || known != theApp.m_TestedNumbers.end())
        return;
    // Stored before the line is written, so a second entry with the same number is not logged
    // again even if this write fails.
    theApp.m_TestedNumbers[number] = false;
    if (!AppendToFile(b.m_strTestLogFile, FormatBroadcastLogRecord(r, "Wrong Fax Number")))
        theApp.ReportPortStatus(-1, "Unable to write the " + b.m_strTestLogFile + " file.");
    if (!b.m_bRemoveBadNumbers)
        return;
    const std::string& list = size_t(i) < b.m_SourceLists.size() ? b.m_SourceLists[size_t(i)] : std::string();
    std::string error;
    // Inside the result handler: a log line, not a box that would nest handlers.
    if (!AddToAssignedRemoveList(r, list, &error))
        theApp.ReportPortStatus(-1, error);
}
