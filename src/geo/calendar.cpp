/*
 * Checks and parses calendar dates and turns a day into a fraction of its month. Parsing splits
 * the text at its first two hyphens, reads each part strictly as digits, then applies the same
 * date check callers can use directly.
 */
#include "geo/calendar.h"

#include <charconv>

namespace hopwise {
namespace {

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table; IsCalendarDate tests that first.
  return kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

// Reads `digits` as a number of minDigits..maxDigits decimal digits, nothing else.
bool ReadPart(std::string_view digits, std::size_t minDigits, std::size_t maxDigits, int& value) {
  // The length limit also keeps the number far from overflowing an int.
  if (digits.size() < minDigits || digits.size() > maxDigits) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc();
}

}  // namespace

bool IsCalendarDate(const CalendarDate& date) {
  return date.year >= api::kEarliestYear && date.year <= api::kLatestYear && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.month, date.year);
}

// Every month is divided by 31, so 31 January gives exactly 2.0.
float FractionalMonth(int month, int day) { return static_cast<float>(month) + static_cast<float>(day) / 31.0f; }

std::optional<CalendarDate> ParseCalendarDate(std::string_view text) {
  const std::size_t first = text.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  CalendarDate date;
  if (!ReadPart(text.substr(0, first), 4, 4, date.year) ||
      !ReadPart(text.substr(first + 1, second - first - 1), 1, 2, date.month) ||
      !ReadPart(text.substr(second + 1), 1, 2, date.day) || !IsCalendarDate(date)) {
    return std::nullopt;
  }
  return date;
}

}  // namespace hopwise
