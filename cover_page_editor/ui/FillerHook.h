#pragma once

#include <string>

#include "outside/coverpage/ui/ZelCpWindow.h"

// The path chosen by the last cover-page command, read by the filler's hook.
extern std::string g_szCoverPagePath;

// The filler window's hook: forwards input to the library, lets the operator exchange a
// picture, saves the filled page and asks before closing a changed page.
int FillerHookProc(
    ZelCpHandle handle, ZelCpWindow window, unsigned message, std::intptr_t wParam, std::intptr_t lParam);

// The filler's modified flag: set by typing and by a picture exchange, cleared by a save.
bool FillerModified();
