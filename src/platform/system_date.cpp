#include "platform/system_date.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "geo/calendar.h"

namespace hopwise {
namespace {

// The text of HOPWISE_DATE, or nullptr when it is not set or empty.
const char* DateSetting() {
  const char* text = std::getenv("HOPWISE_DATE");
  return text != nullptr && *text != '\0' ? text : nullptr;
}

}  // namespace

std::optional<std::string> DateSettingProblem() {
  const char* text = DateSetting();
  if (text == nullptr || ParseCalendarDate(text)) return std::nullopt;
  std::string shown(text);
  // The message stays one line whatever the setting holds.
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return "HOPWISE_DATE: '" + shown + "' is not a date from " + std::to_string(api::kEarliestYear) +
         " on (expected YYYY-MM-DD)";
}

CalendarDate SystemToday() {
  if (const char* text = DateSetting()) {
    if (const std::optional<CalendarDate> date = ParseCalendarDate(text)) return *date;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  CalendarDate date;
  date.day = local.tm_mday;
  date.month = local.tm_mon + 1;
  date.year = local.tm_year + 1900;
  return date;
}

}  // namespace hopwise
