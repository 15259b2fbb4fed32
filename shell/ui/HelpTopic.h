#pragma once

#include <QUrl>
#include <functional>

// Replaces the desktop's URL opener (tests).
void SetHelpOpener(std::function<bool(const QUrl&)> opener);
