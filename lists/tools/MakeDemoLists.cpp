// Demo tool: a database folder with a fax list of a few hundred contacts on the simulated
// line and a remove list holding some of them, assigned to it. The demo's line makes numbers
// ending in 0000 busy and those ending in 9999 go unanswered.
#include <cstdio>
#include <string>

#include "lists/ListFiles.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "lists/RecordFields.h"
#include "lists/StarterDatabase.h"

namespace {

// Also written as the fax list's cached count, so a successful run of the loop must add exactly
// this many.
constexpr int kContacts = 300;
constexpr const char* kFaxList = "Demo Customers";
constexpr const char* kRemoveList = "Demo Do Not Fax";

struct PrintedMessages : ListStoreMessages {
    void Warning(const std::string& text) override { fprintf(stderr, "%s\n", text.c_str()); }
    void Error(const std::string& text) override { fprintf(stderr, "%s\n", text.c_str()); }
};

// The part in brackets grows with i, so the 300 numbers stay distinct even where the last four
// digits repeat. i = 7 gives (207) 555-0000, i = 11 gives (211) 555-9999 and i = 0 gives (200)
// 555-1000. The two special cases cannot meet: the first needs an i ending in 7, the second one
// ending in 1.
std::string FaxNumberOf(int i)
{
    // Every 20th number is busy, every 30th goes unanswered, the others take the fax.
    const char* line = i % 20 == 7 ? "0000" : i % 30 == 11 ? "9999" : nullptr;
    char text[32];
    if (line)
        snprintf(text, sizeof text, "(%03d) 555-%s", 200 + i % 700, line);
    else
        snprintf(text, sizeof text, "(%03d) 555-%04d", 200 + i % 700, 1000 + i);
    return text;
}

bool Fill(const std::string& folder)
{
    PrintedMessages messages;
    ListStore store(folder, messages);
    int error = 0;
    DBHANDLE faxLists = FaxListsDatabase_Open(store.TablePath(kFaxListsFile).c_str(), &error);
    DBHANDLE assignList = AssignList_DatabaseOpen(store.TablePath(kAssignListFile).c_str(), &error, "A_FAXLIST");
    DBHANDLE removeLists = RemoveLists_DatabaseOpen(store.TablePath(kRemoveListsFile).c_str(), &error, "LISTNAME");
    if (!faxLists || !assignList || !removeLists)
        return false;
    // The remove list comes first, so that the fax list is assigned to one that exists. A failure
    // skips the steps that follow.
    bool made = store.CreateRemoveList(removeLists, kRemoveList) == ListResult::Done
        && store.CreateFaxList(faxLists, assignList, kFaxList, "Demo contacts on the simulated line", kRemoveList)
            == ListResult::Done;
    DBHANDLE book = made ? CL_OpenPhoneBook(store.TablePath(kFaxList).c_str(), &error) : nullptr;
    // A remove list's table is opened with its .DBF ending, while the phone book above is opened
    // by the bare list name.
    DBHANDLE removed = made
        ? Remove_DatabaseOpen(store.TablePath(std::string(kRemoveList) + ".DBF").c_str(), &error, "RMV_PHONE")
        : nullptr;
    made = book && removed;
    int removedCount = 0;
    for (int i = 0; made && i < kContacts; ++i) {
        ContactRecord contact {};
        SetField(contact.name, "Contact " + std::to_string(i + 1));
        SetField(contact.company, "Company " + std::to_string(i % 40 + 1));
        SetField(contact.faxNumber, FaxNumberOf(i));
        SetField(contact.city, i % 2 ? "Springfield" : "Riverton");
        CL_AddItem(book, &contact, &error, 0);
        made = error == kListDbOk;
        // Picks i = 3, 28 and so on up to 278, twelve contacts in all. None of them has a busy or
        // unanswered number, because i % 5 is 3 here but 2 and 1 in those cases.
        if (made && i % 25 == 3) {
            RemoveContactRecord entry {};
            // Taken back from the contact's fields, so the entry starts from the text as stored
            // there, after any shortening by SetField.
            SetField(entry.name, FieldText(contact.name));
            SetField(entry.company, FieldText(contact.company));
            SetField(entry.faxNumber, FieldText(contact.faxNumber));
            SetField(entry.dateRemoved, "01012026");
            SetField(entry.timeRemoved, "0900");
            Remove_AddItem(removed, &entry, &error);
            made = error == kListDbOk;
            ++removedCount;
        }
    }
    if (book)
        CL_ClosePhoneBook(book);
    if (removed)
        Database_Close(removed, kKindRemoveList);
    // Both list tables are closed before the cached counts, 300 and 12, go into the catalogue
    // rows. After a failure the counts are left unwritten.
    made = made && store.WriteFaxListCount(faxLists, kFaxList, kContacts) == ListResult::Done
        && store.WriteRemoveListCount(removeLists, kRemoveList, removedCount) == ListResult::Done;
    Database_Close(faxLists, kKindFaxLists);
    Database_Close(assignList, kKindAssignList);
    Database_Close(removeLists, kKindRemoveLists);
    return made;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <database folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = WithTrailingSeparator(argv[1]);
    // Fill opens tables that the first call creates, so it runs only once that call has succeeded.
    if (int result = WriteStarterDatabase(folder); result != 0 || !Fill(folder)) {
        fprintf(stderr, "cannot write the demo lists into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
