/*
 * Turns the text of a dialog's edit into an int, or into the message for the first rule it breaks.
 * CheckSigned holds the rules for signed numbers: CheckDegrees passes its result on unchanged and
 * CheckIntensity adds a range. The size and percent checks parse for themselves, as they allow no
 * negative values. A failed check gives the value 0, so callers must look at ok first.
 */
#include "imaging/DialogChecks.h"

#include <algorithm>
#include <charconv>

namespace dialogchecks {
namespace {
// The messages for one edit, which let several dialogs share the rules of CheckSigned.
struct SignedTexts {
    const char* empty;
    const char* notInteger;
    const char* notValid;
};

// A value that does not fit an int counts as not valid rather than wrapping.
Checked CheckSigned(const std::string& text, const SignedTexts& texts)
{
    if (text.empty())
        return { false, 0, texts.empty };
    // The order of the tests picks the message: "1.5" stops here as not an integer, while "5-3"
    // has only permitted characters and fails the next test as not valid.
    if (text.find_first_not_of("0123456789-") != std::string::npos)
        return { false, 0, texts.notInteger };
    if (text.find('-', 1) != std::string::npos || text == "-")
        return { false, 0, texts.notValid };
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return { false, 0, texts.notValid };
    return { true, value, "" };
}
} // namespace

Checked CheckDegrees(const std::string& text)
{
    return CheckSigned(text,
        { "The degree edit box is empty.", "The degree edit box must be contain integer value.",
            "The degree edit box must be contain valid integer value." });
}

Checked CheckScaleSize(const std::string& text, bool horizontal)
{
    if (text.empty())
        return { false, 0,
            horizontal ? "The horizontal resolution edit box is empty."
                       : "The vertical resolution edit box is empty." };
    const char* notPositive = horizontal ? "The horizontal resolution edit box must be contain positive integer value."
                                         : "The vertical resolution edit box must be contain positive integer value.";
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Sizes run from 1 to 65535: "0" and "65536" get the same message as "abc".
    if (text.find_first_not_of("0123456789") != std::string::npos || error != std::errc()
        || end != text.data() + text.size() || value <= 0 || value > 0xFFFF)
        return { false, 0, notPositive };
    return { true, value, "" };
}

Checked CheckIntensity(const std::string& text)
{
    Checked checked = CheckSigned(text,
        { "The intensity edit box is empty.", "The intensity edit box must be contain integer value.",
            "The intensity edit box must be contain valid integer value." });
    // Both ends are allowed: 128 passes and 129 does not. The range is tested only after a good
    // parse, so an earlier message is kept.
    if (checked.ok && (checked.value < -128 || checked.value > 128))
        return { false, 0, "The intensity edit box must be contain valid integer value between -128 and 128." };
    return checked;
}

Checked CheckCleanPercent(const std::string& text)
{
    const char* message = "The value of the percent must be integer between 60 and 100.";
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must reach the end of the text: "75%" is refused although from_chars reads 75 from
    // it.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 60 || value > 100)
        return { false, 0, message };
    return { true, value, "" };
}

} // namespace dialogchecks
