/*
 * Checks and converts the texts of fax-number, file-name, date and time fields. Dates and times
 * move between an undivided stored form and a dotted or coloned display form, one function for
 * each direction. The four converters work alike: a null input counts as empty, the length and the
 * order or format are tested first, then the digits and ranges. They write the output buffer only
 * once every test has passed, so after false it still holds what it held before.
 */
#include "shell/FieldHelpers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"

namespace {

// The longest text written here is a displayed date, ten characters, plus its closing NUL. Every
// snprintf below gets this as its limit, so a caller's smaller buffer would go unnoticed.
constexpr size_t kOut = 11;

// The number in s when it is wholly decimal digits, otherwise -1.
int Digits(std::string_view s)
{
    // Without this an empty text would come out as 0, a valid hour or minute.
    if (s.empty())
        return -1;
    // There is no overflow check: the callers pass at most four characters.
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Also refuses the -1 that Digits gives for a part that is not a number, so callers need no
// separate test. The day is held against 31 in every month.
bool IsValidDate(int day, int month, int year)
{
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year > 0;
}

} // namespace

std::string FaxNumberCharacters(int allowWildcards)
{
    std::string allowed = "0123456789-() ";
    if (allowWildcards)
        allowed += "?$";
    // One snapshot of the ini serves all five lookups below. A character whose key is missing
    // stays disallowed, as the default is 0.
    ini::Snapshot settings(theApp.m_szIniFile);
    static constexpr struct {
        const char* key;
        char ch;
    } kOptional[]
        = { { "Comma", ',' }, { "Hashmark", '#' }, { "Asterisk", '*' }, { "Exclamation", '!' }, { "Amhersamp", '&' } };
    for (const auto& o : kOptional)
        if (settings.readInt("Fax Number Format", o.key, 0) != 0)
            allowed += o.ch;
    return allowed;
}

bool IsFaxNumberOf(const char* text, const std::string& allowed)
{
    // strspn counts the leading characters that are in the allowed set; the text passes when that
    // run covers its whole length. Null and empty texts fail.
    return text && *text && std::strspn(text, allowed.c_str()) == std::strlen(text);
}

bool IsValidFaxNumber(const char* text, int, int allowWildcards)
{
    if (!text || !*text)
        return false;
    return IsFaxNumberOf(text, FaxNumberCharacters(allowWildcards));
}

bool IsValidFileName(const char* name)
{
    // A null name is refused, unlike an empty one.
    return name && std::strpbrk(name, "\\/:<>?*\".") == nullptr;
}

void MakeTimeHHMM(int hour, int minute, char* out)
{
    std::snprintf(out, kOut, "%02d%02d", hour, minute);
}

void MakeDateDDMMYYYY(int year, int month, int day, char* out)
{
    // The year is not padded, so it needs four digits to give the eight characters DateToDisplay
    // expects: 5 March 2024 becomes "05032024".
    std::snprintf(out, kOut, "%02d%02d%d", day, month, year);
}

bool DateToDisplay(const char* stored, char* out, int order)
{
    std::string_view s = stored ? stored : "";
    if (s.size() != 8 || order < 1 || order > 3)
        return false;
    std::string_view dd = s.substr(0, 2), mm = s.substr(2, 2), yyyy = s.substr(4, 4);
    if (!IsValidDate(Digits(dd), Digits(mm), Digits(yyyy)))
        return false;
    std::string d(dd), m(mm), y(yyyy);
    // "05032024" shows as "05.03.2024", "03.05.2024" or "2024.03.05" for orders 1, 2 and 3.
    std::string shown = order == 1 ? d + "." + m + "." + y : order == 2 ? m + "." + d + "." + y : y + "." + m + "." + d;
    std::snprintf(out, kOut, "%s", shown.c_str());
    return true;
}

bool TimeToDisplay(const char* stored, char* out, int format)
{
    std::string_view s = stored ? stored : "";
    if (s.size() != 4 || format < 1 || format > 2)
        return false;
    int hour = Digits(s.substr(0, 2));
    int minute = Digits(s.substr(2, 2));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    std::string hh(s.substr(0, 2)), mm(s.substr(2, 2));
    // In the 12-hour form a morning hour keeps its leading zero and an afternoon hour has none:
    // "0930" gives "09:30 AM", "1330" gives "1:30 PM" and "0005" gives "12:05 AM".
    if (format == 1)
        std::snprintf(out, kOut, "%.2s:%.2s", hh.c_str(), mm.c_str());
    else if (hour == 0)
        std::snprintf(out, kOut, "12:%.2s AM", mm.c_str());
    else if (hour < 12)
        std::snprintf(out, kOut, "%.2s:%.2s AM", hh.c_str(), mm.c_str());
    else
        std::snprintf(out, kOut, "%d:%.2s PM", hour == 12 ? 12 : hour - 12, mm.c_str());
    return true;
}

bool DateFromDisplay(const char* display, char* out, int order)
{
    std::string_view s = display ? display : "";
    if (s.size() != 10 || order < 1 || order > 3)
        return false;
    std::string_view dd, mm, yyyy;
    // Where the two full stops must stand; they depend on whether the year comes first.
    size_t dot1, dot2;
    if (order == 3) {
        yyyy = s.substr(0, 4);
        mm = s.substr(5, 2);
        dd = s.substr(8, 2);
        dot1 = 4;
        dot2 = 7;
    } else {
        dd = s.substr(order == 1 ? 0 : 3, 2);
        mm = s.substr(order == 1 ? 3 : 0, 2);
        yyyy = s.substr(6, 4);
        dot1 = 2;
        dot2 = 5;
    }
    if (s[dot1] != '.' || s[dot2] != '.' || !IsValidDate(Digits(dd), Digits(mm), Digits(yyyy)))
        return false;
    std::snprintf(
        out, kOut, "%.*s%.*s%.*s", int(dd.size()), dd.data(), int(mm.size()), mm.data(), int(yyyy.size()), yyyy.data());
    return true;
}

bool TimeFromDisplay(const char* display, char* out, int format)
{
    std::string_view s = display ? display : "";
    if (format < 1 || format > 2)
        return false;
    // The hour may have one or two digits, since TimeToDisplay writes both kinds.
    size_t colon = s.find(':');
    if (colon != 1 && colon != 2)
        return false;
    // The colon and two minute digits follow the hour, then a blank and two letters in the 12-hour
    // form. "1:30 PM" has its colon at 1, so 1 + 3 + 3 = 7 characters. The exact length makes the
    // fixed indexes below valid.
    size_t expected = colon + 3 + (format == 2 ? 3 : 0);
    if (s.size() != expected)
        return false;
    int hour = Digits(s.substr(0, colon));
    std::string_view minuteText = s.substr(colon + 1, 2);
    int minute = Digits(minuteText);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    if (format == 2) {
        char ap = s[colon + 4];
        char m = s[colon + 5];
        bool pm = ap == 'P' || ap == 'p';
        if (s[colon + 3] != ' ' || !(pm || ap == 'A' || ap == 'a') || (m != 'm' && m != 'M'))
            return false;
        // 12-hour clock: 12 AM is midnight, 12 PM is noon.
        if (hour < 1 || hour > 12)
            return false;
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM gives 0, 12 PM
        // gives 12 and 1 PM gives 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // minuteText points into the display text and has no NUL of its own; the precision of 2 ends
    // it before any " PM".
    std::snprintf(out, kOut, "%02d%.2s", hour, minuteText.data());
    return true;
}
