/*
 * Checks which strings ParseCalendarDate accepts as a date, and that an accepted one yields its
 * year, month and day as numbers.
 */
#include "geo/calendar.h"

#include <gtest/gtest.h>

namespace hopwise {
namespace {

TEST(CalendarTest, OnlyRealDatesFrom1950OnAreRead) {
  struct Case {
    const char* text;
    bool date;
  };
  // 2000-02-29 passes because 2000 divides by 400. 1900-02-29 fails on two counts, no leap year
  // and before 1950, so 2025-02-29 isolates the leap rule.
  const Case cases[] = {
      {"1990-06-21", true},   {"1990-6-1", true},     {"2024-02-29", true},   {"2000-02-29", true},
      {"1950-01-01", true},   {"9999-12-31", true},   {"2026-02-30", false},  {"2025-02-29", false},
      {"1900-02-29", false},  {"2026-13-01", false},  {"2026-04-31", false},  {"2026-00-10", false},
      {"2026-01-00", false},  {"1949-12-31", false},  {"garbage", false},     {"", false},
      {"2026-01-01x", false}, {" 2026-01-01", false}, {"+2026-01-01", false}, {"2026-001-01", false},
      {"20260-01-01", false}, {"2026--01-01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseCalendarDate(c.text).has_value(), c.date);
  }
  const auto date = ParseCalendarDate("2024-02-29");
  // Stops the test here on an empty result, which must not be dereferenced below.
  ASSERT_TRUE(date);
  EXPECT_EQ(date->year, 2024);
  EXPECT_EQ(date->month, 2);
  EXPECT_EQ(date->day, 29);
}

}  // namespace
}  // namespace hopwise
