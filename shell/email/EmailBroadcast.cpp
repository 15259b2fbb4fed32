/*
 * Turns a parsed e-mail request and its page files into a queued broadcast. StartEmailBroadcast
 * looks up the named fax lists unless a number was typed, gathers the preparation input, lets
 * PrepareRecipients fill a new CBroadcast, then queues and finally saves it. The list databases
 * opened for the lookup stay in use during preparation, because the input carries their handles.
 * Each refusal writes its reason to the log through ReportEmail and returns false, and a broadcast
 * that did not reach the queue is deleted here.
 */
#include "shell/email/EmailBroadcast.h"

#include <filesystem>
#include <new>
#include <strings.h>

#include "broadcast/BroadcastClock.h"
#include "broadcast/BroadcastLists.h"
#include "broadcast/BroadcastPreparation.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/NoProgressPreparationUi.h"
#include "lists/ListFiles.h"
#include "outside/listdb/ListDatabase.h"
#include "outside/listdb/ListDbCodes.h"
#include "outside/listdb/ListRecords.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"

namespace {

constexpr std::size_t kMaxEmailLists = 32;
constexpr std::size_t kMaxListName = 100;

// The preparation's messages go to the log: nobody sits at a request's dialog.
class EmailPreparationUi : public NoProgressPreparationUi {
public:
    void Information(const std::string&) override { }
    void Error(const std::string& text) override { ReportEmail(text); }
    bool AskYesNo(const std::string&) override { return true; } // lists without contacts still send
    void SetWaitCursor(bool) override { }
    void ProcessEvents() override { }
};

struct ListSearch {
    DBHANDLE faxLists;
    const std::string* name;
    int found = 0;
    bool readError = false;
};

// Callback for the walk over the fax lists: it returns 1 to go on and 0 to stop. Since 0 stands
// for both a match and a read error, the outcome is told through the ListSearch in context. Names
// match without regard to case, and the first match ends the walk.
int FindEmailFaxList(int recno, void* context)
{
    auto& search = *static_cast<ListSearch*>(context);
    FaxListEntry entry {};
    if (FaxLists_GetItem(search.faxLists, recno, &entry) != kListDbOk) {
        search.readError = true;
        return 0;
    }
    if (strcasecmp(entry.listName, search.name->c_str()) == 0) {
        search.found = recno;
        return 0;
    }
    return 1;
}

// The record numbers of the request's lists that exist, in request order.
bool ResolveEmailFaxLists(const EmailRequest& request, BroadcastLists& db, std::vector<int>& records)
{
    const std::string faxListsPath = theApp.m_szDatabaseFolder + kFaxListsFile;
    const std::string assignPath = theApp.m_szDatabaseFolder + kAssignListFile;
    int error = 0;
    if (FaxListsDatabase_Exists(faxListsPath.c_str()) != 0) {
        ReportEmail("The FaxLists database doesn't exist!");
        return false;
    }
    if (Database_Exists(assignPath.c_str()) != 0) {
        ReportEmail("The AssignList database doesn't exist!");
        return false;
    }
    // The handles go into the caller's db, not into locals, because preparation still needs them
    // after the lookup is over.
    if (!(db.faxLists = FaxListsDatabase_Open(faxListsPath.c_str(), &error))) {
        ReportEmail("Couldn't open FaxLists database.");
        return false;
    }
    if (!(db.assignList = AssignList_DatabaseOpen(assignPath.c_str(), &error, "A_FAXLIST"))) {
        ReportEmail("Couldn't open AssignList database.");
        return false;
    }
    for (const std::string& name : SplitEmailFaxLists(request.faxLists)) {
        // The limit counts lists found, not names given, so unknown names use up no place. A name
        // given twice adds its record twice.
        if (records.size() == kMaxEmailLists)
            break;
        if (name.size() > kMaxListName) {
            ReportEmail("Fax list not found: " + name.substr(0, kMaxListName));
            continue;
        }
        ListSearch search { db.faxLists, &name };
        const int result = FaxLists_EnumItems(db.faxLists, "LISTNAME", FindEmailFaxList, &search);
        // 0 and 1 are the callback's own return values and count as ordinary ends of the walk.
        // Other results are logged only when no match was found before.
        if (result != 0 && result != 1 && !search.found)
            ReportEmail("Couldn't list FaxLists elements.");
        if (search.found)
            records.push_back(search.found);
        else
            ReportEmail("Fax list not found: " + name);
    }
    // Unknown names are logged but do not fail the lookup, so true can come with empty records.
    return true;
}

bool EndsWithTif(const std::string& name)
{
    // Compares the last three characters in any case, so "COVER.TIF" matches. The length test
    // comes first because the pointer arithmetic would start before the text of a shorter name.
    return name.size() >= 3 && strcasecmp(name.c_str() + name.size() - 3, "tif") == 0;
}

PreparationInput EmailPreparationInput(
    const EmailRequest& request, const EmailDocument& document, const BroadcastLists& db, std::vector<int> lists)
{
    PreparationInput in;
    in.typedNumber = request.faxNumber;
    in.faxLists = db.faxLists;
    in.assignList = db.assignList;
    // The count has to be taken before the next line moves the vector away.
    in.listEntries = int(lists.size());
    in.selectedLists = std::move(lists);
    in.filter = request.masterRemoveList ? RemoveFilter::Master
        : request.assignedRemoveLists    ? RemoveFilter::Assigned
                                         : RemoveFilter::None;
    if (request.coverPage) {
        const std::string cover = ReadIniString("Fax", "Cover Page file", "");
        std::error_code error;
        // The error_code overload keeps a file system error from throwing. A missing cover file is
        // logged and the broadcast goes on without a cover page.
        if (cover.empty() || !std::filesystem::is_regular_file(cover, error)) {
            ReportEmail("Unable to open default cover page file!");
        } else {
            in.coverPage = true;
            in.coverTemplate = !EndsWithTif(cover);
            in.coverFile = cover;
        }
    }
    in.start = EmailSendTime(request, Clock().Now());
    in.pages.faxFormat = ReadIniInt("Methods_Settings", "Fax_Converting", 1);
    in.pages.compressionButton = 195; // Group 3 one-dimensional, always
    in.documents = EmailDocumentPages(document);
    return in;
}

} // namespace

void ReportEmail(const std::string& text)
{
    theApp.ReportPortStatus(-1, text);
}

bool StartEmailBroadcast(const EmailRequest& request, const EmailDocument& document)
{
    BroadcastLists db;
    std::vector<int> lists;
    // A typed number wins: the lists are not looked up then.
    if (request.faxNumber.empty() && !ResolveEmailFaxLists(request, db, lists))
        return false;
    // The input borrows the handles held by db, so db must live until PrepareRecipients has
    // returned.
    const PreparationInput in = EmailPreparationInput(request, document, db, std::move(lists));
    if (in.documents.empty()) {
        ReportEmail("Could not broadcast this fax!");
        return false;
    }
    auto* b = new (std::nothrow) CBroadcast;
    if (!b) {
        ReportEmail("Not enough memory to start broadcast!");
        return false;
    }
    // The mutex is made with the object, so a failure shows only here; it is checked before
    // anything else uses the broadcast.
    if (!b->m_hMutex) {
        delete b;
        ReportEmail("Unable to create mutex for broadcast!");
        return false;
    }
    EmailPreparationUi ui;
    // This function owns b until EnqueueBroadcast accepts it, which is why each refusal up to then
    // deletes it.
    if (!PrepareRecipients(*b, in, ui)) {
        delete b;
        ReportEmail("Could not broadcast this fax!");
        return false;
    }
    // When the queue refuses, the broadcast's folder is removed as well. That comes before the
    // delete because the path is read from b.
    if (!EnqueueBroadcast(b)) {
        ReportEmail(kQueueFullText);
        std::error_code ignored;
        std::filesystem::remove_all(b->m_strFolder, ignored);
        delete b;
        return false;
    }
    theApp.SaveBroadcastEntry(b);
    return true;
}
