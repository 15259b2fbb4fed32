/*
 * Turns recipients and call results into quoted, comma-separated log lines. Both record formatters
 * build their line one field at a time through AppendQuoted, which escapes the text and sets the
 * commas. The field order is a contract with the log readers, which pick columns by position.
 */
#include "broadcast/LogRecords.h"

#include <cstdio>

#include "broadcast/BroadcastRecipient.h"
#include "broadcast/FaxStatusText.h"

namespace {

// The field as the writer stores it between its quotes, appended in runs of plain text.
void AppendFieldText(std::string& out, const char* text)
{
    for (;;) {
        const char* run = text;
        while (*text && *text != '"' && *text != '\r' && *text != '\n')
            ++text;
        out.append(run, size_t(text - run));
        if (*text == '\0')
            return;
        if (*text == '"')
            out += "\"\"";
        // A quote has been doubled by now; a CR or LF matched nothing above and is simply stepped
        // over, so A, CR, LF, B is stored as AB.
        ++text;
    }
}

void AppendQuoted(std::string& line, const char* text)
{
    // Even an empty first field leaves its two quotes behind, so the second field still gets its
    // comma.
    if (!line.empty())
        line += ',';
    line += '"';
    AppendFieldText(line, text);
    line += '"';
}

} // namespace

std::string LogFieldText(const char* text)
{
    std::string out;
    AppendFieldText(out, text);
    return out;
}

std::string RecipientStatusText(const BroadcastRecipient& r)
{
    if (r.nStatus == 0 || r.nStatus == 1)
        return "Waiting to send";
    if (r.nStatus < 0)
        return FaxErrorText(r.nStatus);
    // A status of 2 with a GammaLink code of -1 falls through to the general termination text.
    if (r.nStatus == 2 && r.nGammaLinkStatus != -1)
        return "GammaLink error code: " + std::to_string(r.nGammaLinkStatus);
    return TerminationStatusText(r.nStatus);
}

std::string FormatBroadcastLogRecord(const BroadcastRecipient& r, const std::string& statusText)
{
    std::string line;
    line.reserve(320);
    for (const char* f : { r.szName, r.szCompany, r.szFaxNumber, r.szTitle, r.szZip, r.szAddress1, r.szAddress2,
             r.szPhone, r.szDepartment, r.szCity, r.szState })
        AppendQuoted(line, f);
    // Status and attempts must stay 12th and 13th, since RowOf shows field[11] and field[12] of a
    // 14-field line.
    AppendQuoted(line, statusText.c_str());
    AppendQuoted(line, std::to_string(r.nAttemptsLeft).c_str());
    AppendQuoted(line, r.szOriginalNumber);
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
    AppendQuoted(line, r.szName);
    AppendQuoted(line, r.szCompany);
    AppendQuoted(line, r.szFaxNumber);
    AppendQuoted(line, when);
    AppendQuoted(line, std::to_string(seconds).c_str());
    line += "\r\n";
    return line;
}
