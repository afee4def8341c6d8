#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/coordinates.h"
#include "hopwise/values.h"

namespace hopwise {

// Sunrise and sunset of one end of the path on the prediction date, in UTC.
struct SunTimes {
  std::string sunriseText;                // " HHMM", or "NO SUNRISE"
  std::string sunsetText;                 // " HHMM", or "NO SUNSET"
  std::int16_t sunriseMinute = 0;         // minute of the UTC day, 0..1439
  std::int16_t sunsetMinute = 0;          // minute of the UTC day, 0..1439
  std::int16_t graylineHalfWidthMin = 0;  // 10..720 minutes either side of sunrise/sunset
  bool minutesValid = false;              // false when the sun neither rises nor sets: the minutes and the
                                          // half-width were not computed and must not be used
};

// The grayline openings found so far: the text line and whether it holds an opening.
struct GraylineOpenings {
  std::string text;
  bool present = false;
};

// Everything the sun-times report of a date shows, for both ends of the path.
struct SunReport {
  std::string_view monthName;  // "JAN".."DEC"
  std::int16_t dayOfYear = 0;  // day plus the days before the month, no leap day
  SunTimes transmitter;
  SunTimes receiver;
  std::string graylineText;  // empty when there is no opening
  bool graylinePresent = false;
};

// Three-letter month name, "JAN".."DEC"; a month outside 1..12 is taken as the nearest end.
[[nodiscard]] std::string_view MonthName(std::int16_t month);

// Day of the year: day plus the days before the month (0, 31, 59, ... 334; no leap day).
// A month outside 1..12 is taken as the nearest end.
[[nodiscard]] std::int16_t DayOfYear(std::int16_t day, std::int16_t month);

// Day count of the sunrise computation: 365 * year + dayOfYear - 1439 reduced modulo 65536
// into -32768..32767, then plus 3 (wrapped the same way) from 1980 on. The wrap-around is
// what keeps the times right from 1950 to early October 2068.
[[nodiscard]] std::int16_t SunriseDayCount(std::int16_t year, std::int16_t dayOfYear);

// UTC sunrise and sunset (minute of the day and text) and the grayline half-width (minutes,
// halves to even, clamped to 10..720) at a place (deg, north and west positive); computed in
// double precision. Where the sun neither rises nor sets the texts read "NO SUNRISE" and
// "NO SUNSET" and the minutes and half-width are zero and marked invalid.
[[nodiscard]] SunTimes SunriseSunset(std::int16_t year, std::int16_t dayOfYear, float latitudeDeg, float longitudeDeg);

// Minute of the day as a blank and four digits HHMM: minute 5 gives " 0005", 754 gives " 1234".
[[nodiscard]] std::string FormatSunTime(std::int16_t minute);

// Adds to `openings` the overlap of the windows minute +- half-width (minutes, not wrapped
// at midnight) of two ends, when they overlap or touch and both ends of the overlap are at
// minute 1 or later: "*** POSSIBLE GRAYLINE OPENING FROM hhmm TO hhmm UTC" for the first,
// ", AND hhmm TO hhmm UTC" after it. Returns the openings unchanged otherwise.
[[nodiscard]] GraylineOpenings GraylineOverlap(std::int16_t firstMinute, std::int16_t firstHalfWidthMin,
                                               std::int16_t secondMinute, std::int16_t secondHalfWidthMin,
                                               GraylineOpenings openings);

// A possible grayline opening, in minutes of the UTC day (the end may pass 1440: windows are not wrapped): the
// library's own value.
using api::MinuteWindow;

// The overlap of the windows minute +- half-width of two ends, when they overlap or touch and both ends of the
// overlap are at minute 1 or later.
[[nodiscard]] std::optional<MinuteWindow> GraylineOverlapWindow(int firstMinute, int firstHalfWidthMin,
                                                                int secondMinute, int secondHalfWidthMin);

// The possible grayline openings of the two ends, by the rule of the sun report (transmitter sunrise with
// receiver sunset, then transmitter sunset with receiver sunrise; an overlap or touch of the windows minute +-
// half-width that starts at minute 1 or later). None when either end has no sunrise or sunset.
[[nodiscard]] std::vector<MinuteWindow> GraylineWindows(const SunTimes& transmitter, const SunTimes& receiver);

// Whether a window overlaps the UTC hour [hour:00, hour+1:00); a window past midnight continues into the first
// hours of the day, as the grayline comes back every day.
[[nodiscard]] bool WindowOverlapsHour(const MinuteWindow& window, int hourUtc);

// Per hour of `hoursUtc`: whether a possible grayline opening of the two ends overlaps it.
[[nodiscard]] std::vector<bool> GraylineHours(const SunTimes& transmitter, const SunTimes& receiver,
                                              const std::vector<int>& hoursUtc);

// The sun-times report of a date for both ends: month name, day of the year, the SunTimes
// of the transmitter and of the receiver, and the grayline openings of transmitter sunrise
// with receiver sunset, then transmitter sunset with receiver sunrise. An end without
// sunrise or sunset takes part in no grayline test.
[[nodiscard]] SunReport ComputeSunTimesAndGrayline(GeoPoint transmitter, GeoPoint receiver, std::int16_t day,
                                                   std::int16_t month, std::int16_t year);

}  // namespace hopwise
