/*
 * Carries the port time window from the settings to the dialog's form and back. CheckPortSchedule
 * has to pass before WritePortSchedule, which tests no range itself and casts the parsed number to
 * int.
 */
#include "ports/PortSchedule.h"

#include <cstdlib>

#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"

namespace {

constexpr char kSection[] = "Port Scheduling";

// The field as an unsigned number: text that is no number reads as 0, "-1" as a huge one.
unsigned long FieldValue(const std::string& text)
{
    return std::strtoul(text.c_str(), nullptr, 10);
}

bool IsHourField(int field)
{
    // Hours and minutes alternate from index 0, so hours sit at the even indexes.
    return field % 2 == 0;
}

} // namespace

const std::array<const char*, 8> kPortScheduleKeys = { "WeekdaysFromHour", "WeekdaysFromMinute", "WeekdaysToHour",
    "WeekdaysToMinute", "WeekendsFromHour", "WeekendsFromMinute", "WeekendsToHour", "WeekendsToMinute" };

PortScheduleForm ReadPortScheduleForm()
{
    PortScheduleForm form;
    form.wholeWeekdays = ReadIniInt(kSection, "WholeWeekdays", 1) != 0;
    form.wholeWeekends = ReadIniInt(kSection, "WholeWeekends", 1) != 0;
    for (size_t i = 0; i < form.fields.size(); ++i)
        form.fields[i] = std::to_string(ReadIniInt(kSection, kPortScheduleKeys[i], 0));
    return form;
}

PortScheduleError CheckPortSchedule(const PortScheduleForm& form)
{
    // Every field is checked, also those of a group set to the whole day.
    for (int i = 0; i < static_cast<int>(form.fields.size()); ++i) {
        // Being unsigned, the value needs no lower test: "-1" wraps round and fails the upper one.
        const unsigned long value = FieldValue(form.fields[i]);
        if (IsHourField(i) && value >= 24)
            return { i, "You must be enter integer value between 0 and 23." };
        if (!IsHourField(i) && value >= 60)
            return { i, "You must be enter integer value between 0 and 59." };
    }
    return {};
}

void WritePortSchedule(const PortScheduleForm& form)
{
    const bool whole[2] = { form.wholeWeekdays, form.wholeWeekends };
    const char* wholeKeys[2] = { "WholeWeekdays", "WholeWeekends" };
    for (int group = 0; group < 2; ++group) {
        // Group 0 writes fields 0 to 3 and group 1 fields 4 to 7.
        if (!whole[group])
            for (int i = group * 4; i < group * 4 + 4; ++i)
                WriteIniInt(kSection, kPortScheduleKeys[i], static_cast<int>(FieldValue(form.fields[i])));
        WriteIniInt(kSection, wholeKeys[group], whole[group] ? 1 : 0);
    }
    // IsInPortTimeWindow reads the application's copy, so without this call the old window would
    // stay in force.
    theApp.LoadPortSchedule();
}
