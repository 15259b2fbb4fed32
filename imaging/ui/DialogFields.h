#pragma once

class QLineEdit;

// The standard checks of a dialog's number edit, run when OK is pressed: a failed check shows
// the standard message, puts the focus back on the edit (text selected) and returns false.
bool ReadIntField(QLineEdit* edit, int minimum, int maximum, int& value);

// Shows a failed check's message with the stop icon and puts the focus back on the edit
// (text selected); returns false so a check can refuse in one line.
bool RefuseField(QLineEdit* edit, const char* message);
