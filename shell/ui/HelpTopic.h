#pragma once

#include <QUrl>
#include <functional>

// Replaces the desktop's URL opener (tests).
void SetHelpOpener(std::function<bool(const QUrl&)> opener);

// Hands the address to the desktop (or to the opener a test put in).
bool OpenUrlWithDesktop(const QUrl& url);

// The help's search page ("search.html" of the help folder), with the same failure message
// as a topic.
void ShowHelpSearch();
