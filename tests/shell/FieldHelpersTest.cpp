/*
 * Checks the helpers that validate and convert what users type into fields: fax numbers, file
 * names, dates, times and wildcard patterns. Most tests run a table of inputs through one helper
 * and name the failing row with SCOPED_TRACE. Dates and times are converted between a digits-only
 * stored form and a display form chosen by a number, and refused input is compared as the text
 * "<refused>". Only the fax number tests depend on settings, so only they use a fixture with an
 * ini file.
 */
#include "shell/FieldHelpers.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "tests/support/TestEnv.h"

namespace {

class FaxNumberTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_szIniFile = TestTempRoot() + "/faxnumber.ini";
        // Without the file each optional character is at its default, which is off; a file left by
        // an earlier run could allow some of them.
        std::remove(theApp.m_szIniFile.c_str());
    }
};

// With no settings, digits, blanks, brackets and hyphens pass, while empty text, commas, "#", tabs
// and letters do not. The wildcards "$" and "?" pass only when the last argument is 1.
TEST_F(FaxNumberTest, AllowedCharacters)
{
    struct Case {
        const char* number;
        int wildcards;
        bool valid;
    } cases[] = {
        {"", 0, false},          {"(555) 123-4567", 0, true}, {"555,1234", 0, false}, {"555$", 0, false},
        {"555$", 1, true},       {"5?5", 1, true},            {"555-CALL", 1, false}, {"555#1", 0, false},
        {"555\t1", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(IsValidFaxNumber(c.number, 0, c.wildcards), c.valid);
        EXPECT_EQ(IsValidFaxNumber(c.number, 1, c.wildcards), c.valid); // the middle argument has no effect
    }
    EXPECT_FALSE(IsValidFaxNumber(nullptr, 0, 0));
}

// Each setting is tried off, on and off again with no reload in between, so the validator must
// read it at each call. Setting it back to 0 also keeps one option from helping the next.
TEST_F(FaxNumberTest, OptionalCharactersFollowTheSettingsAtOnce)
{
    const struct {
        const char* key;
        const char* number;
    } options[] = {{"Comma", "555,1234"}, {"Hashmark", "555#1"}, {"Asterisk", "*72 555"},
                   {"Exclamation", "9!555"},  {"Amhersamp", "555&1"}};
    for (const auto& o : options) {
        SCOPED_TRACE(o.key);
        EXPECT_FALSE(IsValidFaxNumber(o.number, 0, 0));
        WriteIniInt("Fax Number Format", o.key, 1);
        EXPECT_TRUE(IsValidFaxNumber(o.number, 0, 0));
        EXPECT_FALSE(IsValidFaxNumber((std::string(o.number) + "x").c_str(), 0, 0)); // letters never
        WriteIniInt("Fax Number Format", o.key, 0);
        EXPECT_FALSE(IsValidFaxNumber(o.number, 0, 0));
    }
}

// An empty name passes, so a caller that needs a name has to check for that itself. Dots are
// refused too, which rules out a typed extension.
TEST(FileName, ForbiddenCharacters)
{
    EXPECT_TRUE(IsValidFileName(""));
    EXPECT_TRUE(IsValidFileName("My List 2"));
    for (const char* bad : {"a\\b", "a/b", "a:b", "a<b", "a>b", "a?b", "a*b", "a\"b", "list.dbf", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsValidFileName(bad));
    }
}

// The buffer arrives as a pointer and is read only here, after the conversion in the other
// argument has finished. On refusal it is not read at all, so it may still be uninitialised.
std::string Out(bool ok, const char* buf) { return ok ? std::string(buf) : std::string("<refused>"); }

// The arguments run year, month, day, but the text runs day, month, year: 2014, 3, 7 gives
// "07032014". Short values are padded with zeros to keep the fixed width.
TEST(StoredForms, MakeDateAndTime)
{
    // Ten characters of the longest display date, such as "07.03.2014", plus the ending null.
    char buf[11];
    MakeDateDDMMYYYY(2014, 3, 7, buf);
    EXPECT_STREQ(buf, "07032014");
    MakeDateDDMMYYYY(2031, 12, 25, buf);
    EXPECT_STREQ(buf, "25122031");
    MakeTimeHHMM(9, 5, buf);
    EXPECT_STREQ(buf, "0905");
    MakeTimeHHMM(0, 0, buf);
    EXPECT_STREQ(buf, "0000");
    MakeTimeHHMM(23, 59, buf);
    EXPECT_STREQ(buf, "2359");
}

// Order 1 is day first, 2 month first and 3 year first; 4 is refused. The text must be exactly
// eight digits, so a leading blank fails, as do day 32, month 13 and year 0.
TEST(StoredForms, DateToDisplay)
{
    struct Case {
        const char* stored;
        int order;
        const char* shown;
    } cases[] = {
        {"07032014", 1, "07.03.2014"}, {"07032014", 2, "03.07.2014"}, {"07032014", 3, "2014.03.07"},
        {"32032014", 1, "<refused>"},  {"0703201", 1, "<refused>"},   {"07132014", 1, "<refused>"},
        {"07030000", 1, "<refused>"},  {"0a032014", 1, "<refused>"},  {"07032014", 4, "<refused>"},
        {" 7032014", 1, "<refused>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " order " + std::to_string(c.order));
        char buf[11];
        EXPECT_EQ(Out(DateToDisplay(c.stored, buf, c.order), buf), c.shown);
    }
}

// Format 1 is the 24-hour clock and format 2 the 12-hour one. "1405" becomes 14 - 12 = 2 and is
// shown as "2:05 PM" without padding, while "0905" keeps its zero as "09:05 AM".
TEST(StoredForms, TimeToDisplay)
{
    struct Case {
        const char* stored;
        int format;
        const char* shown;
    } cases[] = {
        {"1405", 2, "2:05 PM"},  {"0905", 2, "09:05 AM"}, {"0000", 1, "00:00"},     {"2400", 1, "<refused>"},
        {"1260", 1, "<refused>"}, {"12a0", 1, "<refused>"}, {"905", 1, "<refused>"}, {"2359", 2, "11:59 PM"},
        // A 12-hour clock: noon is 12 PM and midnight 12 AM.
        {"1230", 2, "12:30 PM"}, {"0030", 2, "12:30 AM"}, {"1405", 3, "<refused>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " format " + std::to_string(c.format));
        char buf[11];
        EXPECT_EQ(Out(TimeToDisplay(c.stored, buf, c.format), buf), c.shown);
    }
}

// The reverse of DateToDisplay, with the same order numbers. The separator must be a dot and the
// year needs four digits, so "07.03.14" is refused rather than completed.
TEST(StoredForms, DateFromDisplay)
{
    struct Case {
        const char* shown;
        int order;
        const char* stored;
    } cases[] = {
        {"2014.03.07", 3, "07032014"}, {"07.03.2014", 1, "07032014"}, {"03.07.2014", 2, "07032014"},
        {"2014-03-07", 3, "<refused>"}, {"07.03.14", 1, "<refused>"},  {"32.03.2014", 1, "<refused>"},
        {"07.13.2014", 1, "<refused>"}, {"07.03.0000", 1, "<refused>"}, {"0x.03.2014", 1, "<refused>"},
        {"07.03.2014", 0, "<refused>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " order " + std::to_string(c.order));
        char buf[11];
        EXPECT_EQ(Out(DateFromDisplay(c.shown, buf, c.order), buf), c.stored);
    }
}

// The hour may have one digit, and AM or PM may be in either case but needs a blank before it.
// Format 1 refuses such a suffix, and format 2 refuses hours 0 and 13.
TEST(StoredForms, TimeFromDisplay)
{
    struct Case {
        const char* shown;
        int format;
        const char* stored;
    } cases[] = {
        {"2:05 PM", 2, "1405"},  {"9:05", 1, "0905"},      {"09:05AM", 2, "<refused>"}, {"9:05 am", 2, "0905"},
        {"23:59", 1, "2359"},    {"24:00", 1, "<refused>"}, {"9:60", 1, "<refused>"},   {"905", 1, "<refused>"},
        {"9:05 PX", 2, "<refused>"}, {"9:05 pm", 1, "<refused>"}, {"a:05", 1, "<refused>"}, {"11:59 PM", 2, "2359"},
        // 12 PM is noon, 12 AM midnight; an hour past 12 has no AM or PM.
        {"12:30 PM", 2, "1230"}, {"12:30 AM", 2, "0030"}, {"13:05 PM", 2, "<refused>"}, {"0:05 AM", 2, "<refused>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " format " + std::to_string(c.format));
        char buf[11];
        EXPECT_EQ(Out(TimeFromDisplay(c.shown, buf, c.format), buf), c.stored);
    }
}

// Runs all 24 hours through both formats, including noon, midnight and the unpadded afternoon
// hours. The conversions use ASSERT because a refused one may leave its buffer unset for the next
// step.
TEST(StoredForms, DisplayRoundTrips)
{
    for (int h = 0; h < 24; ++h)
        for (int format = 1; format <= 2; ++format) {
            char stored[11], shown[11], back[11];
            MakeTimeHHMM(h, 7, stored);
            ASSERT_TRUE(TimeToDisplay(stored, shown, format));
            ASSERT_TRUE(TimeFromDisplay(shown, back, format)) << shown;
            EXPECT_STREQ(back, stored) << shown;
        }
}

// "$" stands for any run of characters, even none, and "?" for one character or none, so "ab?"
// matches "ab". The pattern must cover the whole text: "a$c" fails on "abcd" because the "d" is
// left over.
TEST(Pattern, MatchTable)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"5551234", "555$", true},   {"5551234", "$1234", true},  {"5551234", "5?51234", true},
        {"ab", "ab?", true},         {"abc", "ab", false},        {"abc", "abc", true},
        {"", "", true},              {"", "$", true},             {"", "?", true},
        {"abc", "", false},          {"abc", "a$c", true},        {"abc", "a$d", false},
        {"abc", "$?", true},         {"abc", "a$?$c", true},      {"xyz", "$b", false},
        // "$" tries every place: a text with the piece twice still matches at the end.
        {"abcabc", "$bc", true},     {"5551234 ext 1234", "$1234", true}, {"1234 5", "$1234", false},
        {"aXbXc", "a$X$c", true},    {"abcd", "a$c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
        EXPECT_EQ(MatchPattern(c.text, c.pattern), c.match);
    }
    // Null is refused on either side, even for "$", which matches empty text.
    EXPECT_FALSE(MatchPattern(nullptr, "$"));
    EXPECT_FALSE(MatchPattern("x", nullptr));
}

} // namespace
