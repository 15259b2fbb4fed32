/*
 * Turns a recipient's number into the string that is dialled, in two stages. StoredNumber applies
 * the long-distance rule and puts the access digits in front, giving the form kept with the
 * recipient. CardDialString later takes that form apart again to place the calling-card sequence.
 * The rules are a snapshot of the settings made by Load; the free functions load a new one per
 * call, so code that rewrites many numbers should keep one DialingRules object.
 */
#include "broadcast/DialString.h"

#include <algorithm>

#include "broadcast/ProtectedSettings.h"
#include "outside/platform/TextCodec.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"

namespace {

constexpr size_t kDialSetting = 127;
constexpr const char* kLongDistance = "Long Distance Numbers";

std::string DialSetting(const char* key)
{
    return std::string(text::Utf8Prefix(ReadIniString("Fax", key, ""), kDialSetting));
}

std::string DigitsOf(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (IsDigitChar(c))
            digits += c;
    return digits;
}

std::string Commas(int count)
{
    // A negative count from the settings gives no commas instead of a huge length.
    return std::string(size_t(std::max(0, count)), ',');
}

} // namespace

int IsDigitChar(char c)
{
    return c >= '0' && c <= '9' ? 1 : 0;
}

DialingRules DialingRules::Load(bool withCallingCard)
{
    DialingRules rules;
    rules.numberLength = ReadIniInt(kLongDistance, "Number Length", 10);
    const int count = ReadIniInt(kLongDistance, "Count", 0);
    for (int j = 0; j < count; ++j) {
        const std::string key = "AreaCode" + std::to_string(j);
        rules.areaCodes.emplace_back(text::Utf8Prefix(ReadIniString(kLongDistance, key.c_str(), ""), 5));
    }
    rules.dialOne = ReadIniInt(kLongDistance, "Dial 1", 1) != 0;
    rules.access = DialSetting("Dialing_acces_nums");
    rules.cardAfterNumber = ReadIniInt("Fax", "Dialing_Order", 0) != 0;
    if (withCallingCard) {
        // The order of the parts is the order of dialling. Access number "1800", 2 commas, menu
        // "1", card number "12 34", 1 comma and PIN "99" give "1800,,11234,99". The card number is
        // reduced to digits, while the PIN is taken as it is written.
        rules.card = DialSetting("Dialing_card_access_number") + Commas(ReadIniInt("Fax", "Dialing_wait_after", 0));
        if (ReadIniInt("Fax", "Dialing_menu", 0) != 0)
            rules.card += DialSetting("Dialing_in_menu");
        rules.card += DigitsOf(ReadProtectedIniString("Fax", "Dialing_card_number", kDialSetting));
        rules.card += Commas(ReadIniInt("Fax", "Dialing_wait_before", 0));
        rules.card += ReadProtectedIniString("Fax", "Dialing_pin_number", kDialSetting);
    }
    return rules;
}

int DialingRules::RewriteLongDistance(std::string& number, int useLocalAreaCodes) const
{
    std::string digits = DigitsOf(number);
    // Counts digits alone, so punctuation does not matter, but a number of another length is left
    // exactly as written.
    if (int(digits.size()) != numberLength)
        return 0;
    if (useLocalAreaCodes) {
        // The first matching code in settings order wins. With length 10, "(555) 123-4567" becomes
        // "1234567" if 555 is local, otherwise "15551234567" when dialOne is set.
        for (const std::string& code : areaCodes) {
            if (digits.compare(0, code.size(), code) == 0) {
                number = digits.substr(code.size());
                return 1;
            }
        }
    }
    number = dialOne ? "1" + digits : digits;
    return 1;
}

void DialingRules::ApplyDialingPrefix(std::string& number, int useCallingCard) const
{
    if (!useCallingCard) {
        number = access + number;
        return;
    }
    // With access "9,", card "800#" and number "5551234" the result is "9,800##5551234", or
    // "9,5551234800##" when the card comes last. The doubling of # covers the access digits and
    // the number too, but does not happen without the card.
    const std::string dial = cardAfterNumber ? access + number + card : access + card + number;
    number.clear();
    for (char c : dial) {
        number += c;
        if (c == '#')
            number += '#';
    }
}

std::string DialingRules::StoredNumber(const std::string& number, int useLocalAreaCodes) const
{
    std::string n = number;
    RewriteLongDistance(n, useLocalAreaCodes);
    ApplyDialingPrefix(n, 0);
    return n;
}

std::string DialingRules::CardDialString(const std::string& storedNumber) const
{
    // The stored form already begins with the access digits, and ApplyDialingPrefix adds them
    // again, so they are taken off first. A stored number that does not begin with them is used
    // whole.
    std::string number
        = storedNumber.compare(0, access.size(), access) == 0 ? storedNumber.substr(access.size()) : storedNumber;
    ApplyDialingPrefix(number, 1);
    return number;
}

int RewriteLongDistance(std::string& number, int useLocalAreaCodes)
{
    // The card is not needed for this rule, so its protected settings are not read.
    return DialingRules::Load(false).RewriteLongDistance(number, useLocalAreaCodes);
}

void CBroadcastApp::ApplyDialingPrefix(std::string& number, int useCallingCard)
{
    DialingRules::Load(useCallingCard != 0).ApplyDialingPrefix(number, useCallingCard);
}

bool CallingCardInUse()
{
    return ReadIniInt("Fax", "Use_Calling_Card", 0) != 0 && ReadIniInt("Fax", "Dialing_Inicialized", 0) != 0;
}

std::string DialStringFor(const char* storedNumber)
{
    // Without the card the stored form is dialled unchanged. The pointer must not be null, since a
    // std::string is built from it.
    if (!CallingCardInUse())
        return storedNumber;
    return DialingRules::Load(true).CardDialString(storedNumber);
}
