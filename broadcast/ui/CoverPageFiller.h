#pragma once

#include <cstdint>
#include <string>

#include "outside/coverpage/ui/ZelCpWindow.h"

class QWidget;

// The cover page filler of the broadcast setup: shows the template with the sender fields,
// the typed number (the To Fax buffer) and the free texts filled in, lets the operator
// complete them and exchange pictures, and keeps the confirmed fields for the broadcast.
// Runs modally over owner; 1 when the operator confirmed the fields, 0 otherwise (also when
// the template could not be opened).
int RunCoverPageFiller(QWidget* owner, const std::string& templatePath);

// The filler window's hook: 0 when it handled the message, 1 for the library's default.
int CoverPageFillerProc(
    ZelCpHandle handle, ZelCpWindow window, unsigned message, std::intptr_t wParam, std::intptr_t lParam);
