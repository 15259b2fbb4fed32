#pragma once

#include <string>
#include <vector>

// The number a recipient is dialled at: the long-distance rule, the access digits and, only
// in the dial string handed to the fax line, the calling-card sequence.

// The longest dial string the fax line takes.
constexpr size_t kMaxDialString = 63;

int IsDigitChar(char c);

// The dialing settings read once, for preparations that rewrite many numbers.
struct DialingRules {
    int numberLength = 10;
    std::vector<std::string> areaCodes;
    bool dialOne = true;
    std::string access;
    std::string card; // the calling-card sequence; loaded only on request
    bool cardAfterNumber = false;

    static DialingRules Load(bool withCallingCard);
    int RewriteLongDistance(std::string& number, int useLocalAreaCodes) const;
    void ApplyDialingPrefix(std::string& number, int useCallingCard) const;
    // The stored form (no card) of a number, and the full dial string of a stored form.
    std::string StoredNumber(const std::string& number, int useLocalAreaCodes) const;
    std::string CardDialString(const std::string& storedNumber) const;
};

// [Long Distance Numbers]: a number of "Number Length" digits is reduced to its digits and
// either loses a local area code or gets "1" in front ("Dial 1"). 1 when it was replaced.
int RewriteLongDistance(std::string& number, int useLocalAreaCodes);

// Whether fax creation dials with the calling card ([Fax] "Use_Calling_Card" and
// "Dialing_Inicialized"), and the dial string of a stored number accordingly.
bool CallingCardInUse();
std::string DialStringFor(const char* storedNumber);
