/*
 * Builds real list tables on disk for tests: fax lists with their phone books, named remove lists
 * and the master remove list, plus a page image and today's date. The constructor creates the
 * folder and tables, points the application at them, and keeps two catalogue handles open for the
 * object's life. The other tables are opened, used and closed within one call, so their contents
 * are reached by list name or path. Failures are reported through gtest checks inside the helpers.
 */
#include "tests/broadcast/PrepTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "lists/ListFiles.h"
#include "outside/platform/TextCodec.h"
#include "shell/CBroadcastApp.h"
#include "shell/FieldHelpers.h"

TestListDatabase::TestListDatabase(const std::string& dataFolder)
    : folder(dataFolder + "/Database/")
{
    ::mkdir(folder.c_str(), 0755);
    theApp.m_szDatabaseFolder = folder;
    m_store = std::make_unique<ListStore>(folder, m_messages);
    // The tables have to exist before the two catalogues are opened below.
    m_store->CreateMissingTables();
    int error = -1;
    faxLists = FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &error);
    assignList = AssignList_DatabaseOpen((folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
    // ASSERT macros return from the function and cannot be used in a constructor, so a failed open
    // only reports. The handle may then stay null, which is why the destructor tests it.
    EXPECT_NE(faxLists, nullptr);
    EXPECT_NE(assignList, nullptr);
}

TestListDatabase::~TestListDatabase()
{
    if (faxLists)
        Database_Close(faxLists, kKindFaxLists);
    if (assignList)
        Database_Close(assignList, kKindAssignList);
}

int TestListDatabase::FaxListRecord(const std::string& name)
{
    return FaxLists_SearchListName(faxLists, name.c_str());
}

// Creates the list, then follows its catalogue entry to the phone book and fills that. The record
// number returned is what a test passes on to select the list.
int TestListDatabase::AddFaxList(
    const std::string& name, const std::vector<TestContact>& contacts, const std::string& removeList)
{
    EXPECT_EQ(m_store->CreateFaxList(faxLists, assignList, name, "", removeList), ListResult::Done);
    const int recno = FaxListRecord(name);
    FaxListEntry entry {};
    EXPECT_EQ(FaxLists_GetItem(faxLists, recno, &entry), 0);
    std::string path;
    EXPECT_TRUE(PhoneBookPathOf(folder, entry, &path));
    int error = -1;
    // The phone book is opened by its path without the extension, so the part from the last full
    // stop is cut off.
    DBHANDLE book = CL_OpenPhoneBook(CutAtLastFullStop(path).c_str(), &error);
    EXPECT_NE(book, nullptr);
    for (const TestContact& c : contacts) {
        ContactRecord r {};
        text::CopyToFixed(r.name, sizeof r.name, c.name);
        text::CopyToFixed(r.company, sizeof r.company, c.company);
        text::CopyToFixed(r.faxNumber, sizeof r.faxNumber, c.fax);
        text::CopyToFixed(r.city, sizeof r.city, "City of " + c.name);
        // Every contact starts with the same count and an old date, so a test can tell whether
        // sending has updated it.
        r.faxesSent = 2;
        text::CopyToFixed(r.lastDateSent, sizeof r.lastDateSent, "01012020");
        EXPECT_EQ(CL_AddItem(book, &r, &error, 0), 0);
    }
    CL_ClosePhoneBook(book);
    return recno;
}

// A failed ASSERT leaves only this function; the caller carries on.
void TestListDatabase::AddRemoveEntries(const std::string& path, const std::vector<std::string>& faxNumbers)
{
    int error = -1;
    DBHANDLE list = Remove_DatabaseOpen(path.c_str(), &error, "RMV_PHONE");
    ASSERT_NE(list, nullptr);
    for (const std::string& fax : faxNumbers) {
        RemoveContactRecord r {};
        text::CopyToFixed(r.faxNumber, sizeof r.faxNumber, fax);
        EXPECT_EQ(Remove_AddItem(list, &r, &error), 0);
    }
    Database_Close(list, kKindRemoveList);
}

void TestListDatabase::AddToMasterRemoveList(const std::vector<std::string>& faxNumbers)
{
    AddRemoveEntries(folder + kMasterRemoveListFile, faxNumbers);
}

// The new list's table is found through its catalogue entry, so the entry is read back first. The
// catalogue is closed before the numbers are added to the table.
void TestListDatabase::AddRemoveList(const std::string& name, const std::vector<std::string>& faxNumbers)
{
    int error = -1;
    DBHANDLE removeLists = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
    ASSERT_NE(removeLists, nullptr);
    EXPECT_EQ(m_store->CreateRemoveList(removeLists, name), ListResult::Done);
    RemoveListEntry entry {};
    EXPECT_EQ(RemoveLists_GetItem(removeLists, RemoveLists_SearchListName(removeLists, name.c_str()), &entry), 0);
    Database_Close(removeLists, kKindRemoveLists);
    std::string path;
    ASSERT_TRUE(RemoveListPathOf(folder, entry, &path));
    AddRemoveEntries(path, faxNumbers);
}

// The record is returned by value and remains usable after the phone book is closed. It starts
// zeroed.
ContactRecord TestListDatabase::Contact(const std::string& list, int recno)
{
    FaxListEntry entry {};
    EXPECT_EQ(FaxLists_GetItem(faxLists, FaxListRecord(list), &entry), 0);
    std::string path;
    EXPECT_TRUE(PhoneBookPathOf(folder, entry, &path));
    int error = -1;
    ContactRecord r {};
    DBHANDLE book = CL_OpenPhoneBook(CutAtLastFullStop(path).c_str(), &error);
    EXPECT_NE(book, nullptr);
    EXPECT_EQ(CL_GetItem(book, &r, recno), 0);
    CL_ClosePhoneBook(book);
    return r;
}

// Makes a one-bit page of 1728 x 400 pixels with a black bar 20 rows high from column 100 to 1599.
// Tests can place the bar by its first row, from 0 to 380.
imaging::PageImage FaxPage(int barRow)
{
    imaging::PageImage page = imaging::PageImage::Create(1728, 400, 1);
    page.SetDpi(204, 196);
    // Which index is black depends on the palette, so it is looked up; assuming 0 could draw a
    // white bar.
    const int black = page.Palette()[0] == imaging::MakeRgb(0, 0, 0) ? 0 : 1;
    // A bar below the page would be written past its pixels.
    EXPECT_TRUE(barRow >= 0 && barRow + 20 <= page.Height()) << "bar at row " << barRow;
    // EXPECT does not stop the function, so the rows are also limited to the page: a bar at row
    // 390 reports a failure and draws only rows 390 to 399.
    for (int y = std::max(barRow, 0); y < std::min(barRow + 20, page.Height()); ++y)
        for (int x = 100; x < 1600; ++x)
            page.SetPixelIndex(x, y, black);
    return page;
}

std::string TodayStored()
{
    const std::time_t now = std::time(nullptr);
    std::tm t {};
    localtime_r(&now, &t);
    char date[16];
    // tm counts years from 1900 and months from 0, so both are shifted to calendar values. The
    // date is the local one.
    MakeDateDDMMYYYY(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, date);
    return date;
}
