#pragma once
// The current UTC time as the one-shot commands mark it on their charts ("now"). HOPWISE_NOW=YYYY-MM-DDTHH:MM
// (UTC) stands in for the system clock, so that a marked chart can be reproduced; HOPWISE_DATE, which fixes the
// date of a run, leaves no current time to mark.
#include <optional>

#include "geo/calendar.h"

namespace hopwise {

struct UtcMoment {
  CalendarDate date;
  int hourUtc = 0;    // 0..23
  int minuteUtc = 0;  // 0..59
};

// The moment HOPWISE_NOW gives, else the system clock's; nullopt when HOPWISE_DATE is set (and not empty).
// A HOPWISE_NOW that is not a real moment from 1950 on counts as not set.
[[nodiscard]] std::optional<UtcMoment> CurrentUtcMoment();

// "YYYY-MM-DDTHH:MM" as a moment; nullopt for anything else.
[[nodiscard]] std::optional<UtcMoment> ParseUtcMoment(const char* text);

}  // namespace hopwise
