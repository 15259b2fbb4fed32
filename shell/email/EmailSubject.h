#pragma once

#include <ctime>
#include <string>
#include <vector>

// What an e-mail asks for, read from the bracketed tags of its subject.
struct EmailRequest {
    std::string faxLists; // [g=...]: list names separated by commas
    std::string faxNumber; // [f=...]
    std::string date; // [d=...] month/day/year
    std::string time; // [t=...] hour:minute
    bool coverPage = false; // [cp]
    bool assignedRemoveLists = false; // [as...]
    bool masterRemoveList = false; // [ma...], wins over assignedRemoveLists
};

// Reads the tags of the subject's first line (at most 255 bytes); false when it names neither
// fax lists nor a fax number.
bool ParseEmailSubject(const std::string& subject, EmailRequest& out);

// A typed number holds only the characters of a dial string ("0123456789-() ,#*").
bool IsEmailFaxNumber(const std::string& number);

// The list names of [g=...] in order: each runs to the next comma; commas and blanks after a
// comma are skipped; nothing else is trimmed.
std::vector<std::string> SplitEmailFaxLists(const std::string& lists);

// The start time the request asks for, read against now (local time); a missing or broken date
// or time takes today's, out-of-range fields are clamped.
std::time_t EmailSendTime(const EmailRequest& request, std::time_t now);
