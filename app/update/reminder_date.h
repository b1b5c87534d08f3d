#pragma once
// The update reminder date of the settings (key "update"): written as ISO yyyy-MM-dd, which
// compares correctly as a date. Older settings hold a short-date text of some locale; it is
// read as far as it can be, and a value that cannot be read counts as no date.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::update {

using Day = std::chrono::year_month_day;

// yyyy-MM-dd.
std::string FormatReminderDate(Day day);
// ISO yyyy-MM-dd (also with "/" or "." between the parts, and one-digit month or day,
// "2015. 6. 18." as Korean short dates are written) first; then d.M.yyyy and M/d/yyyy with a
// four-digit year. nullopt for anything else or an invalid date.
std::optional<Day> ReadReminderDate(std::string_view text);

// Today in the local time zone.
Day Today();

// Whether the notice may be shown today: no readable date stored, or the stored day is today
// or earlier.
bool NoticeAllowed(std::string_view stored, Day today);
// The value to store when the week box is ticked (today + 7 days) or cleared (today).
std::string ReminderValue(bool suppressForAWeek, Day today);

}  // namespace velmor::update
