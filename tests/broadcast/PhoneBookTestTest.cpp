// A phone-book test over the simulated line: numbers are dialled, a number where no fax
// answers is written once as "Wrong Fax Number" and lands in its list's assigned remove list.
#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

#include "broadcast/BroadcastPreparation.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/ParseLogLine.h"
#include "broadcast/PhoneBookTest.h"
#include "broadcast/SchedulerThreads.h"
#include "lists/ListFiles.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/SettingsStore.h"
#include "tests/broadcast/PrepTestSupport.h"
#include "tests/broadcast/SimLineTest.h"

namespace {

// Joins the simulated line to a list database on disk and to the routing of fax results, so a
// finished call can reach the log and the remove list as it does in the application.
class PhoneBookTestTest : public SimLineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the database is created below its folder.
        SimLineTest::SetUp();
        db = std::make_unique<TestListDatabase>(folder);
        // A global hook, so TearDown has to clear it or it would stay set for later tests.
        g_personalisation.writeWrongNumbers = WriteWrongNumbers;
        // The fax-event handler marks the calls before the result is routed, as the main window does.
        host.pumpFaxEvents = [this] {
            events.Pump([](const CalyxEvent& e) {
                theApp.LogFaxEvent(e.code, e.object);
                if (e.code == CALYX_END_OF_FAX_SEND)
                    RouteFaxSendEnd(static_cast<TCFaxNormal*>(e.object));
            });
        };
        // The results live in the application object and would otherwise carry over from an
        // earlier test.
        theApp.m_TestedNumbers.clear();
    }
    void TearDown() override
    {
        theApp.m_bTestRunning = false;
        g_personalisation.writeWrongNumbers = nullptr;
        // Closes the list tables before the base class takes down what they were built on.
        db.reset();
        SimLineTest::TearDown();
    }
    // The two table handles are borrowed from db, so the input must not be used after db is reset.
    PreparationInput TestInput(std::vector<int> lists, bool removeBad)
    {
        PreparationInput in;
        in.faxLists = db->faxLists;
        in.assignList = db->assignList;
        // The size is read before the vector is moved from on the next line; in the other order it
        // would be 0.
        in.listEntries = int(lists.size());
        in.selectedLists = std::move(lists);
        in.filter = RemoveFilter::Master;
        in.start = clock.now;
        in.phoneBookTest = true;
        in.removeBadNumbers = removeBad;
        in.dialTimeout = 30;
        return in;
    }
    std::unique_ptr<TestListDatabase> db;
    RecordingPrepUi ui;
};

// Goes from the list's name to its catalogue entry, from there to the path of its own table, and
// appends the numbers found in it. It returns the count stored in the catalogue, so a caller can
// check that against the numbers really present. The folder must end in a slash, as the file name
// is simply appended.
int RemoveListContacts(const std::string& folder, const std::string& list, std::vector<std::string>* numbers)
{
    int e = 0;
    DBHANDLE catalogue = RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &e, "LISTNAME");
    RemoveListEntry entry {};
    const int rec = RemoveLists_SearchListName(catalogue, list.c_str());
    RemoveLists_GetItem(catalogue, rec, &entry);
    Database_Close(catalogue, kKindRemoveLists);
    std::string path;
    RemoveListPathOf(folder, entry, &path);
    DBHANDLE table = Remove_DatabaseOpen(path.c_str(), &e, "RMV_PHONE");
    int count = 0;
    Remove_GetRecCount(table, &count);
    // Records are numbered from 1, so the last one is equal to the count.
    for (int r = 1; r <= count; ++r) {
        RemoveContactRecord c {};
        Remove_GetItem(table, r, &c);
        numbers->push_back(c.faxNumber);
    }
    Database_Close(table, kKindRemoveList);
    return entry.contactCount;
}

} // namespace

TEST_F(PhoneBookTestTest, OneUnreachableNumberIsWrittenOnceAndRemoved)
{
    SetIni("Broadcast", "Number of retries", "2");
    SetIni("Broadcast", "Send interval", "0");
    db->AddRemoveList("Bad numbers", {});
    const int list = db->AddFaxList("Clients",
        { { "Ann", "Acme", "555-0101" }, { "Bob", "Bolt", "555-0199" }, { "Cid", "Cogs", "555-0102" } }, "Bad numbers");
    // The line is given the number as bare digits, although the list holds it as "555-0199".
    SetOutcome("NoAnswer", "5550199");
    auto* b = new CBroadcast;
    ASSERT_EQ(PrepareRecipients(*b, TestInput({ list }, true), ui), 1);
    EXPECT_THAT(ui.shown, testing::ElementsAre("I: Preparing the fax list for testing, may take a few minutes."));
    EXPECT_EQ(b->m_bTestMode, 1);
    EXPECT_EQ(b->m_nDocPages, 0);
    EXPECT_EQ(b->m_nRecipients, 3);
    EXPECT_THAT(b->m_SourceLists, testing::Each(std::string("Clients")));
    EXPECT_EQ(ReadFile(b->m_strTestLogFile), "");
    EXPECT_FALSE(std::filesystem::exists(b->m_strLogFile)) << "a test writes no broadcast.log";
    EXPECT_EQ(std::int32_t { db->Contact("Clients", 2).faxesSent }, 2) << "nothing was sent to the contacts";
    // Copied while b is still at hand: once b is queued, the test waits for the broadcast to end
    // and does not touch b again.
    const std::string testLog = b->m_strTestLogFile;

    OpenPorts(2);
    // The broadcast was prepared before any port was open, so it has to pick up the two ports now.
    b->RefreshPorts();
    theApp.m_bTestRunning = true;
    ASSERT_TRUE(EnqueueBroadcast(b));
    MakeFirstQueuedCurrent();
    ASSERT_TRUE(TickUntil([] { return g_pCurrentBroadcast.load() == nullptr; }, 120));

    std::istringstream lines(ReadFile(testLog));
    std::vector<std::string> logged;
    for (std::string line; std::getline(lines, line);)
        logged.push_back(line);
    // Retries are set to 2, yet the unreachable number may leave only one line, and the two
    // numbers that answered none.
    ASSERT_EQ(logged.size(), 1u) << ReadFile(testLog);
    LogFields f;
    ASSERT_EQ(ParseLogLine(logged[0], f), 14);
    EXPECT_EQ(f.field[0], "Bob");
    EXPECT_EQ(f.field[11], "Wrong Fax Number");
    std::vector<std::string> removed;
    EXPECT_EQ(RemoveListContacts(db->folder, "Bad numbers", &removed), 1);
    EXPECT_THAT(removed, testing::ElementsAre("555-0199")); // the number as the list holds it
    // The map holds true for a number where a fax answered and false for one where none did. at()
    // throws for a number that was never recorded, which also fails the test.
    EXPECT_EQ(theApp.m_TestedNumbers.at("555-0101"), true);
    EXPECT_EQ(theApp.m_TestedNumbers.at("555-0102"), true);
    EXPECT_EQ(theApp.m_TestedNumbers.at("555-0199"), false);
}
