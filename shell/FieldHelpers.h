#pragma once

#include <string>

#include "outside/platform/MatchPattern.h"

// Field helpers shared by every dialog that shows or takes a fax number, a date or a time.
// Stored forms: date DDMMYYYY (8 characters), time HHMM (4 characters). Output buffers hold
// at least 11 characters. Display order: 1 DD.MM.YYYY, 2 MM.DD.YYYY, 3 YYYY.MM.DD; time
// format: 1 24-hour "HH:MM", 2 12-hour with " AM" / " PM".

// Digits, "-", "(", ")" and blank; "?" and "$" with wildcards; ",", "#", "*", "!", "&" as
// [Fax Number Format] allows. The middle argument has no effect.
bool IsValidFaxNumber(const char* text, int unused, int allowWildcards);

// The characters IsValidFaxNumber allows under the current settings; a long run of checks
// (an import) reads them once and tests each number with IsFaxNumberOf.
std::string FaxNumberCharacters(int allowWildcards);
bool IsFaxNumberOf(const char* text, const std::string& allowed);

// None of \ / : < > ? * " and the full stop. Empty is valid here.
bool IsValidFileName(const char* name);

void MakeTimeHHMM(int hour, int minute, char* out);
void MakeDateDDMMYYYY(int year, int month, int day, char* out);

bool DateToDisplay(const char* stored, char* out, int order);
bool TimeToDisplay(const char* stored, char* out, int format);
bool DateFromDisplay(const char* display, char* out, int order);
bool TimeFromDisplay(const char* display, char* out, int format);
