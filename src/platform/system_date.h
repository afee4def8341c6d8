#pragma once
// The date the program takes for today: HOPWISE_DATE=YYYY-MM-DD when it is set (and not empty), else the system's
// local date.
#include <optional>
#include <string>

#include "geo/calendar.h"

namespace hopwise {

// A HOPWISE_DATE that is not a real calendar date from 1950 on is an error, as the same text given to --date is:
// the one line that says so, or nullopt when HOPWISE_DATE is a date or is not set.
[[nodiscard]] std::optional<std::string> DateSettingProblem();

// HOPWISE_DATE when it is a date, else the system's local date.
[[nodiscard]] CalendarDate SystemToday();

}  // namespace hopwise
