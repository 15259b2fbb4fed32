#pragma once

#include "outside/imaging/PageImage.h"

// The document-repair plugin: deskewing and cleaning in a module of its own that the program
// loads at the moment of use (QLibrary), so a missing module is reported, not fatal.
// Both entry points write the new page into *out and return 1, or return 0 and leave *out alone.
namespace imaging {

constexpr const char* kDocImagePluginName = "sendwell_docimg";
constexpr const char* kDeskewSymbol = "DeskewDIB";
constexpr const char* kCleanSymbol = "CleanImage";

extern "C" {
// whiteBackground / fillBackground as in Deskew(); mode and window are accepted and unused.
using DeskewDibFunction
    = int (*)(const PageImage* page, int whiteBackground, int mode, void* window, int fillBackground, PageImage* out);
// percent 60..100; slow 1 or fast 0, as in Clean().
using CleanImageFunction = int (*)(const PageImage* page, int percent, int slow, PageImage* out);
}

} // namespace imaging
