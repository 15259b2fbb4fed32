/*
 * Wraps Deskew and Clean as C functions, taking flags as ints where non-zero means true and
 * turning a null result into 0.
 */
#include "outside/imaging/DocImagePlugin.h"

#include "outside/imaging/Cleanup.h"

using imaging::PageImage;

extern "C" __attribute__((visibility("default"))) int DeskewDIB(
    const PageImage* page, int whiteBackground, int, void*, int fillBackground, PageImage* out)
{
    if (!page || !out)
        return 0;
    // Built in a local page and moved out last, so the caller may pass one page as both input and
    // output.
    PageImage result = imaging::Deskew(*page, whiteBackground != 0, fillBackground != 0);
    if (result.IsNull())
        return 0;
    *out = std::move(result);
    return 1;
}

extern "C" __attribute__((visibility("default"))) int CleanImage(
    const PageImage* page, int percent, int slow, PageImage* out)
{
    if (!page || !out)
        return 0;
    PageImage result = imaging::Clean(*page, percent, slow != 0);
    if (result.IsNull())
        return 0;
    *out = std::move(result);
    return 1;
}
