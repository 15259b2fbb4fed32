/*
 * Checks the rules that accept or refuse typed broadcast dates, a typed fax number and a cover
 * file name. The date test runs a table of typed fields through CheckBroadcastDates against a
 * fixed current time, so its results do not depend on the day of the run. The other test calls its
 * two predicates directly with accepted and refused strings.
 */
#include <gtest/gtest.h>

#include "broadcast/SetupRules.h"

namespace {

DateTimeEdits Edits(const char* month, const char* day, const char* year, const char* hour, const char* minute)
{
    return { month, day, year, hour, minute };
}

std::time_t Local(int year, int month, int day, int hour, int minute)
{
    // The std::to_string temporaries live until the end of this return statement, so their c_str
    // pointers stay valid while LocalTimeOf runs. Edits wants the month first, hence the
    // reordering.
    return LocalTimeOf(Edits(std::to_string(month).c_str(), std::to_string(day).c_str(), std::to_string(year).c_str(),
                           std::to_string(hour).c_str(), std::to_string(minute).c_str()),
        0);
}

} // namespace

TEST(SetupRules, DatesOfTheStartAndTheEnd)
{
    const std::time_t now = Local(2026, 6, 15, 12, 0);
    const DateTimeEdits none = Edits("", "", "", "", "");
    struct Case {
        const char* what;
        DateTimeEdits start, end;
        const char* message; // "" = valid
        bool onEnd;
    };
    // Now is noon on 15 June 2026. An end of 6/2 lies after its start of 6/1 but before now, so it
    // passes the order check and fails as a passed end.
    const Case cases[] = {
        { "leap day 2028", Edits("2", "29", "2028", "10", "0"), none, "", false },
        { "no leap day 2027", Edits("2", "29", "2027", "10", "0"), none, "Invalid start date!", false },
        { "year 2036", Edits("1", "1", "2036", "10", "0"), none, "Invalid start date!", false },
        { "year 1969", Edits("12", "31", "1969", "10", "0"), none, "Invalid start date!", false },
        { "letter in the start", Edits("1x", "1", "2027", "10", "0"), none, "Invalid character(s) in date!", false },
        { "end with only the year", Edits("7", "1", "2026", "10", "0"), Edits("", "", "2026", "", ""),
            "Invalid character(s) in date!", true },
        { "end before the start", Edits("7", "1", "2026", "10", "0"), Edits("6", "30", "2026", "10", "0"),
            "The end date is earlier than the start date!", true },
        { "end passed, start in the past", Edits("6", "1", "2026", "10", "0"), Edits("6", "2", "2026", "10", "0"),
            "The end date has passed!", true },
        { "end hour 24", Edits("7", "1", "2026", "10", "0"), Edits("7", "2", "2026", "24", "0"), "Invalid end date!",
            true },
        { "end after the start", Edits("7", "1", "2026", "10", "0"), Edits("7", "2", "2026", "23", "59"), "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DateCheck check = CheckBroadcastDates(c.start, c.end, now);
        EXPECT_EQ(check.ok, *c.message == '\0');
        EXPECT_EQ(check.message, c.message);
        // onEnd tells which of the two dates failed, so it is compared only for refused dates; the
        // false in the valid rows is a filler.
        if (!check.ok) {
            EXPECT_EQ(check.onEnd, c.onEnd);
        }
    }
    // A start in the past counts as now; no end is -1.
    const DateCheck past = CheckBroadcastDates(Edits("6", "1", "2026", "10", "0"), none, now);
    EXPECT_EQ(past.start, now);
    EXPECT_EQ(past.end, -1);
}

TEST(SetupRules, TypedNumbersAndCoverFiles)
{
    EXPECT_TRUE(IsTypedNumberValid("555 0101 #"));
    EXPECT_TRUE(IsTypedNumberValid("(555) 010-1,*"));
    // The last group holds a capital letter O where a zero would be.
    EXPECT_FALSE(IsTypedNumberValid("555-01O1"));
    EXPECT_FALSE(IsTypedNumberValid(""));
    EXPECT_TRUE(IsTypedNumberValid(std::string(69, '5') + "x")); // only the first 69 characters count
    EXPECT_TRUE(IsTiffCoverFile("/x/cover.TIFF"));
    EXPECT_TRUE(IsTiffCoverFile("cover.tif"));
    EXPECT_FALSE(IsTiffCoverFile("cover.cpg"));
    EXPECT_FALSE(IsTiffCoverFile("tif"));
}
