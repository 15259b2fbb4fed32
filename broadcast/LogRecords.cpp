#include "broadcast/LogRecords.h"

#include <cstdio>

#include "broadcast/BroadcastRecipient.h"
#include "broadcast/FaxStatusText.h"

std::string LogFieldText(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n')
            continue;
        if (*p == '"')
            out += '"';
        out += *p;
    }
    return out;
}

std::string RecipientStatusText(const BroadcastRecipient& r)
{
    if (r.nStatus == 0 || r.nStatus == 1)
        return "Waiting to send";
    if (r.nStatus < 0)
        return FaxErrorText(r.nStatus);
    if (r.nStatus == 2 && r.nGammaLinkStatus != -1)
        return "GammaLink error code: " + std::to_string(r.nGammaLinkStatus);
    return TerminationStatusText(r.nStatus);
}

namespace {

void AppendQuoted(std::string& line, const std::string& text)
{
    if (!line.empty())
        line += ',';
    line += '"';
    line += text;
    line += '"';
}

} // namespace

std::string FormatBroadcastLogRecord(const BroadcastRecipient& r, const std::string& statusText)
{
    std::string line;
    line.reserve(320);
    for (const char* f : { r.szName, r.szCompany, r.szFaxNumber, r.szTitle, r.szZip, r.szAddress1, r.szAddress2,
             r.szPhone, r.szDepartment, r.szCity, r.szState })
        AppendQuoted(line, LogFieldText(f));
    AppendQuoted(line, LogFieldText(statusText.c_str()));
    AppendQuoted(line, std::to_string(r.nAttemptsLeft));
    AppendQuoted(line, LogFieldText(r.szOriginalNumber));
    line += "\r\n";
    return line;
}

std::string FormatSuccessLogRecord(const BroadcastRecipient& r, std::time_t started, int seconds)
{
    std::tm tm {};
    localtime_r(&started, &tm);
    char when[64];
    std::snprintf(when, sizeof when, "%d/%02d/%d   %d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
        tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string line;
    AppendQuoted(line, LogFieldText(r.szName));
    AppendQuoted(line, LogFieldText(r.szCompany));
    AppendQuoted(line, LogFieldText(r.szFaxNumber));
    AppendQuoted(line, when);
    AppendQuoted(line, std::to_string(seconds));
    line += "\r\n";
    return line;
}
