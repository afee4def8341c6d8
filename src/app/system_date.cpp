/*
 * Takes the date from the environment if three numbers can be read and pass the range check, and
 * otherwise goes on to the local clock without a message.
 */
#include "app/system_date.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace hopwise {

CalendarDate SystemToday() {
  CalendarDate date;
  if (const char* text = std::getenv("HOPWISE_DATE")) {
    int year = 0, month = 0, day = 0;
    if (std::sscanf(text, "%d-%d-%d", &year, &month, &day) == 3 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
        year >= 1950 && year <= 9999) {
      return {day, month, year};
    }
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  date.day = local.tm_mday;
  // The C library counts months from 0 and years from 1900: December 2024 arrives as 11 and 124.
  date.month = local.tm_mon + 1;
  date.year = local.tm_year + 1900;
  return date;
}

}  // namespace hopwise
