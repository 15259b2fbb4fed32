#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Captions of the window and its children that show a mnemonic marker as a literal "&": a
// label without a buddy, a window title, combo items, column headers, place holders, tool
// tips ("&Date:" on a label with nothing to jump to shows "&Date:"). What an operator typed or
// a list holds is data and is not looked at. Each as "window > object (class): text".
QStringList StrayAmpersands(QWidget* window);

// Runs the command and checks every window that shows meanwhile (a modal one is closed
// once checked) and every window open afterwards. Adds the findings to strays and the
// titles of the windows it checked to seen.
void CheckWindowsWhile(const std::function<void()>& command, QStringList& strays, QStringList& seen);
