#pragma once

#include <ctime>
#include <string>

// The broadcast setup dialog's rules, apart from its widgets.

// Not empty and only "0123456789-() ,#*" (the text is cut at 69 characters first).
bool IsTypedNumberValid(const std::string& text);

// year - 1900 from 70 to 135, month 0-11, the days of that month (29 in February of every
// fourth year), hour 0-23, minute 0-59.
int IsValidDateTime(int year, int month, int day, int hour, int minute);

// The five edits of a start or an end: month, day, year, hour, minute.
struct DateTimeEdits {
    std::string month, day, year, hour, minute;
    bool AllEmpty() const;
};

struct DateCheck {
    bool ok = false;
    std::string message; // the box shown when not ok
    bool onEnd = false; // focus on the end's month edit (else the start's)
    std::time_t start = -1;
    std::time_t end = -1; // -1: no end
};

// ValidateDates: a start in the past counts as now; the end must not be before either.
DateCheck CheckBroadcastDates(const DateTimeEdits& start, const DateTimeEdits& end, std::time_t now);

// The local time of the edits (seconds as given), -1 when not representable.
std::time_t LocalTimeOf(const DateTimeEdits& edits, int seconds);

// A cover file used as it is (a TIFF by its name, any letter case); any other is a template.
bool IsTiffCoverFile(const std::string& path);
