/*
 * Sets up a folder of list databases for a test, fills it and reads it back. Construction creates
 * the missing tables and then opens the three catalogues, whose handles stay open until the
 * destructor closes them. Adding a list first registers it through ListStore and then opens its
 * own table just long enough to store the records. Paths are looked up through the catalogue row,
 * so a list must be registered before its table can be found. Problems are reported as gtest
 * failures in the running test.
 */
#include "tests/lists/ListFixture.h"

#include <gtest/gtest.h>

#include "lists/ListFiles.h"
#include "lists/ListStore.h"
#include "lists/ListStoreMessages.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

namespace {

// An error text from the store fails the running test at once, while warnings are dropped.
struct FailOnMessages : ListStoreMessages {
    void Warning(const std::string&) override { }
    void Error(const std::string& text) override { ADD_FAILURE() << text; }
};

} // namespace

// Makes the fresh folder and hands it to the other constructor. The AtFolder wrapper keeps a name
// for a new folder and the path of an existing one apart, as both are plain strings.
ListFixture::ListFixture(const std::string& name)
    : ListFixture(AtFolder { FreshFolder(name) })
{
}

ListFixture::ListFixture(AtFolder folder)
    : m_folder(WithTrailingSeparator(folder.path))
{
    FailOnMessages messages;
    ListStore store(m_folder, messages);
    // Must come before the opens below, which need the three catalogue files to exist.
    store.CreateMissingTables();
    int error = 0;
    m_faxLists = FaxListsDatabase_Open((m_folder + kFaxListsFile).c_str(), &error);
    m_assignList = AssignList_DatabaseOpen((m_folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
    m_removeLists = RemoveLists_DatabaseOpen((m_folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
    // EXPECT, because an ASSERT macro cannot return from a constructor. After a failed open the
    // fixture still exists, with a null handle.
    EXPECT_TRUE(m_faxLists && m_assignList && m_removeLists);
}

ListFixture::~ListFixture()
{
    Database_Close(m_faxLists, kKindFaxLists);
    Database_Close(m_assignList, kKindAssignList);
    Database_Close(m_removeLists, kKindRemoveLists);
}

void ListFixture::AddFaxList(
    const std::string& name, const std::vector<ContactRecord>& contacts, const std::string& removeList)
{
    FailOnMessages messages;
    ListStore store(m_folder, messages);
    ASSERT_EQ(store.CreateFaxList(m_faxLists, m_assignList, name, "", removeList), ListResult::Done);
    int error = 0;
    DBHANDLE book = CL_OpenPhoneBook(PhoneBookPath(name).c_str(), &error);
    ASSERT_NE(book, nullptr);
    for (const ContactRecord& contact : contacts) {
        // Added one at a time, so the record order is the order of the vector. This function makes
        // no call of its own to store the new count in the catalogue.
        CL_AddItem(book, &contact, &error, 0);
        EXPECT_EQ(error, 0);
    }
    CL_ClosePhoneBook(book);
}

void ListFixture::AddRemoveList(const std::string& name, const std::vector<RemoveContactRecord>& contacts)
{
    FailOnMessages messages;
    ListStore store(m_folder, messages);
    // The master list is already in the catalogue once the tables are made, so only other names
    // are created here.
    if (name != "MASTERREMOVELIST") {
        ASSERT_EQ(store.CreateRemoveList(m_removeLists, name), ListResult::Done);
    }
    int error = 0;
    DBHANDLE table = Remove_DatabaseOpen(RemoveListPath(name).c_str(), &error, "RMV_PHONE");
    ASSERT_NE(table, nullptr);
    for (const RemoveContactRecord& contact : contacts) {
        Remove_AddItem(table, &contact, &error);
        EXPECT_EQ(error, 0);
    }
    Database_Close(table, kKindRemoveList);
}

std::string ListFixture::PhoneBookPath(const std::string& faxList) const
{
    FaxListEntry row;
    std::string path;
    int recno = FaxLists_SearchListName(m_faxLists, faxList.c_str());
    // Record numbers start at 1, and 0 means the name was not found.
    EXPECT_NE(recno, 0) << faxList;
    FaxLists_GetItem(m_faxLists, recno, &row);
    EXPECT_TRUE(PhoneBookPathOf(m_folder, row, &path));
    return path;
}

std::string ListFixture::RemoveListPath(const std::string& removeList) const
{
    RemoveListEntry row;
    std::string path;
    int recno = RemoveLists_SearchListName(m_removeLists, removeList.c_str());
    EXPECT_NE(recno, 0) << removeList;
    RemoveLists_GetItem(m_removeLists, recno, &row);
    EXPECT_TRUE(RemoveListPathOf(m_folder, row, &path));
    return path;
}

std::vector<ContactRecord> ListFixture::Contacts(const std::string& faxList) const
{
    std::vector<ContactRecord> out;
    int error = 0, count = 0;
    DBHANDLE book = CL_OpenPhoneBook(PhoneBookPath(faxList).c_str(), &error);
    CL_GetRecCount(book, &count);
    for (int recno = 1; recno <= count; ++recno) {
        ContactRecord record;
        // A record that does not come back as kListDbOk is left out, so the result can be shorter
        // than the record count.
        if (CL_GetItem(book, &record, recno) == kListDbOk)
            out.push_back(record);
    }
    CL_ClosePhoneBook(book);
    return out;
}

std::vector<RemoveContactRecord> ListFixture::Removed(const std::string& removeList) const
{
    std::vector<RemoveContactRecord> out;
    int error = 0, count = 0;
    DBHANDLE table = Remove_DatabaseOpen(RemoveListPath(removeList).c_str(), &error, "RMV_PHONE");
    Remove_GetRecCount(table, &count);
    for (int recno = 1; recno <= count; ++recno) {
        RemoveContactRecord record;
        // The record number comes before the output here, the other way round from CL_GetItem.
        if (Remove_GetItem(table, recno, &record) == kListDbOk)
            out.push_back(record);
    }
    Database_Close(table, kKindRemoveList);
    return out;
}

// Returns the number stored in the catalogue row, not the number of records in the table, so a
// test can tell whether an operation updated it. The name must be in the catalogue chosen by
// faxList.
int ListFixture::CachedCount(const std::string& name, bool faxList) const
{
    if (faxList) {
        FaxListEntry row;
        FaxLists_GetItem(m_faxLists, FaxLists_SearchListName(m_faxLists, name.c_str()), &row);
        return row.contactCount;
    }
    RemoveListEntry row;
    RemoveLists_GetItem(m_removeLists, RemoveLists_SearchListName(m_removeLists, name.c_str()), &row);
    return row.contactCount;
}
