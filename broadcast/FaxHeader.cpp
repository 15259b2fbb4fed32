/*
 * Moves a header between three forms: the stored template with "%" and a letter, the editor's
 * segments, and the finished 256-byte line. The code table ties them together: a segment carries
 * an index into it, and HeaderValues is filled by the same index. ExpandRecipientHeader gathers
 * one recipient's values and expands the three templates, leaving codes meant for the fax library
 * in place with their "%".
 */
#include "broadcast/FaxHeader.h"

#include <cstring>

#include "broadcast/CBroadcast.h"
#include "outside/platform/TextCodec.h"

// Row order matters: ExpandRecipientHeader fills values by number, so NAME must stay at 1 and
// TITLE at 4. Letters are case-sensitive: 'a' is address 1, 'A' is address 2.
const HeaderTextCode g_HeaderTextCodes[kHeaderTextCodeCount] = {
    { "Local ID String (CSID)", "CSID", 's', true },
    { "Contact's Name", "NAME", 'n', true },
    { "Contact's Company", "COMPANY", 'y', true },
    { "Contact's Fax Number", "FAXNUMBER", 'f', false },
    { "Contact's Title", "TITLE", 'i', true },
    { "Contact's Zip Code", "ZIP", 'z', true },
    { "Contact's Address 1", "ADDR1", 'a', true },
    { "Contact's Address 2", "ADDR2", 'A', true },
    { "Contact's Phone Number", "PHONE", 'P', true },
    { "Contact's Department", "DEP", 'e', true },
    { "Contact's State", "STATE", 'S', true },
    { "Contact's City", "City", 'C', true },
    { "Current Page Number", "CURRPAGE", 'c', false },
    { "Number Of All Pages", "ALLPAGES", 'p', false },
    { "Date In Short Format", "SHORTDATE", 'd', false },
    { "Date In Long Format", "LONGDATE", 'D', false },
    { "Time In 12h Format", "TIME12", 't', false },
    { "Time In 24h Format", "TIME24", 'T', false },
};

int HeaderTextCodeIndex(char letter)
{
    for (int i = 0; i < kHeaderTextCodeCount; ++i)
        if (g_HeaderTextCodes[i].letter == letter)
            return i;
    return -1;
}

std::vector<HeaderSegment> HeaderTemplateToSegments(std::string_view t)
{
    std::vector<HeaderSegment> segments;
    auto addText = [&](char c) {
        // A new plain segment starts only at the beginning or after a code, so neighbouring
        // characters gather in one.
        if (segments.empty() || segments.back().code >= 0)
            segments.push_back({});
        segments.back().text += c;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%' || i + 1 == t.size()) {
            addText(t[i]);
            continue;
        }
        // "%" and a code letter is the code's tag; "%" and anything else shows that character.
        char next = t[++i];
        int code = HeaderTextCodeIndex(next);
        if (code >= 0)
            segments.push_back({ g_HeaderTextCodes[code].tag, code });
        else
            addText(next);
    }
    return segments;
}

// Undoes HeaderTemplateToSegments: "a%%b%n" becomes the text "a%b" and code 1, and comes back as
// "a%%b%n".
std::string HeaderSegmentsToTemplate(const std::vector<HeaderSegment>& segments)
{
    std::string t;
    for (const HeaderSegment& s : segments) {
        if (s.code >= 0) {
            t += '%';
            t += g_HeaderTextCodes[s.code].letter;
            continue;
        }
        for (char c : s.text) {
            t += c;
            if (c == '%')
                t += '%';
        }
    }
    return t;
}

void ExpandHeaderTemplate(std::string_view t, const HeaderValues& values, char (&line)[256])
{
    std::string out;
    // A "%" left as the last character by this cut has no letter after it and is copied as it
    // stands.
    t = t.substr(0, 256);
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%' || i + 1 == t.size()) {
            out += t[i];
            continue;
        }
        char x = t[++i];
        int code = HeaderTextCodeIndex(x);
        if (code >= 0) {
            if (g_HeaderTextCodes[code].filledByProgram)
                out += values[code];
            else
                (out += '%') += x;
            continue;
        }
        // A doubled "%" arrives here. It stays a single "%", unless a code letter other
        // than s, n and y follows, where the fax library would read the "%" as a code.
        char after = i + 1 < t.size() ? t[i + 1] : '\0';
        // So "%%n" gives "%n", while "%%d" gives just "d".
        bool codeFollows = HeaderTextCodeIndex(after) >= 0 && after != 's' && after != 'n' && after != 'y';
        if (!codeFollows)
            out += '%';
    }
    text::CopyToFixed(line, sizeof line, out);
}

// Overwrites b.m_Header, so the lines hold one recipient at a time. Values 3 and 12 to 17 stay
// empty because their codes are passed on.
void ExpandRecipientHeader(CBroadcast& b, int recipient)
{
    const BroadcastRecipient& r = b.m_pRecipients[recipient];
    HeaderValues values;
    values[0] = b.m_strStationId;
    values[1] = r.szName;
    values[2] = r.szCompany;
    values[4] = r.szTitle;
    values[5] = r.szZip;
    values[6] = r.szAddress1;
    values[7] = r.szAddress2;
    values[8] = r.szPhone;
    values[9] = r.szDepartment;
    values[10] = r.szState;
    values[11] = r.szCity;
    for (int i = 0; i < 3; ++i)
        ExpandHeaderTemplate(b.m_strHeaderTemplate[i], values, b.m_Header.lines[i]);
}
