/*
 * Turns the failure code of an open request into a message for one of two places in the program.
 * Both share one table; the quick-start lookup tries a small table of its own wording first and
 * falls back to the shared one. The texts are constants, so callers may keep the pointers and must
 * not free them.
 */
#include "shell/ShellOpenErrors.h"

#include <cstddef>

namespace {
struct CodeText {
    int code;
    const char* text;
};

// A change here also reaches the quick-start page, except for the codes that have an entry in
// kQuickStartTexts and for -1.
constexpr CodeText kAboutTexts[] = {
    { 0, "The operating system is out of memory or resources." },
    { 2, "The specified file was not found." },
    { 3, "The specified path was not found." },
    { 5, "The operating system denied access to the specified file." },
    { 8, "There was not enough memory to complete the operation." },
    { 11, "The .exe file is invalid (non-Win32\u00ae .exe or error in .exe image)." },
    { 26, "A sharing violation occurred." },
    { 27, "The file name association is incomplete or invalid." },
    { 28, "The DDE transaction could not be completed because the request timed out." },
    { 29, "The DDE transaction failed." },
    { 30, "The DDE transaction could not be completed because other DDE transactions were being processed." },
    { 31,
        "There is no application associated with the given file name extension. This error will also be returned if "
        "you attempt to print a file that is not printable." },
    { 32, "The specified dynamic-link library was not found." },
    { -1, "Invalid window state parameter." },
};

// Where the quick-start page's texts differ from the About box's.
constexpr CodeText kQuickStartTexts[] = {
    { 11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)." },
    { 27, "The filename association is incomplete or invalid." },
    { 31, "There is no application associated with the given filename extension." },
};

// The array size N is deduced from the table, so entries can be added without keeping a count. The
// first match wins.
template <std::size_t N> const char* Find(const CodeText (&table)[N], int code)
{
    for (const CodeText& entry : table)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}
} // namespace

const char* AboutLinkFailureText(int code)
{
    return Find(kAboutTexts, code);
}

const char* QuickStartFailureText(int code)
{
    // Tested before the lookups because the shared table has a text for -1, which the fallback
    // would return.
    if (code == -1)
        return nullptr;
    if (const char* own = Find(kQuickStartTexts, code))
        return own;
    // Code 2, for example, has no wording of its own and gets the shared text, while 27 was
    // already answered above.
    return Find(kAboutTexts, code);
}
