/*
 * Tests a broadcast object by itself, without sending: the settings it takes over when made, the
 * e-mail timer it stops, the reset of a recipient, and what happens to its page files and logs.
 * Settings are written before the object is made, since it takes them over at that point. The
 * fixture supplies the clock, the host and the helpers that build broadcasts and write settings.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "tests/broadcast/BroadcastTestEnv.h"
#include "tests/support/FileSizeLimit.h"

#include "broadcast/BroadcastConfig.h"
#include "broadcast/FileIo.h"
#include "broadcast/LogRecords.h"

namespace {

// Adds nothing to the shared fixture and only gives these tests a suite name of their own.
class BroadcastObjectTest : public BroadcastTest { };

// No setting is written here, so the values checked are the defaults.
TEST_F(BroadcastObjectTest, SettingsOfTheMomentWithTheirDefaults)
{
    CBroadcast b;
    EXPECT_EQ(b.m_nAttempts, 4);
    EXPECT_EQ(b.m_nSendInterval, 300);
    EXPECT_EQ(b.m_nTimeDelay, 1);
    EXPECT_EQ(b.m_bNoRetryOnVoice, 1);
    EXPECT_EQ(b.m_bHeader, 1);
    EXPECT_EQ(b.m_strHeaderTemplate[0], "From: %s To: %f");
    EXPECT_EQ(b.m_strHeaderTemplate[1], "Page %c of %p");
    EXPECT_EQ(b.m_strHeaderTemplate[2], "On: %t, %D");
    EXPECT_STREQ(b.m_Header.fonts[2].face, "Arial");
    EXPECT_EQ(b.m_Header.fonts[1].size, 10);
    EXPECT_EQ(b.m_Header.height, 25);
    // The line pointers lead into the object's own header record, so they are good only as long as
    // the object lives.
    EXPECT_EQ(b.m_pHeaderLine[1], b.m_Header.lines[1]);
    EXPECT_EQ(b.m_FaxParam.compression, 1);
    EXPECT_EQ(b.m_FaxParam.fixed8, 1);
    EXPECT_EQ(b.m_FaxParam.fixed172, 1);
    // Both times are -1 when no start or end has been set.
    EXPECT_EQ(b.m_tStart, -1);
    EXPECT_EQ(b.m_tEnd, -1);
    EXPECT_EQ(b.m_nFaxFormat, 1);
    ASSERT_NE(b.m_hMutex, nullptr);
    EXPECT_FALSE(b.m_hDoneEvent->isSet());
}

// Changes the settings the other way round from the defaults. With the header off, the templates,
// the font and the height stay empty.
TEST_F(BroadcastObjectTest, NoRetriesGivesOneAttemptAndHeaderOffReadsNoFont)
{
    SetIni("Broadcast", "Number of retries", "0");
    SetIni("Broadcast", "Send interval", "0");
    SetIni("Broadcast", "Retry on human voice", "1");
    SetIni("Fax", "Header", "0");
    SetIni("Fax", "Identification String", "STATION");
    CBroadcast* b = MakeBroadcast(1, clock.now);
    // The setting counts retries and the member counts attempts, so 0 retries still leave the
    // first attempt.
    EXPECT_EQ(b->m_nAttempts, 1);
    EXPECT_EQ(b->m_nSendInterval, 0);
    // The setting and the member have opposite senses: a 1 for retrying on a voice becomes a 0 for
    // not retrying.
    EXPECT_EQ(b->m_bNoRetryOnVoice, 0);
    // The identification string was set above, yet it is not taken over while the header is off.
    EXPECT_EQ(b->m_strStationId, "");
    EXPECT_EQ(b->m_strHeaderTemplate[0], "");
    EXPECT_STREQ(b->m_Header.fonts[0].face, "");
    EXPECT_EQ(b->m_Header.height, 0);
    const std::string line = FormatBroadcastLogRecord(b->m_pRecipients[0], RecipientStatusText(b->m_pRecipients[0]));
    EXPECT_NE(line.find(",\"Waiting to send\",\"1\","), std::string::npos);
    delete b;
}

// The object that finds the timer running stops it and remembers that in its flag. The second
// finds it stopped already, so its flag stays 0 and its end does not restart the timer.
TEST_F(BroadcastObjectTest, OnlyTheFirstOfTwoBroadcastsStopsTheEmailTimer)
{
    // The timer has to run before the first object is made, or neither would have anything to
    // stop.
    host.emailTimerRunning = true;
    auto* first = new CBroadcast;
    auto* second = new CBroadcast;
    EXPECT_EQ(first->m_bEmailTimerStopped, 1);
    EXPECT_EQ(second->m_bEmailTimerStopped, 0);
    EXPECT_FALSE(host.emailTimerRunning);
    // The first is deleted first on purpose, to show that the restart hangs on the flag and not on
    // the last broadcast to go.
    delete first;
    EXPECT_TRUE(host.emailTimerRunning); // although the second still exists
    delete second;
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(BroadcastObjectTest, ResetRecipientPutsTheStateIntoWaiting)
{
    CBroadcast* b = MakeBroadcast(3, clock.now);
    BroadcastRecipient& r = b->m_pRecipients[2];
    // These fields get values that differ from the expected ones, so a field the reset forgot
    // would fail its check.
    r.bDone = 1;
    r.nStatus = 6;
    r.nAttemptsLeft = -1;
    r.tLastStart = 99;
    r.nGammaLinkStatus = 3;
    b->ResetRecipient(2);
    EXPECT_EQ(r.bDone, 0);
    EXPECT_EQ(r.bBusy, 0);
    EXPECT_EQ(r.nStatus, 1);
    // Back to the full number of attempts, which is 4 by default.
    EXPECT_EQ(r.nAttemptsLeft, 4);
    EXPECT_EQ(r.tLastStart, 0);
    EXPECT_EQ(r.nGammaLinkStatus, -1);
    // The index and the name say who the recipient is and must come through the reset unchanged.
    EXPECT_EQ(r.nIndex, 2);
    EXPECT_STREQ(r.szName, "Name2");
    delete b;
}

TEST_F(BroadcastObjectTest, DeletingThePagesKeepsTheFolderAndItsLogs)
{
    CBroadcast* b = MakeBroadcast(1, clock.now);
    // Written first so that there is a log in the folder that the deletion could wrongly take
    // along.
    b->WriteBroadcastLog();
    // Colour page 3 is left out on purpose, so that pages 1 and 2 are deleted and page 4 lies
    // behind a gap.
    for (const std::string& f : { b->m_szDocPagesTif, b->m_szCoverTif, b->m_szCoverJpg,
             ColourPagePath(b->m_strFolder, 1), ColourPagePath(b->m_strFolder, 2), ColourPagePath(b->m_strFolder, 4) })
        WriteFile(f, "page");
    DeletePageFiles(b);
    EXPECT_FALSE(FileExists(b->m_szDocPagesTif));
    EXPECT_FALSE(FileExists(b->m_szCoverTif));
    EXPECT_FALSE(FileExists(b->m_szCoverJpg));
    EXPECT_FALSE(FileExists(ColourPagePath(b->m_strFolder, 1)));
    EXPECT_FALSE(FileExists(ColourPagePath(b->m_strFolder, 2)));
    // Numbering stops at the first missing page.
    EXPECT_TRUE(FileExists(ColourPagePath(b->m_strFolder, 4)));
    EXPECT_TRUE(FileExists(b->m_strLogFile));
    delete b;
}

// A failed write must do two things: leave the old log whole and keep the new one pending for a
// later flush.
TEST_F(BroadcastObjectTest, ABroadcastLogThatCannotBeWrittenLeavesTheOldOne)
{
    CBroadcast* b = MakeBroadcast(2, clock.now);
    b->WriteBroadcastLog();
    const std::string before = ReadFile(b->m_strLogFile);
    // An empty log would make the comparison below pass without proving anything.
    ASSERT_FALSE(before.empty());
    {
        // The disk is full: the rewrite cannot happen.
        const FileSizeLimit full(1);
        // Marking a recipient as done changes what the log would hold, so a write that got through
        // would show as a difference.
        b->m_pRecipients[0].bDone = 1;
        b->WriteBroadcastLog();
    }
    EXPECT_EQ(ReadFile(b->m_strLogFile), before);
    b->FlushBroadcastLog(); // still pending: written now
    // A recipient who is done is left out of the log, so the missing Name0 proves that the flush
    // wrote the new state.
    EXPECT_EQ(ReadFile(b->m_strLogFile).find("Name0"), std::string::npos);
    delete b;
}

// Both questions are asked about the same saved folder: resuming also needs an open port, while
// sending again is offered without one.
TEST_F(BroadcastObjectTest, ResumeIsOffWithoutAnOpenPort)
{
    CBroadcast* b = MakeBroadcast(1, clock.now);
    b->WriteBroadcastLog();
    SetIni("Saved Last Broadcasts", "Save", b->m_strFolder);
    EXPECT_FALSE(theApp.IsResumeLastBroadcastEnabled()); // no port open
    EXPECT_TRUE(theApp.IsResendLastBroadcastEnabled());
    delete b;
}

} // namespace
