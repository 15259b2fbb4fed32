/*
 * Checks the text rules that turn an e-mail into a fax request, with no server or files involved.
 * A subject line is parsed into an EmailRequest; its list names are then split, its number checked
 * and its date and time turned into a send time. The last test maps the type and name of a message
 * part to the kind of document it is treated as. Most tests are tables, so a new rule usually
 * needs just one more row.
 */
#include <gtest/gtest.h>

#include "shell/email/EmailDocument.h"
#include "shell/email/EmailSubject.h"

namespace {

TEST(EmailSubject, ReadsTheTags)
{
    // A subject is accepted when it names a list or a number, whatever other tags it has. Tags are
    // matched in either letter case. The fields are compared for refused subjects too, so those
    // must leave them empty.
    struct Case {
        const char* subject;
        bool ok;
        const char* lists;
        const char* number;
        const char* date;
        const char* time;
        bool cover, assigned, master;
    } cases[] = {
        { "Prices [g=Customers, Dealers][d=12/24/2025][t=8:30][cp][assigned]", true, "Customers, Dealers", "",
            "12/24/2025", "8:30", true, true, false },
        { "[G=Clients]", true, "Clients", "", "", "", false, false, false },
        { "[MASTER][ma][f=555-0100]", true, "", "555-0100", "", "", false, false, true },
        { "[master][assigned][g=A]", true, "A", "", "", "", false, true, true },
        { "[f=555-0100][g=Clients]", true, "Clients", "555-0100", "", "", false, false, false },
        { "no tags at all", false, "", "", "", "", false, false, false },
        { "[x=1][[g=Inner]", true, "Inner", "", "", "", false, false, false }, // unknown tag skipped
        { "[g=Open", false, "", "", "", "", false, false, false }, // no closing bracket
        { "[g=]", false, "", "", "", "", false, false, false },
        { "[cp] [g=A]\r\n[f=999]", true, "A", "", "", "", true, false, false }, // first line only
    };
    for (const Case& c : cases) {
        EmailRequest r;
        EXPECT_EQ(ParseEmailSubject(c.subject, r), c.ok) << c.subject;
        EXPECT_EQ(r.faxLists, c.lists) << c.subject;
        EXPECT_EQ(r.faxNumber, c.number) << c.subject;
        EXPECT_EQ(r.date, c.date) << c.subject;
        EXPECT_EQ(r.time, c.time) << c.subject;
        EXPECT_EQ(r.coverPage, c.cover) << c.subject;
        EXPECT_EQ(r.assignedRemoveLists, c.assigned) << c.subject;
        EXPECT_EQ(r.masterRemoveList, c.master) << c.subject;
    }
}

TEST(EmailSubject, OnlyTheFirst255BytesCount)
{
    EmailRequest r;
    // The tag starts at byte 251 and needs 8 bytes, up to 258. Cut at 255, it reads "[g=La" with
    // no closing bracket, so the subject names no list.
    EXPECT_FALSE(ParseEmailSubject(std::string(250, 'x') + "[g=Late]", r));
}

TEST(EmailSubject, ListNamesAndNumbers)
{
    using V = std::vector<std::string>;
    // A blank after a comma is dropped, but one before a comma or at the very start stays part of
    // the name. Items that are then empty are left out, so "A, ,B," gives two names.
    EXPECT_EQ(SplitEmailFaxLists("Clients ,Dealers"), (V { "Clients ", "Dealers" }));
    EXPECT_EQ(SplitEmailFaxLists("A, ,B,"), (V { "A", "B" }));
    EXPECT_EQ(SplitEmailFaxLists(" A"), (V { " A" }));
    EXPECT_EQ(SplitEmailFaxLists(", B"), (V { "B" }));
    EXPECT_TRUE(IsEmailFaxNumber("(555) 010-0,#*"));
    EXPECT_FALSE(IsEmailFaxNumber("555 0100 ext 2"));
    EXPECT_FALSE(IsEmailFaxNumber(""));
}

TEST(EmailSubject, SendTimeFromDateAndTime)
{
    std::tm base {};
    base.tm_year = 2026 - 1900;
    base.tm_mon = 5;
    base.tm_mday = 15;
    base.tm_hour = 10;
    base.tm_min = 20;
    // With -1, mktime works out for itself whether daylight saving time applies, so 10:20 stays
    // 10:20 in any time zone.
    base.tm_isdst = -1;
    const std::time_t now = std::mktime(&base);
    // Values too large are cut to a limit: 13/40/2099 becomes 12/28/2035 and 25:61 becomes 23:59.
    // Year 1950 is raised to 1970. A date with month 0, without slashes or with year 1900 gives
    // today, and a time without a colon gives the current one, while ":" alone means 0:00. A date
    // already past, such as 12/24/2025, is returned as it is.
    struct Case {
        const char* date;
        const char* time;
        int year, month, day, hour, minute;
    } cases[] = {
        { "12/24/2025", "8:30", 2025, 12, 24, 8, 30 },
        { "12/24/25", "", 2025, 12, 24, 10, 20 },
        { "13/40/2099", "25:61", 2035, 12, 28, 23, 59 },
        { "1/2/1900", "7:5", 2026, 6, 15, 7, 5 }, // year 1900 takes today
        { "0/5/2025", "x", 2026, 6, 15, 10, 20 },
        { "7-4-2025", ":", 2026, 6, 15, 0, 0 },
        { "1/1/1950", "", 1970, 1, 1, 10, 20 },
    };
    for (const Case& c : cases) {
        EmailRequest r;
        r.date = c.date;
        r.time = c.time;
        const std::time_t t = EmailSendTime(r, now);
        std::tm got {};
        localtime_r(&t, &got);
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        EXPECT_EQ(got.tm_year + 1900, c.year);
        EXPECT_EQ(got.tm_mon + 1, c.month);
        EXPECT_EQ(got.tm_mday, c.day);
        EXPECT_EQ(got.tm_hour, c.hour);
        EXPECT_EQ(got.tm_min, c.minute);
        EXPECT_EQ(got.tm_sec, 0);
    }
}

TEST(EmailSubject, PartKinds)
{
    // The file name decides where the type is too general: application/msword splits into Rtf and
    // Word, and octet-stream goes by the ending alone. Other image and application types, even
    // JPEG and zip, come out as Tiff, so this kind is no proof of the content and the bytes still
    // have to be checked.
    struct Case {
        const char* type;
        const char* name;
        EmailPartKind kind;
    } cases[] = {
        { "text/plain", "", EmailPartKind::Text },
        { "application/msword", "a.RTF", EmailPartKind::Rtf },
        { "application/msword", "a.doc", EmailPartKind::Word },
        { "application/octet-stream", "sheet.XLS", EmailPartKind::Excel },
        { "application/octet-stream", "deck.ppt", EmailPartKind::PowerPoint },
        { "application/octet-stream", "x.bin", EmailPartKind::None },
        { "application/vnd.ms-excel", "", EmailPartKind::Excel },
        { "application/vnd.ms-powerpoint", "", EmailPartKind::PowerPoint },
        { "application/pdf", "", EmailPartKind::Pdf },
        { "text/html", "", EmailPartKind::Html },
        { "image/jpeg", "", EmailPartKind::Tiff },
        { "application/zip", "", EmailPartKind::Tiff },
        { "audio/wav", "", EmailPartKind::None },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmailPartKindOf(c.type, c.name), c.kind) << c.type << " " << c.name;
}

} // namespace
