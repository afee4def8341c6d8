/*
 * Yields a UTC moment to the minute, from an environment setting or else the system clock. Text is
 * checked for shape, then for range, so a malformed setting falls through to the clock.
 */
#include "platform/current_time.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace hopwise {
namespace {

constexpr std::size_t kDateLength = 10;    // YYYY-MM-DD
constexpr std::size_t kMomentLength = 16;  // YYYY-MM-DDTHH:MM

bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

}  // namespace

std::optional<UtcMoment> ParseUtcMoment(const char* text) {
  if (text == nullptr) return std::nullopt;
  const std::string moment(text);
  // The exact length is tested first, which keeps the fixed indices here and below inside the
  // string.
  if (moment.size() != kMomentLength || moment[kDateLength] != 'T' || moment[13] != ':') return std::nullopt;
  const auto digit = [&](std::size_t at) { return moment[at] >= '0' && moment[at] <= '9'; };
  if (!digit(11) || !digit(12) || !digit(14) || !digit(15)) return std::nullopt;
  const std::optional<CalendarDate> date = ParseCalendarDate(moment.substr(0, kDateLength));
  if (!date) return std::nullopt;
  const int hour = (moment[11] - '0') * 10 + (moment[12] - '0');
  const int minute = (moment[14] - '0') * 10 + (moment[15] - '0');
  // Two digits can still spell 24:00 or 23:60; both are refused.
  if (hour > 23 || minute > 59) return std::nullopt;
  return UtcMoment{*date, hour, minute};
}

std::optional<UtcMoment> CurrentUtcMoment() {
  if (IsSet(std::getenv("HOPWISE_DATE"))) return std::nullopt;
  if (const auto given = ParseUtcMoment(std::getenv("HOPWISE_NOW"))) return given;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (::gmtime_r(&now, &utc) == nullptr) return std::nullopt;
  UtcMoment moment;
  // std::tm counts years from 1900 and months from 0: June 2024 arrives as 124 and 5.
  moment.date.year = utc.tm_year + 1900;
  moment.date.month = utc.tm_mon + 1;
  moment.date.day = utc.tm_mday;
  moment.hourUtc = utc.tm_hour;
  moment.minuteUtc = utc.tm_min;
  return moment;
}

}  // namespace hopwise
