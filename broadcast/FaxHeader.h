#pragma once

#include <string>
#include <string_view>
#include <vector>

class CBroadcast;

// One automated header text: "%" and its letter in a template stand for it.
struct HeaderTextCode {
    const char* description; // shown in the picker
    const char* tag; // shown in the editor
    char letter;
    bool filledByProgram; // false: passed on for the fax library to fill in
};

constexpr int kHeaderTextCodeCount = 18;
extern const HeaderTextCode g_HeaderTextCodes[kHeaderTextCodeCount];

// The code of a letter, or -1 when it is none.
int HeaderTextCodeIndex(char letter);

// A template as the editor shows it: plain text and automated header texts (code >= 0).
struct HeaderSegment {
    std::string text; // the plain text, or the code's tag
    int code = -1;
};
std::vector<HeaderSegment> HeaderTemplateToSegments(std::string_view headerTemplate);

// Back to a template: automated texts become "%" and their letter, a typed "%" is doubled.
std::string HeaderSegmentsToTemplate(const std::vector<HeaderSegment>& segments);

// The values of the program codes, by code index (empty for the library codes).
using HeaderValues = std::string[kHeaderTextCodeCount];

// Expands a template into a 256-byte header line; the line is cut, never overrun.
void ExpandHeaderTemplate(std::string_view headerTemplate, const HeaderValues& values, char (&line)[256]);

// The broadcast's three header lines for one recipient.
void ExpandRecipientHeader(CBroadcast& broadcast, int recipient);
