#pragma once

#include <string>

// The last error of the imaging layer on the calling thread, as the callers read it after a
// call returned a failure: a code and a short text (at most 80 characters).
namespace imaging {

enum class ImagingError {
    None = 0,
    FileNotFound = 1,
    CannotOpen = 2,
    UnknownFormat = 3,
    CorruptData = 4,
    TooLarge = 5,
    OutOfMemory = 6,
    CannotWrite = 7,
    BadArgument = 8,
    PageNotFound = 9,
    Unsupported = 10,
};

int GetLastError();
std::string GetErrorText();

// Records an error for this thread; the text is cut to 80 bytes.
void SetLastError(ImagingError code, const std::string& text);
void ClearLastError();

// Sets the error and returns false, for failure paths that report and return in one line.
bool Fail(ImagingError code, const std::string& text);

} // namespace imaging
