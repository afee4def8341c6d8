#pragma once
// Calendar dates as the program takes them: a real day of the Gregorian calendar from 1950 on (the sun-time and
// ionosphere models are fitted from there).
#include <optional>
#include <string_view>

#include "hopwise/bounds.h"

namespace hopwise {

struct CalendarDate {
  int day = 1;
  int month = 1;
  int year = 2000;
};

// The date exists (30 February does not; 29 February only in a leap year) and its year is
// api::kEarliestYear..api::kLatestYear.
[[nodiscard]] bool IsCalendarDate(const CalendarDate& date);

// The month and the part of it the day has gone by, as the F2 model reads the date: month + day / 31.
[[nodiscard]] float FractionalMonth(int month, int day);

// Reads YYYY-MM-DD (month and day may have one digit); nullopt for any other text or for a date that is not one.
[[nodiscard]] std::optional<CalendarDate> ParseCalendarDate(std::string_view text);

}  // namespace hopwise
