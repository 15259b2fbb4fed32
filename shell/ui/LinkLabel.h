#pragma once

#include <QLabel>
#include <functional>

// Turns a label into a blue link under a hand cursor that runs the action when clicked.
void MakeLinkLabel(QLabel* label, std::function<void()> action);
