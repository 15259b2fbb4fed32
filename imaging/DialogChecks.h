#pragma once

#include <string>

// The checks the image tool dialogs run on their edits when OK is pressed. Each gives the value
// or the dialog's message for the first rule the text breaks.
namespace dialogchecks {

struct Checked {
    bool ok = false;
    int value = 0;
    const char* message = ""; // when not ok
};

// Rotating: a signed number of degrees.
Checked CheckDegrees(const std::string& text);
// Scaling: a positive size; horizontal picks the edit the messages name.
Checked CheckScaleSize(const std::string& text, bool horizontal);
// Halftoning: a signed intensity within -128..128.
Checked CheckIntensity(const std::string& text);
// Clean Image Settings: a percent within 60..100.
Checked CheckCleanPercent(const std::string& text);

} // namespace dialogchecks
