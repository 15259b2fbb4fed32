/*
 * Checks the text that goes into and comes out of the broadcast logs: splitting a quoted,
 * comma-separated line into fields, formatting a recipient as a broadcast or success record, and
 * turning status codes into words. One filled recipient feeds the record tests, which change only
 * the fields they are about. Expected records are compared byte for byte or parsed back with
 * ParseLogLine, so writer and reader are held to the same quoting rules.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "broadcast/BroadcastRecipient.h"
#include "broadcast/FaxStatusText.h"
#include "broadcast/LogRecords.h"
#include "broadcast/ParseLogLine.h"

namespace {

BroadcastRecipient MakeRecipient()
{
    BroadcastRecipient r;
    // Clears the whole record, so anything not set below is zero. This works only while the struct
    // holds plain data; a std::string member would be destroyed by it.
    std::memset(&r, 0, sizeof r);
    SetRecipientField(r.szName, "Ann Lee");
    SetRecipientField(r.szCompany, "Acme, Inc.");
    SetRecipientField(r.szFaxNumber, "15551234567");
    SetRecipientField(r.szTitle, "Dr");
    SetRecipientField(r.szZip, "12345");
    SetRecipientField(r.szAddress1, "1 Main St");
    SetRecipientField(r.szAddress2, "");
    SetRecipientField(r.szPhone, "555-0000");
    SetRecipientField(r.szDepartment, "Sales");
    SetRecipientField(r.szCity, "Springfield");
    SetRecipientField(r.szState, "IL");
    SetRecipientField(r.szOriginalNumber, "(555) 123-4567");
    r.nStatus = 1;
    r.nAttemptsLeft = 4;
    // Matters together with status 2: there -1 gives "Unspecified error", while 17 gives
    // "GammaLink error code: 17".
    r.nGammaLinkStatus = -1;
    return r;
}

} // namespace

TEST(ParseLogLine, SplitsFieldsByTheParserRules)
{
    struct Case {
        const char* line;
        int count;
        std::vector<std::string> fields;
    };
    const std::string longField(300, 'x');
    const std::string longQuoted = "\"" + longField + "\",next";
    const std::string longPlain = std::string(300, 'y') + ",z";
    // An empty field between commas counts, but a trailing comma opens no new field, so "a,b,"
    // gives 2. Fifteen values stop at 14, and a field of 300 characters is cut to 255 without
    // disturbing the one after it.
    const Case cases[] = {
        { "a,,b", 3, { "a", "", "b" } },
        { "\"x\"\"y\",z", 2, { "x\"y", "z" } },
        { "\"a,b\",c", 2, { "a,b", "c" } },
        { "a,b,", 2, { "a", "b" } },
        { "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", 14,
            { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14" } },
        { "\"a\",\"b\"\r\n", 2, { "a", "b" } },
        { "", 0, {} },
        { longQuoted.c_str(), 2, { std::string(255, 'x'), "next" } },
        { longPlain.c_str(), 2, { std::string(255, 'y'), "z" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogFields f;
        // Left over from an imagined earlier line: the parser has to clear the fields it does not
        // fill, or a short line would show old data.
        f.field[5] = "stale";
        EXPECT_EQ(ParseLogLine(c.line, f), c.count);
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(f.field[i], c.fields[i]) << "field " << i;
        for (size_t i = c.fields.size(); i < kLogFieldCount; ++i)
            EXPECT_EQ(f.field[i], "") << "field " << i;
    }
}

TEST(BroadcastLogRecord, ByteExactWithACommaInsideAField)
{
    const BroadcastRecipient r = MakeRecipient();
    // Fourteen fields, all quoted, numbers and empty ones too: eleven name and address fields, the
    // status text, the attempts left, then the number as originally typed.
    EXPECT_EQ(FormatBroadcastLogRecord(r, RecipientStatusText(r)),
        "\"Ann Lee\",\"Acme, Inc.\",\"15551234567\",\"Dr\",\"12345\",\"1 Main St\",\"\",\"555-0000\",\"Sales\","
        "\"Springfield\",\"IL\",\"Waiting to send\",\"4\",\"(555) 123-4567\"\r\n");
}

TEST(BroadcastLogRecord, QuotesAreDoubledAndLineBreaksDroppedSoTheLineReadsBack)
{
    BroadcastRecipient r = MakeRecipient();
    SetRecipientField(r.szName, "Bob \"The\" Fax");
    SetRecipientField(r.szCity, "Two\r\nLines");
    // The line feed is dropped and the quote doubled, so with its enclosing quotes the field is
    // written as four quote characters.
    SetRecipientField(r.szState, "\"\n");
    const std::string line = FormatBroadcastLogRecord(r, RecipientStatusText(r));
    EXPECT_EQ(line.substr(0, 18), "\"Bob \"\"The\"\" Fax\",");
    EXPECT_NE(line.find(",\"TwoLines\",\"\"\"\",\"Waiting"), std::string::npos) << line;
    LogFields f;
    ASSERT_EQ(ParseLogLine(line, f), 14);
    EXPECT_EQ(f.field[0], "Bob \"The\" Fax");
    EXPECT_EQ(f.field[1], "Acme, Inc.");
    EXPECT_EQ(f.field[9], "TwoLines");
    EXPECT_EQ(f.field[10], "\"");
    EXPECT_EQ(f.field[12], "4");
    EXPECT_EQ(f.field[13], "(555) 123-4567");
}

TEST(BroadcastLogRecord, StatusTextFollowsTheLastResult)
{
    struct Case {
        int status;
        int gammaLink;
        const char* text;
    };
    // Of these rows only status 2 shows an effect of the GammaLink code. A negative code without a
    // text gives a single space, a positive one its number.
    const Case cases[] = {
        { 1, -1, "Waiting to send" },
        { 0, -1, "Waiting to send" },
        { -42, -1, "Error during loading of an image." },
        { -65, -1, " " },
        { 2, 17, "GammaLink error code: 17" },
        { 2, -1, "Unspecified error" },
        { 6, -1, "The remote station is BUSY" },
        { 63, -1, "NMS error: 63" },
        { 11, -1, "Remote modem cannot receive or send " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        BroadcastRecipient r = MakeRecipient();
        r.nStatus = c.status;
        r.nGammaLinkStatus = c.gammaLink;
        EXPECT_EQ(RecipientStatusText(r), c.text);
    }
}

TEST(FaxStatusText, TablesHoldEveryCode)
{
    EXPECT_STREQ(FaxErrorText(0), "No Error");
    EXPECT_STREQ(FaxErrorText(-20), "Not enough memory to allocate memory block.");
    EXPECT_STREQ(FaxErrorText(-84), "File does not exist.");
    EXPECT_STREQ(FaxErrorText(-1), " ");
    EXPECT_STREQ(FaxErrorText(5), " ");
    // A single space marks an unknown code, so this counts the codes from -100 to -1 that have a
    // text. Adding or removing one changes the 38.
    int known = 0;
    for (int code = -100; code < 0; ++code)
        known += std::strcmp(FaxErrorText(code), " ") != 0;
    EXPECT_EQ(known, 38);

    EXPECT_STREQ(TerminationStatusText(4), "User Abort");
    EXPECT_STREQ(TerminationStatusText(109), "Human answer detected");
    EXPECT_STREQ(TerminationStatusText(228), "NMS error : Queue empty.");
    for (int status : { 0, 16, 50, 63, 110, 222, 229, -3 }) {
        SCOPED_TRACE(status);
        EXPECT_EQ(std::string(TerminationStatusText(status)), "NMS error: " + std::to_string(status));
    }
    // Counts statuses that do not get the numbered fallback. 228 counts as named, because its text
    // has a space before the colon and so differs from the prefix.
    int named = 0;
    for (int status = 0; status < 300; ++status)
        named += std::strncmp(TerminationStatusText(status), "NMS error: ", 11) != 0;
    EXPECT_EQ(named, 112);
}

TEST(SuccessLogRecord, StartIsResultTimeMinusDuration)
{
    const BroadcastRecipient r = MakeRecipient();
    std::tm tm {};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 10;
    tm.tm_min = 1;
    tm.tm_sec = 30;
    tm.tm_isdst = -1;
    const std::time_t ended = std::mktime(&tm);
    // 10:01:30 less 90 seconds is 10:00:00. The month is written without a leading zero, the day
    // with one.
    EXPECT_EQ(FormatSuccessLogRecord(r, ended - 90, 90),
        "\"Ann Lee\",\"Acme, Inc.\",\"15551234567\",\"2/03/2026   10:00:00\",\"90\"\r\n");
}
