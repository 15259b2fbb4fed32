#pragma once

#include <ctime>
#include <string>

struct BroadcastRecipient;

// The line formats of a broadcast's logs, CR LF ended. Field texts are made safe for the
// line parser: an embedded double quote is doubled and CR or LF never reach the file.

// Field 12 of broadcast.log for a recipient's last result.
std::string RecipientStatusText(const BroadcastRecipient& r);

// One broadcast.log (Original.log, TestPhoneBook.log) line of 14 fields, with the given status text.
std::string FormatBroadcastLogRecord(const BroadcastRecipient& r, const std::string& statusText);

// One success.log line: name, company, number, start "%d/%02d/%d   %d:%02d:%02d" in local
// time, duration in seconds.
std::string FormatSuccessLogRecord(const BroadcastRecipient& r, std::time_t started, int seconds);

// The text of one field as the writer stores it between its quotes.
std::string LogFieldText(const char* text);
