#pragma once

#include <array>
#include <string>

// The port scheduling dialog's rules over its plain contents: the weekday and weekend
// window, each the whole day or From..To in 24-hour time.
struct PortScheduleForm {
    bool wholeWeekdays = true;
    bool wholeWeekends = true;
    // The edits in the order they are checked: weekday from hour, from minute, to hour, to
    // minute, then the same for the weekend.
    std::array<std::string, 8> fields;
};

// The [Port Scheduling] key of each field.
extern const std::array<const char*, 8> kPortScheduleKeys;

// What the dialog shows at opening.
PortScheduleForm ReadPortScheduleForm();

// The first field (in the order above) out of range, with its message; -1 when all pass.
struct PortScheduleError {
    int field = -1;
    std::string message;
};
PortScheduleError CheckPortSchedule(const PortScheduleForm& form);

// Writes the form (the hours of a group only when it is not the whole day, so the old hours
// stay for next time) and loads the schedule into the application.
void WritePortSchedule(const PortScheduleForm& form);
