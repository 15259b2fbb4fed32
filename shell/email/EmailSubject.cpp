/*
 * Reads a fax request out of the bracketed tags of a mail subject and interprets their values.
 * ParseEmailSubject only cuts the tags apart and stores their text; the other functions check the
 * number, split the list names and work out the start time when the caller needs them. Bad dates
 * and times do not fail: EmailSendTime replaces or clamps them.
 */
#include "shell/email/EmailSubject.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Only the subject's letters are lowered, so two must be given in lower case. The length test
// guards tags cut off at the end.
bool TwoLettersAre(const std::string& s, std::size_t at, const char* two)
{
    return at + 2 <= s.size() && std::tolower(static_cast<unsigned char>(s[at])) == two[0]
        && std::tolower(static_cast<unsigned char>(s[at + 1])) == two[1];
}

// atoi's rules (leading blanks, a sign, leading digits; none gives 0) without its overflow.
int LeadingNumber(const char* text)
{
    // strtol stops at the limits of long, and the narrower bounds leave room for the caller to
    // subtract 1 or add 2000 without overflow.
    const long value = std::strtol(text, nullptr, 10);
    return value > 100000 ? 100000 : value < -100000 ? -100000 : int(value);
}

} // namespace

bool ParseEmailSubject(const std::string& subjectText, EmailRequest& out)
{
    out = EmailRequest {};
    std::string subject = subjectText.substr(0, subjectText.find('\n'));
    if (!subject.empty() && subject.back() == '\r')
        subject.pop_back();
    subject.resize(std::min<std::size_t>(subject.size(), 255));
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = subject.find('[', pos);
        if (open == std::string::npos)
            break;
        const std::size_t close = subject.find(']', open + 1);
        if (close == std::string::npos)
            break;
        const std::size_t tag = open + 1;
        // A tag that comes twice keeps its last value. "[g=Sales,West][cp]" stores "Sales,West",
        // continues after the first "]" and then sets coverPage.
        std::string* value = TwoLettersAre(subject, tag, "g=") ? &out.faxLists
            : TwoLettersAre(subject, tag, "f=")                ? &out.faxNumber
            : TwoLettersAre(subject, tag, "d=")                ? &out.date
            : TwoLettersAre(subject, tag, "t=")                ? &out.time
                                                               : nullptr;
        // "[f=]" stores an empty value, which counts as not given. The tags without a value are
        // known by their first two letters alone, so "[master]" works like "[ma]".
        if (value && close >= tag + 2)
            *value = subject.substr(tag + 2, close - tag - 2);
        else if (TwoLettersAre(subject, tag, "cp"))
            out.coverPage = true;
        else if (TwoLettersAre(subject, tag, "ma"))
            out.masterRemoveList = true;
        else if (TwoLettersAre(subject, tag, "as"))
            out.assignedRemoveLists = true;
        else {
            // In "[x [g=Sales]" the first bracket is no tag; going on right after it, not after
            // the "]", still finds the inner one.
            pos = tag; // no tag: the scan goes on right after its "["
            continue;
        }
        pos = close + 1;
    }
    return !out.faxLists.empty() || !out.faxNumber.empty();
}

bool IsEmailFaxNumber(const std::string& number)
{
    return !number.empty() && number.find_first_not_of("0123456789-() ,#*") == std::string::npos;
}

std::vector<std::string> SplitEmailFaxLists(const std::string& lists)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < lists.size()) {
        const std::size_t comma = lists.find(',', pos);
        if (comma != pos) // an empty name (a leading comma) names no list
            names.push_back(lists.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos)
            break;
        // Skips a whole run of commas and blanks: "A,, B C" gives "A" and "B C". A comma at the
        // end leaves nothing to find and ends the loop.
        pos = lists.find_first_not_of(", ", comma);
        if (pos == std::string::npos)
            break;
    }
    return names;
}

std::time_t EmailSendTime(const EmailRequest& request, std::time_t now)
{
    std::tm today {};
    localtime_r(&now, &today);
    std::tm t {};
    const char* date = request.date.c_str();
    const char* slash1 = std::strchr(date, '/');
    const char* slash2 = slash1 ? std::strchr(slash1 + 1, '/') : nullptr;
    // The month is kept counting from 0, as tm_mon wants it, which is why the test for a missing
    // month below adds 1 again.
    int month = LeadingNumber(date) - 1;
    int day = slash1 ? LeadingNumber(slash1 + 1) : 0;
    int year = slash2 ? LeadingNumber(slash2 + 1) : 0;
    // Two-digit years belong to this century: 25 becomes 2025.
    if (year >= 0 && year < 100)
        year += 2000;
    // The date is taken whole or not at all: one missing slash or a zero month or day puts today
    // in place of all three fields.
    if (!slash1 || !slash2 || month + 1 == 0 || day == 0 || year == 1900) {
        month = today.tm_mon;
        day = today.tm_mday;
        year = today.tm_year + 1900;
    }
    // "13/40/24" becomes 28 December 2024: month index 12 is cut to 11 and day 40 is set to 28. A
    // day the month lacks passes, and mktime carries it over: "2/30/25" gives 2 March 2025.
    month = std::clamp(month, 0, 11);
    if (day > 31)
        day = 28;
    day = std::max(day, 1);
    year = std::clamp(year, 1970, 2035);
    int hour = today.tm_hour;
    int minute = today.tm_min;
    // Without a colon the current hour and minute stay. "25:70" becomes 23:59.
    if (const char* colon = std::strchr(request.time.c_str(), ':')) {
        hour = std::clamp(LeadingNumber(request.time.c_str()), 0, 23);
        minute = std::clamp(LeadingNumber(colon + 1), 0, 59);
    }
    t.tm_year = year - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // With no time asked for, the start can thus lie up to 59 seconds before now.
    t.tm_sec = 0;
    // A negative value lets mktime find out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return std::mktime(&t);
}
