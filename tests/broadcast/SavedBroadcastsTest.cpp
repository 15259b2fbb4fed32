/*
 * Covers how broadcasts survive a restart. SaveBroadcastEntry writes config.dat in the broadcast's
 * folder and lists the folder in the ini under keys Log000, Log001 and so on;
 * ReloadSavedBroadcasts follows those keys, rebuilds recipients from broadcast.log, success.log
 * and the results record, and queues each folder it accepts. The fixture can make such folders and
 * keys by hand, so a test can damage one part at a time. Later tests cover resending the last
 * broadcast and changing the waiting ones, whose entries must stay in step with the queue.
 */
#include "tests/broadcast/BroadcastTestEnv.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "broadcast/BroadcastConfig.h"
#include "broadcast/FileIo.h"
#include "broadcast/ParseLogLine.h"
#include "broadcast/QueueEdits.h"
#include "broadcast/ResultJournal.h"
#include "broadcast/SchedulerThreads.h"
#include "outside/platform/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/UserNotice.h"

namespace {

class SavedBroadcastsTest : public BroadcastTest {
protected:
    // A saved folder as a broadcast leaves it: config.dat, pages and broadcast.log.
    std::string MakeSavedFolder(const std::string& name, const std::string& log, bool withPages = true)
    {
        const std::string f = folder + "/Broadcasts/" + name;
        ::mkdir((folder + "/Broadcasts").c_str(), 0755);
        ::mkdir(f.c_str(), 0755);
        // StopTime=-1 means no end time, and PageNumber=1 agrees with the single docpages.tif.
        // Tests that need something else write config.dat over afterwards.
        WriteFile(f + "/config.dat",
            "[Config]\r\nSendTime=1000\r\nStopTime=-1\r\nGroupNames=Clients\r\nPageNumber=1\r\nImageType=16\r\n"
            "CoverPage=0\r\nCompression=1\r\nColor Fax=0\r\nFax DPI=1\r\n");
        // Without its pages the folder is still listed, but reload has to refuse it.
        if (withPages)
            WriteFile(f + "/docpages.tif", "II*\0");
        WriteFile(f + "/broadcast.log", log);
        return f;
    }

    // One broadcast.log record of 14 fields, with the attempts left in the thirteenth and the
    // number given both as dialled and as original. The name goes in as it is, so a caller must
    // double any quotes in it.
    static std::string Line(const std::string& name, const std::string& number, int attempts)
    {
        return "\"" + name + "\",\"Co\",\"" + number
            + "\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Waiting to send\",\"" + std::to_string(attempts) + "\",\""
            + number + "\"\r\n";
    }

    // Writes the keys directly, numbered from Log000 without gaps, in the order reload will visit
    // them. SaveBroadcastEntry is bypassed so that broken or repeated folders can be listed.
    void SaveKeys(const std::vector<std::string>& folders)
    {
        for (size_t i = 0; i < folders.size(); ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "Log%03d", static_cast<int>(i));
            SetIni("Saved Broadcasts", key, folders[i]);
        }
    }

    // Leaves out finished markers, which must not be dereferenced, and stops at the null slot that
    // ends the table.
    static std::vector<CBroadcast*> Queued()
    {
        std::vector<CBroadcast*> out;
        for (int i = 0; i < kQueueSlots && g_pBroadcastQueue[i]; ++i)
            if (g_pBroadcastQueue[i] != kFinishedMarker)
                out.push_back(g_pBroadcastQueue[i]);
        return out;
    }
};

TEST_F(SavedBroadcastsTest, ConfigKeysInOrderWithTheCoverKeysOnlyUnderTheirConditions)
{
    struct Case {
        int cover;
        int coverTemplate;
        const char* expected;
    };
    // The template flag is set in the first case too, yet with no cover page neither DinCoverp nor
    // CoverFile may appear. CoverFile needs both the cover and the template.
    const Case cases[] = {
        { 0, 1,
            "[Config]\r\nSendTime=1767225600\r\nStopTime=-1\r\nGroupNames=Clients, VIP\r\nPageNumber=2\r\n"
            "ImageType=19\r\nCoverPage=0\r\nCompression=2\r\nColor Fax=0\r\nFax DPI=2\r\n" },
        { 1, 0,
            "[Config]\r\nSendTime=1767225600\r\nStopTime=-1\r\nGroupNames=Clients, VIP\r\nPageNumber=2\r\n"
            "ImageType=19\r\nCoverPage=1\r\nDinCoverp=0\r\nCompression=2\r\nColor Fax=0\r\nFax DPI=2\r\n" },
        { 1, 1,
            "[Config]\r\nSendTime=1767225600\r\nStopTime=-1\r\nGroupNames=Clients, VIP\r\nPageNumber=2\r\n"
            "ImageType=19\r\nCoverPage=1\r\nDinCoverp=1\r\nCoverFile=/covers/a b.cpg\r\nCompression=2\r\n"
            "Color Fax=0\r\nFax DPI=2\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover * 10 + c.coverTemplate);
        CBroadcast* b = MakeBroadcast(1, clock.now);
        b->m_strListNames = "Clients, VIP";
        b->m_nDocPages = 2;
        b->m_nImageType = 19;
        b->m_FaxParam.compression = 2;
        b->m_nFaxFormat = 2;
        b->m_nCoverPages = c.cover;
        b->m_bCoverTemplate = c.coverTemplate;
        // Set in each case, so its absence from the first two expected texts is due to the
        // conditions and not to an empty path.
        b->m_szCoverTemplate = "/covers/a b.cpg";
        theApp.SaveBroadcastEntry(b);
        EXPECT_EQ(ReadFile(b->m_strFolder + "/config.dat"), c.expected);
        // Reading the file back shows that the comma in the group names survives and is not taken
        // for a separator.
        const auto back = ReadBroadcastConfig(b->m_strFolder);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->groupNames, "Clients, VIP");
        EXPECT_EQ(back->compression, 2);
        delete b;
    }
}

// A broadcast whose entry is lost would silently not come back after a restart.
TEST_F(SavedBroadcastsTest, AnEntryThatCannotBeWrittenIsSaidAndNamesNoHalfSavedFolder)
{
    std::vector<std::string> notices;
    // The handler refers to a local vector, so it has to be removed before the test returns.
    SetUserNoticeHandler([&](const std::string& text, NoticeIcon) { notices.push_back(text); });

    // config.dat cannot be written (its folder is gone): no key may name the folder.
    CBroadcast* gone = MakeBroadcast(1, clock.now);
    std::filesystem::remove_all(gone->m_strFolder);
    theApp.SaveBroadcastEntry(gone);
    // config.dat is written first and the keys only after it succeeds. The other order would leave
    // an entry naming a folder that cannot be reloaded.
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log000", ""), "");
    EXPECT_EQ(ReadIniString("Saved Last Broadcasts", "Save", ""), "");

    // The ini cannot be written.
    CBroadcast* unlisted = MakeBroadcast(1, clock.now);
    const std::string ini = theApp.m_szIniFile;
    // The folder is intact this time, so config.dat succeeds and the failure comes from the ini.
    // The notice therefore names the ini's path instead of config.dat.
    theApp.m_szIniFile = folder + "/no-such-folder/Sendwell.ini";
    theApp.SaveBroadcastEntry(unlisted);
    theApp.m_szIniFile = ini;
    SetUserNoticeHandler(nullptr);

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0],
        "The broadcast " + gone->m_strFolder
            + " could not be saved (config.dat: No such file or directory): it will not be resumed after a restart.");
    EXPECT_EQ(notices[1],
        "The broadcast " + unlisted->m_strFolder + " could not be saved (" + folder
            + "/no-such-folder/Sendwell.ini: No such file or directory): it will not be resumed after a restart.");
    delete gone;
    delete unlisted;
}

TEST_F(SavedBroadcastsTest, FoldersOfTheSameSecondNeverCollide)
{
    CBroadcast* a = MakeBroadcast(0, clock.now);
    CBroadcast* b = MakeBroadcast(0, clock.now);
    CBroadcast* c = MakeBroadcast(0, clock.now);
    // The name is made from the clock's second, and the clock does not move here. A suffix
    // counting from _2 tells the later ones apart; sharing a folder would mix the logs of two
    // broadcasts.
    EXPECT_EQ(b->m_strFolder, a->m_strFolder + "_2");
    EXPECT_EQ(c->m_strFolder, a->m_strFolder + "_3");
    EXPECT_EQ(a->m_strFolder, folder + "/Broadcasts/01_01_2026_00_00_00");
    delete a;
    delete b;
    delete c;
}

TEST_F(SavedBroadcastsTest, RemovingTheFourthOfFiveEntriesKeepsTheListContiguous)
{
    std::vector<CBroadcast*> all;
    for (int i = 0; i < 5; ++i) {
        all.push_back(MakeBroadcast(1, clock.now + i));
        theApp.SaveBroadcastEntry(all.back());
    }
    // The last saved folder is remembered separately, for resending.
    EXPECT_EQ(ReadIniString("Saved Last Broadcasts", "Save", ""), all[4]->m_strFolder);
    // all[3] is Log003. The entry behind it moves down from Log004 to Log003 and the old key goes,
    // because a gap in the numbering would separate later entries from the rest.
    theApp.RemoveBroadcastEntry(all[3]);
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log002", ""), all[2]->m_strFolder);
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log003", ""), all[4]->m_strFolder);
    // ReadValue tells a key that is absent from one that is present but empty, which ReadIniString
    // with an empty default cannot.
    EXPECT_FALSE(ini::ReadValue(theApp.m_szIniFile, "Saved Broadcasts", "Log004"));
    // Saving a folder already listed adds no second key.
    theApp.SaveBroadcastEntry(all[0]);
    EXPECT_FALSE(ini::ReadValue(theApp.m_szIniFile, "Saved Broadcasts", "Log004"));
    for (CBroadcast* b : all)
        delete b;
}

TEST_F(SavedBroadcastsTest, EntriesAddedAndRemovedOnTwoThreadsStayContiguous)
{
    // The setup dialog saves on the UI thread while the scheduler removes finished broadcasts.
    std::vector<CBroadcast*> finished, added;
    // Only the finished ones are listed before the threads start, so additions and removals
    // overlap: six entries go while six others come.
    for (int i = 0; i < 6; ++i) {
        finished.push_back(MakeBroadcast(1, clock.now + i));
        theApp.SaveBroadcastEntry(finished.back());
        added.push_back(MakeBroadcast(1, clock.now + 100 + i));
    }
    std::thread scheduler([&] {
        for (CBroadcast* b : finished)
            theApp.RemoveBroadcastEntry(b);
    });
    for (CBroadcast* b : added)
        theApp.SaveBroadcastEntry(b);
    // The join comes before any key is read, so the list is no longer changing.
    scheduler.join();
    // Which key an added broadcast ends up with depends on how the threads interleave, so a set is
    // compared. A lost, doubled or empty entry among Log000 to Log005 would still show as a
    // difference.
    std::set<std::string> listed;
    for (int n = 0; n < 6; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "Log%03d", n);
        listed.insert(ReadIniString("Saved Broadcasts", key, ""));
    }
    EXPECT_FALSE(ini::ReadValue(theApp.m_szIniFile, "Saved Broadcasts", "Log006"));
    std::set<std::string> expected;
    for (CBroadcast* b : added)
        expected.insert(b->m_strFolder);
    EXPECT_EQ(listed, expected);
    for (CBroadcast* b : finished)
        delete b;
    for (CBroadcast* b : added)
        delete b;
}

TEST_F(SavedBroadcastsTest, ReloadTakesThePendingRecipientsWithTheirAttempts)
{
    // Five lines, two of them good. The others have 2, 1 and 13 fields where 14 are needed, and
    // each is skipped without losing the records after it. The good names test doubled quotes and
    // a comma inside quotes.
    const std::string f = MakeSavedFolder("a",
        Line("Ann \"\"Q\"\" Lee", "5551", 3) + "\"short\",\"line\"\r\n" + "x\r\n"
            + "\"Thirteen\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\",\"12\"\r\n"
            + Line("Bob, Jr", "5552", 0));
    SaveKeys({ f });
    theApp.ReloadSavedBroadcasts(nullptr);
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->m_nRecipients, 2);
    EXPECT_STREQ(b->m_pRecipients[0].szName, "Ann \"Q\" Lee");
    EXPECT_EQ(b->m_pRecipients[0].nAttemptsLeft, 3);
    EXPECT_EQ(b->m_pRecipients[0].nStatus, 1);
    EXPECT_EQ(b->m_pRecipients[0].tLastStart, 0);
    EXPECT_STREQ(b->m_pRecipients[1].szName, "Bob, Jr");
    // A recipient with no attempts left is still loaded, so the broadcast keeps its full list.
    EXPECT_EQ(b->m_pRecipients[1].nAttemptsLeft, 0);
    EXPECT_EQ(b->m_tStart, 1000);
    EXPECT_EQ(b->m_tEnd, -1);
    EXPECT_EQ(b->m_nDocPages, 1);
    // 600 for the one page.
    EXPECT_EQ(b->m_nMaxSendTime, 600);
    EXPECT_EQ(b->m_strListNames, "Clients");
    // The entry stays as it was.
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log000", ""), f);
}

TEST_F(SavedBroadcastsTest, ABadFolderIsRefusedAndEveryOtherOneLoads)
{
    // Each bad folder has one fault, and the good ones are first and last, so a refusal that ended
    // the loop early would lose good2.
    const std::string good1 = MakeSavedFolder("good1", Line("A", "1", 4));
    const std::string noConfig = MakeSavedFolder("noconfig", Line("B", "2", 4));
    ::unlink((noConfig + "/config.dat").c_str());
    const std::string badConfig = MakeSavedFolder("badconfig", Line("C", "3", 4));
    WriteFile(badConfig + "/config.dat", "[Config]\r\nSendTime=garbage\r\n");
    // The only record breaks off inside a quoted field, which is different from the empty log
    // below: the two get different messages.
    const std::string truncatedLog = MakeSavedFolder("truncated", "\"D\",\"Co\",\"4\",\"\",\"");
    const std::string emptyLog = MakeSavedFolder("empty", "");
    const std::string noPages = MakeSavedFolder("nopages", Line("E", "5", 4), false);
    const std::string good2 = MakeSavedFolder("good2", Line("F", "6", 4) + Line("G", "7", 4));
    SaveKeys({ good1, noConfig, badConfig, truncatedLog, emptyLog, noPages, good2 });

    theApp.ReloadSavedBroadcasts(nullptr);
    const std::vector<CBroadcast*> queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->m_strFolder, good1);
    EXPECT_EQ(queued[1]->m_strFolder, good2);
    EXPECT_EQ(queued[1]->m_nRecipients, 2);
    // One line for each refused folder, in the order of the keys. The good folders add none.
    const std::vector<std::string> why = {
        "The config.dat file is missing or invalid!",
        "The config.dat file is missing or invalid!",
        "The broadcast.log file contains invalid records only!",
        "The broadcast.log file is empty or not found!",
        "Unable to load document page 1. Error: File does not exist.",
    };
    std::vector<std::string> lines;
    for (const std::string& line : theApp.m_pTroubleshootLog->Lines())
        lines.push_back(line.substr(10)); // after "HH:MM:SS  "
    EXPECT_EQ(lines, why);
    // Nothing is lost: every entry and every file stays for a later look.
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log003", ""), truncatedLog);
    // A refusal must not touch the files: the pending recipients are still in the log if the pages
    // can be put back.
    EXPECT_EQ(ReadFile(noPages + "/broadcast.log"), Line("E", "5", 4));
}

TEST_F(SavedBroadcastsTest, AFolderListedTwiceLoadsOnce)
{
    const std::string f = MakeSavedFolder("twice", Line("A", "1", 4));
    SaveKeys({ f, f });
    theApp.ReloadSavedBroadcasts(nullptr);
    // Loading the folder twice would send to everyone in it twice.
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(SavedBroadcastsTest, ARecipientInSuccessLogIsNotSentAgain)
{
    // A is listed twice, as when one person is in two of the selected lists, and is meant to get
    // two faxes.
    const std::string f = MakeSavedFolder("sent", Line("A", "1", 4) + Line("B", "2", 4) + Line("A", "1", 4));
    WriteFile(f + "/success.log", "\"A\",\"Co\",\"1\",\"1/01/2026   0:00:00\",\"30\"\r\n");
    SaveKeys({ f });
    theApp.ReloadSavedBroadcasts(nullptr);
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    // Those already reached stay in the array and are marked with bDone instead of being removed,
    // so positions still match the lines of broadcast.log.
    ASSERT_EQ(b->m_nRecipients, 3);
    // One success line covers one recipient only.
    EXPECT_EQ(b->m_pRecipients[0].bDone, 1);
    EXPECT_EQ(b->m_pRecipients[1].bDone, 0);
    EXPECT_EQ(b->m_pRecipients[2].bDone, 0);
}

// The record of results beside broadcast.log counts only when it follows that very file; a
// crash between the two renames of a rewrite leaves it under its temporary name.
TEST_F(SavedBroadcastsTest, ReloadReplaysTheRecordThatFollowsBroadcastLog)
{
    const std::string log = Line("A", "1", 4) + Line("B", "2", 4) + Line("C", "3", 4);
    // The header carries a fingerprint of the exact broadcast.log text. One more recipient line
    // gives a different header, and such a record must not be applied, since its positions belong
    // to another list.
    const std::string follows = JournalHeader(FingerprintOf(log));
    const std::string other = JournalHeader(FingerprintOf(log + Line("D", "4", 4)));
    // Each record line is a recipient's position and the attempts left. Later lines win, so "1 3"
    // followed by "1 2" leaves B with 2. "* 0" sets everyone, and "2 -1" after it then changes C
    // alone. A last line without its newline is ignored: in the torn case A keeps 4.
    struct Case {
        const char* name;
        std::string record; // broadcast.log.results
        std::string staged; // broadcast.log.results.tmp
        std::vector<int> attempts; // of A, B, C after the reload
    } cases[] = {
        { "follows", follows + "1 3\n0 3\n1 2\n", "", { 3, 2, 4 } },
        { "every attempt spent", follows + "1 3\n* 0\n2 -1\n", "", { 0, 0, -1 } },
        { "last line torn", follows + "2 3\n0 1", "", { 4, 4, 3 } },
        { "of an older broadcast.log", other + "0 1\n", "", { 4, 4, 4 } },
        { "only under the temporary name", "", follows + "2 1\n", { 4, 4, 1 } },
        { "the old one and the temporary", other + "0 1\n", follows + "1 1\n", { 4, 1, 4 } },
        { "none", "", "", { 4, 4, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string f = MakeSavedFolder(std::string("record ") + c.name, log);
        const std::string record = f + "/broadcast.log.results";
        // An empty text stands for no file at all, not for an empty one.
        if (!c.record.empty())
            WriteFile(record, c.record);
        if (!c.staged.empty())
            WriteFile(record + ".tmp", c.staged);
        auto* b = new CBroadcast;
        // Reloaded directly and not through the queue, so the test owns the broadcast and deletes
        // it.
        ASSERT_EQ(theApp.ReloadBroadcast(b, f.c_str()), 1);
        ASSERT_EQ(b->m_nRecipients, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b->m_pRecipients[i].nAttemptsLeft, c.attempts[static_cast<size_t>(i)]) << i;
        delete b;
        // What follows broadcast.log now has the proper name, and nothing else is left.
        std::string bytes;
        // This holds for the cases without a usable record too: reload leaves a record with the
        // matching header, ready for new results. Only the header is compared, as the lines after
        // it differ by case.
        ASSERT_TRUE(ReadWholeFile(record, bytes));
        EXPECT_EQ(bytes.compare(0, follows.size(), follows), 0);
        EXPECT_FALSE(FileExists(record + ".tmp"));
    }
}

TEST_F(SavedBroadcastsTest, ReloadProgressMovesEveryThousandRecipients)
{
    std::string log;
    for (int i = 0; i < 2500; ++i)
        log += Line("N" + std::to_string(i), std::to_string(1000 + i), 2);
    SaveKeys({ MakeSavedFolder("big", log) });
    theApp.ReloadSavedBroadcasts(nullptr);
    ASSERT_NE(g_pCurrentBroadcast.load(), nullptr);
    EXPECT_EQ(g_pCurrentBroadcast.load()->m_nRecipients, 2500);
    // Reports come at 1000 and 2000 recipients, 40 and 80 percent of 2500, and a final one at 100.
    EXPECT_EQ(host.progress, (std::vector<int> { 40, 80, 100 }));
}

TEST_F(SavedBroadcastsTest, ResendCopiesTheLastBroadcastIntoANewFolder)
{
    // broadcast.log has A alone with 1 attempt left, while Original.log has both recipients with
    // 4. The counts below show that a resend starts from Original.log.
    const std::string last = MakeSavedFolder("last", Line("A", "1", 1));
    WriteFile(last + "/Original.log", Line("A", "1", 4) + Line("B", "2", 4));
    SetIni("Saved Last Broadcasts", "Save", last);
    // An hour later, so the new folder's name ends in 01_00_00.
    clock.now = 1767225600 + 3600;
    theApp.OnResendLastBroadcast();
    EXPECT_TRUE(host.errors.empty());
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_strFolder, folder + "/Broadcasts/01_01_2026_01_00_00");
    EXPECT_EQ(b->m_nRecipients, 2);
    EXPECT_EQ(b->m_pRecipients[1].nAttemptsLeft, 4);
    // The start is now, not the 1000 in the old config.dat.
    EXPECT_EQ(b->m_tStart, clock.now);
    EXPECT_EQ(b->m_tEnd, -1);
    EXPECT_EQ(ReadFile(b->m_strFolder + "/Original.log"), ReadFile(last + "/Original.log"));
    EXPECT_EQ(ReadFile(b->m_strFolder + "/docpages.tif"), ReadFile(last + "/docpages.tif"));
}

TEST_F(SavedBroadcastsTest, ResendOfAColourBroadcastWithAMissingPageStopsWithTheCopyError)
{
    const std::string last = MakeSavedFolder("colour", Line("A", "1", 1), false);
    // Two pages are announced but only the first is written below, so copying the second fails.
    WriteFile(last + "/config.dat",
        "[Config]\r\nSendTime=1000\r\nPageNumber=2\r\nImageType=22\r\nColor Fax=1\r\nFax DPI=3\r\n");
    WriteFile(last + "/Original.log", Line("A", "1", 4));
    WriteFile(ColourPagePath(last, 1), "jpeg");
    SetIni("Saved Last Broadcasts", "Save", last);
    theApp.OnResendLastBroadcast();
    const std::string made = folder + "/Broadcasts/01_01_2026_00_00_00";
    EXPECT_EQ(host.errors, (std::vector<std::string> { "Error copying files to the [" + made + "] directory." }));
    EXPECT_EQ(g_pCurrentBroadcast.load(), nullptr);
    // Pages are copied one by one: the first had already arrived when the second failed, and it
    // stays in the new folder.
    EXPECT_TRUE(FileExists(ColourPagePath(made, 1)));
}

TEST_F(SavedBroadcastsTest, ResendWithoutTheLastFilesSaysSo)
{
    // MakeSavedFolder writes no Original.log, and without it a resend has no full recipient list
    // to start from.
    const std::string last = MakeSavedFolder("bare", Line("A", "1", 1));
    SetIni("Saved Last Broadcasts", "Save", last);
    theApp.OnResendLastBroadcast();
    EXPECT_EQ(
        host.errors, (std::vector<std::string> { "There is not enough information for resending last broadcast." }));
}

} // namespace

// The current broadcasts window's changes: waiting broadcasts are deleted or moved, never the
// current one.
TEST_F(SavedBroadcastsTest, DeletingAWaitingBroadcastTakesItsEntryAndPagesAndKeepsItsLogs)
{
    const std::string first = MakeSavedFolder("first", Line("A", "1", 4));
    const std::string second = MakeSavedFolder("second", Line("B", "2", 4));
    WriteFile(second + "/success.log", "\"B\",\"Co\",\"2\",\"1/01/2026   0:00:00\",\"5\"\r\n");
    SaveKeys({ first, second });
    theApp.ReloadSavedBroadcasts(nullptr);
    // The rows are a snapshot. Changes are asked for by serial, so a row that has gone stale gets
    // an answer instead of reaching a freed broadcast.
    std::vector<QueuedBroadcastRow> rows = QueuedBroadcastRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].current);
    EXPECT_FALSE(rows[1].current);
    EXPECT_EQ(rows[1].lists, "Clients");
    // The first broadcast is the current one, and both kinds of change have to be refused for it.
    EXPECT_EQ(DeleteWaitingBroadcast(rows[0].serial), QueueEdit::Active);
    EXPECT_EQ(RescheduleWaitingBroadcast(rows[0].serial, 5000, -1), QueueEdit::Active);
    EXPECT_EQ(DeleteWaitingBroadcast(rows[1].serial), QueueEdit::Done);
    // The same serial again: it is no longer in the queue, which is reported as Gone and not as a
    // failure.
    EXPECT_EQ(DeleteWaitingBroadcast(rows[1].serial), QueueEdit::Gone);
    ASSERT_EQ(QueuedBroadcastRows().size(), 1u);
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log000", ""), first);
    EXPECT_EQ(ReadIniString("Saved Broadcasts", "Log001", ""), "");
    // Only the pages go. The logs are the record of who was reached and who was not.
    EXPECT_FALSE(FileExists(second + "/docpages.tif"));
    EXPECT_TRUE(FileExists(second + "/broadcast.log"));
    EXPECT_TRUE(FileExists(second + "/success.log"));
    EXPECT_TRUE(FileExists(first + "/docpages.tif"));
}

TEST_F(SavedBroadcastsTest, ARescheduledBroadcastKeepsItsTimesAcrossARestart)
{
    const std::string first = MakeSavedFolder("first", Line("A", "1", 4));
    const std::string second = MakeSavedFolder("second", Line("B", "2", 4));
    const std::string third = MakeSavedFolder("third", Line("C", "3", 4));
    SaveKeys({ first, second, third });
    theApp.ReloadSavedBroadcasts(nullptr);
    std::vector<QueuedBroadcastRow> rows = QueuedBroadcastRows();
    ASSERT_EQ(rows.size(), 3u);
    // All three start at 1000, so the rows follow the key order and row 1 is the second folder.
    // Moved to 90000 it has to go behind the third.
    const std::uint64_t moved = rows[1].serial;
    EXPECT_EQ(RescheduleWaitingBroadcast(moved, 90000, 99000), QueueEdit::Done);
    rows = QueuedBroadcastRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].serial, moved); // sorted in behind the later start
    EXPECT_EQ(rows[2].startTime, 90000);
    // The new times must be in config.dat as well as in memory, since that is what a restart
    // reads.
    const std::optional<BroadcastConfig> config = ReadBroadcastConfig(second);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->sendTime, 90000);
    EXPECT_EQ(config->stopTime, 99000);
    EXPECT_EQ(config->groupNames, "Clients"); // the other keys stay
    // A restart: the saved broadcasts load again with the new times.
    FreeQueuedBroadcasts();
    theApp.ReloadSavedBroadcasts(nullptr);
    // Without this flag the loop would pass silently if the broadcast had not come back at all.
    bool found = false;
    for (CBroadcast* b : Queued())
        if (b->m_strFolder == second) {
            found = true;
            EXPECT_EQ(b->m_tStart, 90000);
            EXPECT_EQ(b->m_tEnd, 99000);
        }
    EXPECT_TRUE(found);
}

// A large broadcast.log waits for its rewrite while results go to the record beside it; a
// reader of the running broadcast's log gets every result so far.
TEST_F(SavedBroadcastsTest, TheRunningBroadcastLogShowsEveryResultToItsReaders)
{
    // A thousand recipients, at more than 65 bytes a line, take the log over 64 KB; the assertion
    // below makes sure of it.
    CBroadcast* b = MakeBroadcast(1000, 1000);
    b->WriteBroadcastLog();
    const std::string written = ReadFile(b->m_strLogFile);
    ASSERT_GT(written.size(), 64u * 1024) << "large enough for its rewrite to wait";
    ASSERT_TRUE(EnqueueBroadcast(b));
    MakeFirstQueuedCurrent();
    ASSERT_EQ(g_pCurrentBroadcast.load(), b);
    // The result is changed in memory first, then ScheduleBroadcastLog(1) puts recipient 1 on
    // record. The log itself does not change yet.
    b->m_pRecipients[1].nAttemptsLeft = 1;
    b->ScheduleBroadcastLog(1);
    ASSERT_EQ(ReadFile(b->m_strLogFile), written) << "the result waits in the record";

    // Readers call this first; it brings broadcast.log up to date with the results still waiting.
    FlushCurrentBroadcastLog();
    std::istringstream lines(ReadFile(b->m_strLogFile));
    std::vector<std::string> attempts;
    LogFields f;
    for (std::string line; std::getline(lines, line) && attempts.size() < 3;) {
        ASSERT_EQ(ParseLogLine(line, f), 14);
        // Index 12 is the thirteenth field, the attempts left. Recipients 0 and 2 on either side
        // of the changed one must still show the full number.
        attempts.push_back(f.field[12]);
    }
    const std::string all = std::to_string(b->m_nAttempts);
    EXPECT_EQ(attempts, (std::vector<std::string> { all, "1", all }));
}
