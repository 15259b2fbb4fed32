/*
 * Exercises the code that reads log files back: rows and titles for a viewer, merging of several
 * logs, and counts for each broadcast folder. Tests that need files make their own directory with
 * Folder, write logs and config.dat as exact bytes with Write, and pass the paths to the reader.
 * Line14 supplies well-formed broadcast records, so a test spells out only the lines that are
 * unusual. Merge tests also compare the bytes left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "broadcast/BroadcastStatistics.h"
#include "broadcast/LogMerge.h"
#include "broadcast/LogTable.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Three leading fields, eight fillers, then status, attempts and number make 14. Nothing is
// escaped here, so a quote inside the name must be passed already doubled.
std::string Line14(const std::string& name, const std::string& status, int attempts)
{
    std::string line = "\"" + name + "\",\"Acme\",\"5551234\"";
    for (int i = 0; i < 8; ++i)
        line += ",\"x\"";
    return line + ",\"" + status + "\",\"" + std::to_string(attempts) + "\",\"5551234\"\r\n";
}

// Whatever an earlier run left is deleted first, so file counts and missing-file checks hold. Each
// test needs its own name, as reusing one wipes the other's files.
std::string Folder(const std::string& name)
{
    const fs::path p = fs::path(TestTempRoot()) / "logviews" / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

void Write(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of the
    // statement, so the file is complete before a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(LogTable, BroadcastLogRowsShowNameCompanyNumberStatusAndAttempts)
{
    const std::string dir = Folder("rows");
    // The blank line between the records is skipped rather than treated as a bad format.
    Write(dir + "/broadcast.log", Line14("Ann", "Busy", 2) + "\r\n" + Line14("Bob \"\"B\"\"", "Waiting to send", 3));
    const LogTable t = ReadLogTable(dir + "/broadcast.log");
    EXPECT_EQ(t.error, "");
    EXPECT_FALSE(t.successLog);
    ASSERT_EQ(t.rows.size(), 2u);
    // Of the 14 fields the row keeps five: the first three, then the status and the attempts,
    // which are the twelfth and thirteenth.
    EXPECT_EQ(t.rows[0], (LogTableRow { "Ann", "Acme", "5551234", "Busy", "2" }));
    EXPECT_EQ(t.rows[1][0], "Bob \"B\"");
}

TEST(LogTable, BadFormatKeepsTheRowsReadSoFar)
{
    const std::string dir = Folder("bad");
    // One field plus twelve makes 13, one short of a broadcast record. Reading stops there, so
    // Cy's valid line after it gives no row.
    std::string thirteen = "\"a\"";
    for (int i = 0; i < 12; ++i)
        thirteen += ",\"b\"";
    Write(dir + "/broadcast.log",
        Line14("Ann", "Busy", 2) + Line14("Bob", "Busy", 1) + thirteen + "\r\n" + Line14("Cy", "Busy", 1));
    const LogTable t = ReadLogTable(dir + "/broadcast.log");
    EXPECT_EQ(t.error, "Bad log file format!");
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[1][0], "Bob");
}

TEST(LogTable, SuccessLogShowsStartAndDurationWords)
{
    const std::string dir = Folder("success");
    Write(dir + "/success.log",
        "\"Ann\",\"Acme\",\"555\",\"3/04/2026   9:05:00\",\"61\"\r\n\"Bob\",\"B\",\"556\",\"0/00/0   "
        "0:00:00\",\"0\"\r\n");
    const LogTable t = ReadLogTable(dir + "/success.log");
    EXPECT_TRUE(t.successLog);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0][3], "Start: 3/04/2026   9:05:00");
    EXPECT_EQ(t.rows[0][4], "Duration: 61");
    // A zero date marks a row without a known start: date and duration are shown bare, without the
    // "Start:" and "Duration:" words of the row above.
    EXPECT_EQ(t.rows[1][3], "0/00/0   0:00:00");
    EXPECT_EQ(t.rows[1][4], "0");
}

TEST(LogTable, LongLinesAreReadWhole)
{
    const std::string dir = Folder("long");
    // The line is over 600 characters long. The name is cut from 300 to 255, and the status behind
    // it must still arrive complete, so the line may not be split while reading.
    Write(dir + "/broadcast.log", Line14(std::string(300, 'n'), std::string(255, 's'), 1));
    const LogTable t = ReadLogTable(dir + "/broadcast.log");
    EXPECT_EQ(t.error, "");
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0][0].size(), 255u);
    EXPECT_EQ(t.rows[0][3].size(), 255u);
}

TEST(LogTable, TitlesAndStartedSuffix)
{
    const std::string dir = Folder("title");
    Write(dir + "/config.dat", "[Config]\r\nSendTime=-1\r\n");
    // The start time comes from config.dat in the log's folder; the log itself does not exist
    // here. A SendTime of -1 gives no suffix.
    EXPECT_EQ(LogStartedSuffix(dir + "/broadcast.log"), "");
    std::tm tm {};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    // The time is built from local time and shown as local time, so the expected text holds in any
    // time zone. Month 2 is March, since tm counts months from 0.
    Write(dir + "/config.dat", "[Config]\r\nSendTime=" + std::to_string(std::mktime(&tm)) + "\r\n");
    const std::string suffix = LogStartedSuffix(dir + "/broadcast.log");
    EXPECT_EQ(suffix, " started 03/04/2026 at 09:05");
    EXPECT_EQ(
        LogViewerTitle(false, false, suffix, 7), "Broadcast Log started 03/04/2026 at 09:05 (Number of Items: 7)");
    EXPECT_EQ(LogViewerTitle(true, false, "", 1), "Success Log (Number of Items: 1)");
    EXPECT_EQ(LogViewerTitle(false, true, suffix, 2), "Last Phone Book Test Log (Number of Items: 2)");
    EXPECT_TRUE(IsTestLogPath("/d/TestPhoneBook/TestPhoneBook.log"));
    EXPECT_FALSE(IsTestLogPath(dir + "/broadcast.log"));
}

TEST(LogTable, SavedRowsQuoteTheirFieldsSafely)
{
    // Five columns go in and four come out: the attempts are not saved. Each saved line ends in a
    // bare line feed, unlike the CR LF of the logs.
    EXPECT_EQ(
        FormatSavedLogRow({ "A \"B\"", "C,D", "555", "Busy", "2" }), "\"A \"\"B\"\"\",\"C,D\",\"555\",\"Busy\"\n");
}

TEST(LogMerge, CountsQuotedFieldsOfTheFirstLine)
{
    const std::string dir = Folder("count");
    Write(dir + "/a.log", Line14("Ann", "Busy", 1));
    Write(dir + "/b.log", "\"a\",\"b\",\"c\",\"d\",\"e\"\r\n");
    Write(dir + "/c.log", "\r\n");
    EXPECT_EQ(CountLogFields(dir + "/a.log"), 14);
    EXPECT_EQ(CountLogFields(dir + "/b.log"), 5);
    // A blank first line and a missing file both count 0, so the count alone cannot tell them
    // apart.
    EXPECT_EQ(CountLogFields(dir + "/c.log"), 0);
    EXPECT_EQ(CountLogFields(dir + "/missing.log"), 0);
}

TEST(LogMerge, ShownPathsBelowTheBroadcastsFolderStartWithDot)
{
    EXPECT_EQ(ShownLogPath("/home/u/Data/Broadcasts/01_02/broadcast.log", "/home/u/Data"), "./01_02/broadcast.log");
    // The folder part is matched without regard to case, while the rest of the path keeps its own
    // spelling.
    EXPECT_EQ(ShownLogPath("/home/u/data/broadcasts/x/Broadcast.log", "/home/u/Data"), "./x/Broadcast.log");
    EXPECT_EQ(ShownLogPath("/tmp/Other.log", "/home/u/Data"), "/tmp/Other.log");
}

TEST(LogMerge, NewDestinationGetsEverySourceInOrder)
{
    const std::string dir = Folder("merge");
    Write(dir + "/a.log", Line14("Ann", "Busy", 1));
    Write(dir + "/b.log", Line14("Bob", "Busy", 2));
    // The request holds the destination path and its shown name, the append flag, then the source
    // paths and their shown names. The last two lists run in parallel, so they need the same order
    // and length.
    const LogMergeResult r = MergeLogFiles(
        { dir + "/out.log", "out.log", false, { dir + "/a.log", dir + "/b.log" }, { "a.log", "b.log" } });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(FileText(dir + "/out.log"), Line14("Ann", "Busy", 1) + Line14("Bob", "Busy", 2));
    // Appending keeps the old lines in front.
    Write(dir + "/c.log", Line14("Cy", "Busy", 3));
    EXPECT_EQ(MergeLogFiles({ dir + "/out.log", "out.log", true, { dir + "/c.log" }, { "c.log" } }).error, "");
    EXPECT_EQ(
        FileText(dir + "/out.log"), Line14("Ann", "Busy", 1) + Line14("Bob", "Busy", 2) + Line14("Cy", "Busy", 3));
}

TEST(LogMerge, RefusalsLeaveTheDestinationUntouched)
{
    const std::string dir = Folder("refuse");
    // The destination exists before each case, even those that do not append, so a refused merge
    // can be seen to leave it as it was.
    const std::string old = Line14("Old", "Busy", 1);
    Write(dir + "/out.log", old);
    Write(dir + "/a.log", Line14("Ann", "Busy", 1));
    Write(dir + "/five.log", "\"a\",\"b\",\"c\",\"d\",\"e\"\r\n");
    struct Case {
        bool append;
        std::vector<std::string> sources;
        std::string error;
        int failed;
    } cases[] = {
        { false, { "a.log", "missing.log" }, "The [missing.log] Log file does not exist.", 1 },
        { false, { "a.log", "out.log" },
            "The [out.log] Log file must not be a the source and the destination at the same time.", 1 },
        { true, { "five.log" }, "The structure of the Log files is different.", 0 },
        // A new destination takes the first source's count.
        { false, { "a.log", "five.log" }, "The structure of the Log files is different.", 1 },
    };
    for (const Case& c : cases) {
        // The plain names serve as shown names and the full paths are filled in below. Error texts
        // quote the shown name, and failedSource is the index into the sources.
        LogMergeRequest request { dir + "/out.log", "out.log", c.append, {}, c.sources };
        for (const std::string& s : c.sources)
            request.sources.push_back(dir + "/" + s);
        const LogMergeResult r = MergeLogFiles(request);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.failedSource, c.failed);
        EXPECT_EQ(FileText(dir + "/out.log"), old) << c.error;
    }
    EXPECT_EQ(fs::directory_iterator(dir) == fs::directory_iterator(), false);
    // The test itself wrote out.log, a.log and five.log; a fourth file could only come from a
    // merge.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 3); // no temporary file left behind
}

namespace {

// Makes the folder and its config.dat but no logs, which the caller adds as needed. The send time
// is passed as text so that "-1" can stand for a broadcast without a date.
std::string MakeBroadcastFolder(
    const std::string& data, const std::string& name, const std::string& sendTime, const std::string& groups)
{
    const std::string f = data + "/Broadcasts/" + name;
    fs::create_directories(f);
    Write(f + "/config.dat", "[Config]\r\nSendTime=" + sendTime + "\r\nStopTime=-1\r\nGroupNames=" + groups + "\r\n");
    return f;
}

// Takes the month as 1 to 12 and shifts it for tm. With tm_isdst at -1, mktime works out daylight
// saving itself.
long long LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

TEST(BroadcastStatistics, FoldersWithTheirCountsOldestFirst)
{
    const std::string data = Folder("stats");
    // Made before the older folder, so the expected order cannot come from the order of creation.
    const std::string late = MakeBroadcastFolder(data, "late", std::to_string(LocalTime(2026, 1, 5, 8, 0, 0)), "B");
    Write(late + "/broadcast.log", Line14("A", "Busy", 1) + "\r\n\r\n" + Line14("B", "Busy", 1));
    Write(late + "/success.log",
        "\"A\",\"\",\"1\",\"1/05/2026   8:00:10\",\"30\"\r\n\"B\",\"\",\"2\",\"1/05/2026   8:59:50\",\"15\"\r\n");
    const std::string early
        = MakeBroadcastFolder(data, "early", std::to_string(LocalTime(2025, 12, 31, 23, 0, 0)), "Clients, Old");
    Write(early + "/broadcast.log", Line14("C", "Busy", 1));
    const std::string undated = MakeBroadcastFolder(data, "undated", "-1", "");
    // Neither the start nor the duration can be read, and the line has no line end. It still
    // counts as one success, but the finish time becomes "N/A".
    Write(undated + "/success.log", "\"A\",\"\",\"1\",\"oops\",\"x\"");
    MakeBroadcastFolder(data, "nologs", "1000", "X");

    const std::vector<BroadcastFolderRow> rows = ListBroadcastFolders(data);
    ASSERT_EQ(rows.size(), 3u); // a folder without logs is not listed
    EXPECT_EQ(rows[0].folder, early); // by time: 12/31/2025 before 01/05/2026
    EXPECT_EQ(rows[0].started, "12/31/2025 23:00");
    EXPECT_EQ(rows[0].lists, "Clients, Old");
    EXPECT_EQ(rows[1].folder, late);
    // The folder without a send time sorts after the dated ones, and its empty GroupNames is shown
    // as "N/A" too.
    EXPECT_EQ(rows[2].started, "N/A");
    EXPECT_EQ(rows[2].lists, "N/A");

    BroadcastFolderCounts c = CountBroadcastFolder(rows[0]);
    // This folder has a broadcast.log but no success.log, so there is no sent fax to take a finish
    // time from.
    EXPECT_EQ(c.finished, "Not Finished");
    EXPECT_EQ(c.success, 0);
    EXPECT_EQ(c.errors, 1);
    c = CountBroadcastFolder(rows[1]);
    EXPECT_EQ(c.finished, "01/05/2026 09:00"); // 8:59:50 plus 15 seconds
    EXPECT_EQ(c.success, 2);
    EXPECT_EQ(c.errors, 2); // empty lines do not count
    c = CountBroadcastFolder(rows[2]);
    EXPECT_EQ(c.finished, "N/A");
    EXPECT_EQ(c.success, 1);
    EXPECT_EQ(c.errors, 0);

    // An empty broadcast.log opens the success log instead.
    Write(late + "/broadcast.log", "");
    // The success log is chosen only because broadcast.log is now empty; the early folder, whose
    // log has a record, still opens broadcast.log.
    EXPECT_EQ(LogToOpen(late), late + "/success.log");
    EXPECT_EQ(LogToOpen(early), early + "/broadcast.log");
}
