/*
 * Finds sunrise and sunset at the two ends of a path on a date and tests whether the grayline
 * windows round those times overlap. ComputeSunTimesAndGrayline feeds the report: it turns the
 * date into a day of the year, runs SunriseSunset for each end and then builds the opening text.
 * GraylineWindows and GraylineHours start from finished SunTimes values and give minutes and flags
 * instead of text. Both routes take their overlap rule from GraylineOverlapWindow, so a change
 * there moves the text and the flags together. No state is kept between calls.
 */
#include "geo/sun_times.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace hopwise {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::array<std::int16_t, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The sunrise computation runs in double precision on purpose; these are its constants.
constexpr double kSunDegToRad = 0.01745329;
constexpr std::int32_t kDayCountOffset = -1439;
constexpr std::int16_t kDayCountCorrectionFrom1980 = 3;
constexpr std::int16_t kDayCountCorrectionYear = 1980;
// These three are cut to six decimals but stay exact multiples of one another. SunMinute both adds
// kPiRad and divides by it, so changing one of them alone would shift the computed minutes.
constexpr double kTwoPiRad = 6.283184;
constexpr double kPiRad = 3.141592;
constexpr double kHalfPiRad = 1.570796;
constexpr double kTropicalYearDays = 365.24219;
constexpr double kMeanAnomalyOffsetRad = 0.052708;
constexpr double kLongitudeOffsetRad = 1.351248;
constexpr double kEccentricity = 0.03343;
constexpr double kMinutesPerHalfTurn = 720.0;
constexpr std::int32_t kMinutesPerDay = 1440;
constexpr int kMinutesPerHour = 60;
constexpr double kAxialTiltDeg = 23.5;  // of the grayline's declination estimate
constexpr double kEquinoxDayOfYear = 80.0;
constexpr double kRadPerDay = 0.0172142;
constexpr double kQuarterTurnDeg = 90.0;
constexpr double kGraylineRadPerDeg = 0.016580624;
constexpr double kGraylineMinutes = 15.0;
constexpr double kMinHalfWidthMin = 10.0;
constexpr double kMaxHalfWidthMin = 720.0;

constexpr std::string_view kNoSunrise = "NO SUNRISE";
constexpr std::string_view kNoSunset = "NO SUNSET";
constexpr std::string_view kOpeningFirst = "*** POSSIBLE GRAYLINE OPENING FROM ";
constexpr std::string_view kOpeningNext = ", AND ";
constexpr std::string_view kOpeningTo = " TO ";
constexpr std::string_view kOpeningEnd = " UTC";

// Two's-complement reduction of a count into the 16-bit range -32768..32767.
[[nodiscard]] std::int16_t WrapToInt16(std::int32_t value) {
  // The remainder keeps the sign of the value, so it is first brought into 0..65535 and then its
  // upper half is moved down: 40000 becomes -25536, and -40000 becomes 25536.
  std::int32_t reduced = value % 65536;
  if (reduced < 0) {
    reduced += 65536;
  }
  if (reduced > 32767) {
    reduced -= 65536;
  }
  return static_cast<std::int16_t>(reduced);
}

[[nodiscard]] std::size_t MonthIndex(std::int16_t month) {
  // Clamping before the subtraction keeps the index in 0..11, so month 0 reads the January entry
  // and month 13 the December one.
  return static_cast<std::size_t>(std::clamp<std::int16_t>(month, 1, 12) - 1);
}

// Minute of the day as the clock number hhmm, the hours counted on past 24 when the minute is.
[[nodiscard]] std::int32_t ClockNumber(std::int32_t minute) {
  std::int32_t hours = minute / 60;
  // Division truncates toward zero, so minute -5 first gives hour 0; lowering it to -1 leaves 55
  // minutes and the clock number -100 + 55 = -45.
  if (minute % 60 < 0) {
    --hours;  // floor division for negative minutes
  }
  return hours * 100 + (minute - hours * 60);
}

[[nodiscard]] std::string Digits(std::int32_t value) {
  std::array<char, 12> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)error;  // a 32-bit value always fits
  // to_chars writes no terminating zero, so the string must be cut at the returned end.
  return std::string(buffer.data(), end);
}

// Minute of the UTC day at which the sun stands at hour angle `hourAngleRad`.
[[nodiscard]] std::int16_t SunMinute(double equationRad, double hourAngleRad, double longitudeRad) {
  // Adding pi puts the sun's highest point at 720: with no equation and longitude 0, hour angle 0
  // gives 12:00 UTC. West-positive longitude makes events later, by 60 minutes for 15 degrees
  // west.
  double t = equationRad + hourAngleRad + longitudeRad + kPiRad;
  if (t < 0.0) {
    t += kTwoPiRad;
  }
  // Adding 0.5 before the floor rounds to the nearest minute. A time just short of midnight can
  // therefore round up to 1440, which the next step turns into minute 0.
  double minute = std::floor(t * kMinutesPerHalfTurn / kPiRad + 0.5);
  if (minute >= kMinutesPerDay) {
    minute -= kMinutesPerDay;
  }
  // Longitudes beyond +-180 can leave the day even so; bring those back into it.
  if (minute < 0.0 || minute >= kMinutesPerDay) {
    minute = std::fmod(minute, static_cast<double>(kMinutesPerDay));
    if (minute < 0.0) {
      minute += kMinutesPerDay;
    }
  }
  return static_cast<std::int16_t>(minute);
}

// Grayline half-width (minutes) from the latitude and a simple declination of the day.
[[nodiscard]] std::int16_t GraylineHalfWidth(std::int16_t dayOfYear, double latitudeRad) {
  // The sign is opposite to SolarDeclination's: day 172 gives about -23.5, in the northern summer.
  // The sum with the latitude below relies on that sign, so the two must be changed together.
  const double declinationDeg = -kAxialTiltDeg * std::sin((dayOfYear - kEquinoxDayOfYear) * kRadPerDay);
  double g = kQuarterTurnDeg - (latitudeRad / kSunDegToRad + declinationDeg);
  if (g < 0.0) {
    g += kQuarterTurnDeg;
  }
  // g of 0 gives an infinite quotient, which the upper limit takes.
  double width = std::nearbyint(kGraylineMinutes / std::tan(kGraylineRadPerDeg * g));
  if (width > kMaxHalfWidthMin) {
    width = kMaxHalfWidthMin;
  }
  if (width < kMinHalfWidthMin) {
    width = kMinHalfWidthMin;
  }
  return static_cast<std::int16_t>(width);
}

[[nodiscard]] std::string OpeningTime(std::int32_t minute) {
  // Minute 90 gives clock number 130 and the text "0130". A window end past midnight is not
  // wrapped, so minute 1450 reads "2410".
  const std::int32_t clock = ClockNumber(minute);
  // Appended, not `"0" + ...`: GCC 12 at -O3 warns of an overlapping copy (-Wrestrict) that cannot happen.
  std::string text = clock < 1000 ? "0" : "";
  text += Digits(clock);
  return text;
}

}  // namespace

std::string_view MonthName(std::int16_t month) { return kMonthNames[MonthIndex(month)]; }

std::int16_t DayOfYear(std::int16_t day, std::int16_t month) {
  // The day itself is not checked against the month: 29 February gives 60, the same as 1 March.
  return static_cast<std::int16_t>(day + kDaysBeforeMonth[MonthIndex(month)]);
}

std::int16_t SunriseDayCount(std::int16_t year, std::int16_t dayOfYear) {
  // The sum is formed in 32 bits, where no 16-bit year can overflow it, and only then wrapped. Day
  // 1 of 1980 gives 721262, which wraps to 366 and becomes 369 with the correction below.
  std::int16_t count = WrapToInt16(365 * std::int32_t{year} + std::int32_t{dayOfYear} + kDayCountOffset);
  if (year >= kDayCountCorrectionYear) {
    count = WrapToInt16(std::int32_t{count} + kDayCountCorrectionFrom1980);
  }
  return count;
}

SunTimes SunriseSunset(std::int16_t year, std::int16_t dayOfYear, float latitudeDeg, float longitudeDeg) {
  const double latitudeRad = static_cast<double>(latitudeDeg) * kSunDegToRad;
  const double longitudeRad = static_cast<double>(longitudeDeg) * kSunDegToRad;
  const double dayCount = SunriseDayCount(year, dayOfYear);

  // The longitude adds its share of a turn to the day count, so the sun's place is taken nearer to
  // local noon than to noon at longitude 0.
  const double m = (dayCount * kTwoPiRad + longitudeRad) / kTropicalYearDays - kMeanAnomalyOffsetRad;
  const double l = m - kLongitudeOffsetRad;
  const double r = 1.0 - kEccentricity * std::cos(m);
  // 0.99944 is the square root of 1 - kEccentricity squared, which makes s and c the sine and
  // cosine of one angle. It must be changed along with kEccentricity.
  const double s = 0.99944 * std::sin(m) / r;
  const double c = (std::cos(m) - kEccentricity) / r;
  const double x = -0.97599592 * c + 0.21778881 * s;
  const double y = 0.21778881 * c + 0.97599592 * s;
  const double sinDeclination = 0.39777961 * x;
  // The plain arctangent (-pi/2..pi/2), not the four-quadrant one.
  const double equationRad =
      std::atan((0.9174811 * x * std::cos(l) - y * std::sin(l)) / (0.9174811 * x * std::sin(l) + y * std::cos(l)));
  // The first term is the sine of the sun's altitude at rising and setting, slightly below the
  // horizon. With it, a over the product of the cosines of latitude and declination is the cosine
  // of the hour angle.
  const double a = -0.014834754 - std::sin(latitudeRad) * sinDeclination;
  const double cosLatitude = std::cos(latitudeRad);
  const double b = cosLatitude * cosLatitude * (1.0 - sinDeclination * sinDeclination) - a * a;

  SunTimes times;
  // b is positive just when that cosine lies strictly between -1 and 1. Otherwise the sun stays on
  // one side of the limit altitude all day, and returning here also keeps the square root and the
  // division below defined.
  if (b <= 0.0) {
    times.sunriseText = kNoSunrise;
    times.sunsetText = kNoSunset;
    return times;
  }
  // This is minus the half-length of the day, so sunrise takes it as it is and sunset negated. On
  // the equator with declination 0 it is about -1.5856, or 363 minutes before the sun's highest
  // point.
  const double hourAngleRad = std::atan(a / std::sqrt(b)) - kHalfPiRad;
  times.sunriseMinute = SunMinute(equationRad, hourAngleRad, longitudeRad);
  times.sunsetMinute = SunMinute(equationRad, -hourAngleRad, longitudeRad);
  times.sunriseText = FormatSunTime(times.sunriseMinute);
  times.sunsetText = FormatSunTime(times.sunsetMinute);
  times.graylineHalfWidthMin = GraylineHalfWidth(dayOfYear, latitudeRad);
  times.minutesValid = true;
  return times;
}

std::string FormatSunTime(std::int16_t minute) {
  const std::int32_t clock = ClockNumber(minute);
  // The sign is taken off before padding so that the zeros go between it and the digits: minute -5
  // gives "-0045".
  std::string digits = Digits(clock < 0 ? -clock : clock);
  if (digits.size() < 4) {
    digits.insert(0, 4 - digits.size(), '0');
  }
  return (clock < 0 ? "-" : " ") + digits;
}

std::optional<MinuteWindow> GraylineOverlapWindow(int firstMinute, int firstHalfWidthMin, int secondMinute,
                                                  int secondHalfWidthMin) {
  // Windows 400 +- 20 and 430 +- 15 are 380..420 and 415..445, so the overlap is 415..420. Only
  // the overlap has to start at minute 1 or later; one of the two windows may begin before it.
  const int start = std::max(firstMinute - firstHalfWidthMin, secondMinute - secondHalfWidthMin);
  const int end = std::min(firstMinute + firstHalfWidthMin, secondMinute + secondHalfWidthMin);
  if (start > end || start < 1 || end < 1) return std::nullopt;
  return MinuteWindow{start, end};
}

std::vector<MinuteWindow> GraylineWindows(const SunTimes& transmitter, const SunTimes& receiver) {
  std::vector<MinuteWindow> windows;
  // Without this test an end with no sunrise would take part as minute 0 with width 0.
  if (!transmitter.minutesValid || !receiver.minutesValid) return windows;
  for (const auto& [first, second] : {std::pair{transmitter.sunriseMinute, receiver.sunsetMinute},
                                      std::pair{transmitter.sunsetMinute, receiver.sunriseMinute}}) {
    if (const auto window =
            GraylineOverlapWindow(first, transmitter.graylineHalfWidthMin, second, receiver.graylineHalfWidthMin)) {
      windows.push_back(*window);
    }
  }
  return windows;
}

bool WindowOverlapsHour(const MinuteWindow& window, int hourUtc) {
  // The window on the day it starts and, for the part past midnight, on the next one.
  for (const int shift : {0, -kMinutesPerDay}) {
    const int start = window.startMinute + shift;
    const int end = window.endMinute + shift;
    const int hourStart = hourUtc * kMinutesPerHour;
    // The window's end counts as inside but the hour's end does not: a window ending at 600 marks
    // hour 10. Window 1425..1450 marks hour 23 unshifted and hour 0 as -15..10.
    if (start < hourStart + kMinutesPerHour && end >= hourStart) return true;
  }
  return false;
}

std::vector<bool> GraylineHours(const SunTimes& transmitter, const SunTimes& receiver,
                                const std::vector<int>& hoursUtc) {
  const std::vector<MinuteWindow> windows = GraylineWindows(transmitter, receiver);
  std::vector<bool> marked;
  for (const int hour : hoursUtc) {
    // The result runs parallel to hoursUtc, in its order and with its repeats; with no windows
    // every entry is false.
    marked.push_back(std::any_of(windows.begin(), windows.end(),
                                 [&](const MinuteWindow& w) { return WindowOverlapsHour(w, hour); }));
  }
  return marked;
}

GraylineOpenings GraylineOverlap(std::int16_t firstMinute, std::int16_t firstHalfWidthMin, std::int16_t secondMinute,
                                 std::int16_t secondHalfWidthMin, GraylineOpenings openings) {
  const auto window = GraylineOverlapWindow(firstMinute, firstHalfWidthMin, secondMinute, secondHalfWidthMin);
  if (!window) return openings;
  // The flag left by the earlier call picks the lead-in, so the openings must be passed from one
  // call to the next.
  openings.text += openings.present ? kOpeningNext : kOpeningFirst;
  openings.text += OpeningTime(static_cast<std::int32_t>(window->startMinute));
  openings.text += kOpeningTo;
  openings.text += OpeningTime(static_cast<std::int32_t>(window->endMinute));
  openings.text += kOpeningEnd;
  openings.present = true;
  return openings;
}

SunReport ComputeSunTimesAndGrayline(GeoPoint transmitter, GeoPoint receiver, std::int16_t day, std::int16_t month,
                                     std::int16_t year) {
  SunReport report;
  report.monthName = MonthName(month);
  report.dayOfYear = DayOfYear(day, month);
  report.transmitter = SunriseSunset(year, report.dayOfYear, transmitter.latitudeDeg, transmitter.longitudeDeg);
  report.receiver = SunriseSunset(year, report.dayOfYear, receiver.latitudeDeg, receiver.longitudeDeg);

  GraylineOpenings openings;
  // These pairs and their order match GraylineWindows; keep them the same, or the report text and
  // the marked hours will disagree.
  if (report.transmitter.minutesValid && report.receiver.minutesValid) {
    openings = GraylineOverlap(report.transmitter.sunriseMinute, report.transmitter.graylineHalfWidthMin,
                               report.receiver.sunsetMinute, report.receiver.graylineHalfWidthMin, std::move(openings));
    openings =
        GraylineOverlap(report.transmitter.sunsetMinute, report.transmitter.graylineHalfWidthMin,
                        report.receiver.sunriseMinute, report.receiver.graylineHalfWidthMin, std::move(openings));
  }
  report.graylineText = std::move(openings.text);
  report.graylinePresent = openings.present;
  return report;
}

}  // namespace hopwise
