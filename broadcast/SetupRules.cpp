/*
 * Checks the typed fax number, the date edits and the cover file name for the broadcast setup,
 * working on plain strings and values with no state kept between calls. CheckBroadcastDates takes
 * the edits through a digit test, a calendar test and mktime in that order, because atoi turns
 * text that is not a number into 0. The first test that fails ends the check with its message.
 */
#include "broadcast/SetupRules.h"

#include <strings.h>

#include <cstdlib>

namespace {

bool IsNumber(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool AllNumbers(const DateTimeEdits& e)
{
    return IsNumber(e.month) && IsNumber(e.day) && IsNumber(e.year) && IsNumber(e.hour) && IsNumber(e.minute);
}

bool Valid(const DateTimeEdits& e)
{
    return IsValidDateTime(std::atoi(e.year.c_str()) - 1900, std::atoi(e.month.c_str()) - 1, std::atoi(e.day.c_str()),
               std::atoi(e.hour.c_str()), std::atoi(e.minute.c_str()))
        != 0;
}

bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    // The size test comes first so that the pointer cannot start before the text when the name is
    // shorter than the suffix.
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

} // namespace

bool IsTypedNumberValid(const std::string& text)
{
    const std::string t = text.substr(0, 69);
    return !t.empty() && t.find_first_not_of("0123456789-() ,#*") == std::string::npos;
}

int IsValidDateTime(int year, int month, int day, int hour, int minute)
{
    static const int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (year < 70 || year > 135 || month < 0 || month > 11 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return 0;
    // The year counts from 1900: 124 is 2024, which divides by 4 and gives February 29 days.
    // Within the accepted 1970 to 2035 this simple test is exact, since 2000 was a leap year too.
    const int days = kDays[month] + (month == 1 && (year + 1900) % 4 == 0 ? 1 : 0);
    return day >= 1 && day <= days ? 1 : 0;
}

bool DateTimeEdits::AllEmpty() const
{
    return month.empty() && day.empty() && year.empty() && hour.empty() && minute.empty();
}

std::time_t LocalTimeOf(const DateTimeEdits& e, int seconds)
{
    std::tm t {};
    t.tm_year = std::atoi(e.year.c_str()) - 1900;
    t.tm_mon = std::atoi(e.month.c_str()) - 1;
    t.tm_mday = std::atoi(e.day.c_str());
    t.tm_hour = std::atoi(e.hour.c_str());
    t.tm_min = std::atoi(e.minute.c_str());
    t.tm_sec = seconds;
    // -1 makes mktime decide whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

DateCheck CheckBroadcastDates(const DateTimeEdits& start, const DateTimeEdits& end, std::time_t now)
{
    DateCheck check;
    if (!AllNumbers(start)) {
        check.message = "Invalid character(s) in date!";
        return check;
    }
    const std::time_t s = Valid(start) ? LocalTimeOf(start, 0) : -1;
    if (s == -1) {
        check.message = "Invalid start date!";
        return check;
    }
    // Seconds are dropped because the edits stop at minutes. At 10:15:42 a typed 10:15 is kept,
    // while 10:10 is raised to 10:15:00.
    check.start = std::max(s, now - now % 60);
    if (end.AllEmpty()) {
        check.ok = true;
        return check;
    }
    // Set before the end is tested, so the failures below put the focus on the end's edits.
    check.onEnd = true;
    if (!AllNumbers(end)) {
        check.message = "Invalid character(s) in date!";
        return check;
    }
    const std::time_t e = Valid(end) ? LocalTimeOf(end, 0) : -1;
    if (e == -1) {
        check.message = "Invalid end date!";
        return check;
    }
    // Compared with the start as typed, not as raised above; an end equal to the start passes.
    if (e < s) {
        check.message = "The end date is earlier than the start date!";
        return check;
    }
    if (e < now - now % 60) {
        check.message = "The end date has passed!";
        return check;
    }
    check.end = e;
    check.ok = true;
    return check;
}

bool IsTiffCoverFile(const std::string& path)
{
    return EndsWithNoCase(path, ".tif") || EndsWithNoCase(path, ".tiff");
}
