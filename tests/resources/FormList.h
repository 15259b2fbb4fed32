#pragma once

#include <QWidget>
#include <functional>
#include <vector>

// Every form under resources/, as the build found them: its name and a maker of the widget
// the form describes (laid out, not yet shown).
struct FormMaker {
    const char* name;
    std::function<QWidget*()> make;
};
const std::vector<FormMaker>& AllForms();
