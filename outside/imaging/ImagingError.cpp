/*
 * Keeps the last error's code and text in thread-local variables, so a failure on one thread
 * cannot overwrite what another is about to read.
 */
#include "outside/imaging/ImagingError.h"

namespace imaging {
namespace {
thread_local int t_code = 0;
thread_local std::string t_text;
} // namespace

int GetLastError()
{
    return t_code;
}

std::string GetErrorText()
{
    return t_text;
}

void SetLastError(ImagingError code, const std::string& text)
{
    t_code = int(code);
    t_text = text.substr(0, 80);
}

void ClearLastError()
{
    t_code = 0;
    t_text.clear();
}

bool Fail(ImagingError code, const std::string& text)
{
    SetLastError(code, text);
    return false;
}

} // namespace imaging
