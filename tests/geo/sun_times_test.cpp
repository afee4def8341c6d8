/*
 * Checks the path from a calendar date to a grayline report. Month and day give a day of the year,
 * which with the year and a place gives sunrise and sunset in UTC minutes, their texts and a
 * half-width for the twilight window. Windows from two places are then intersected, and openings
 * found one after another are gathered into a single sentence. The last tests run the whole chain
 * for a pair of places, including one where the sun does not rise.
 */
#include "geo/sun_times.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace hopwise {
namespace {

constexpr GeoPoint kVictoria{48.4f, 123.3f};  // west positive
constexpr GeoPoint kLondon{51.5f, 0.6f};

TEST(MonthCalendar, NamesAndDaysBeforeTheMonth) {
  struct Case {
    std::int16_t day;
    std::int16_t month;
    std::string_view name;
    std::int16_t dayOfYear;
  };
  // The day is added to the days before the month in a 365-day year, so 21 June is 151 + 21 = 172.
  // The day is not checked against the month's length: 31 February gives 31 + 31 = 62, the same as
  // 3 March.
  const Case cases[] = {
      {1, 1, "JAN", 1},
      {31, 1, "JAN", 31},
      {1, 2, "FEB", 32},
      {1, 3, "MAR", 60},
      {21, 6, "JUN", 172},
      {15, 7, "JUL", 196},
      {31, 12, "DEC", 365},
      // The dialogue accepts day 31 in any month; there is no leap day.
      {31, 2, "FEB", 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "/" << c.month);
    EXPECT_EQ(MonthName(c.month), c.name);
    EXPECT_EQ(DayOfYear(c.day, c.month), c.dayOfYear);
  }
  const char* const names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (std::int16_t month = 1; month <= 12; ++month) {
    EXPECT_EQ(MonthName(month), names[month - 1]);
  }
  // Out-of-range months read the nearest end of the table instead of memory past it.
  EXPECT_EQ(MonthName(0), "JAN");
  EXPECT_EQ(MonthName(13), "DEC");
}

TEST(SunriseDayCount, WrapsLikeASixteenBitCounter) {
  struct Case {
    std::int16_t year;
    std::int16_t dayOfYear;
    std::int16_t count;
  };
  // Counting starts from day 0 of 1979 in years of 365 days. For 1990 that is 11 * 365 + 172 + 3 =
  // 4190, and for 1950 it is 1 - 29 * 365 = -10584.
  const Case cases[] = {
      {1979, 172, 172},                        // 722,007 reduced by 11 * 65536
      {1980, 172, 540},                        // a year later plus the 3 days added from 1980 on
      {1990, 172, 4190},   {1950, 1, -10584},  // below zero in the early years
      {2068, 279, 32767},                      // the last count before the wrap
      {2068, 280, -32768},                     // the +3 of 1980 carries it over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << " day " << c.dayOfYear);
    EXPECT_EQ(SunriseDayCount(c.year, c.dayOfYear), c.count);
  }
}

TEST(SunriseSunset, ReferenceTimes) {
  struct Case {
    const char* name;
    std::int16_t day;
    std::int16_t month;
    std::int16_t year;
    GeoPoint place;
    const char* sunrise;
    const char* sunset;
  };
  // Times are UTC within one day, so a sunset in the far west can read earlier than the sunrise:
  // 0418 at 123.3 W is about 20:05 by the local sun. The 1979 and 1980 rows lie on either side of
  // the 3-day step in the day count, which moves the result by a minute at most.
  const Case cases[] = {
      {"48.4 N 123.3 W, June 1990", 21, 6, 1990, kVictoria, " 1212", " 0418"},
      {"48.4 N 123.3 W, December 1990", 21, 12, 1990, kVictoria, " 1602", " 0021"},
      {"48.4 N 123.3 W, June 1979", 21, 6, 1979, kVictoria, " 1211", " 0418"},
      {"48.4 N 123.3 W, June 1980", 21, 6, 1980, kVictoria, " 1212", " 0419"},
      {"51.5 N 0.6 W, June 2018", 21, 6, 2018, kLondon, " 0345", " 2021"},
      {"51.5 N 0.6 W, January 2018", 1, 1, 2018, kLondon, " 0807", " 1558"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SunTimes times = SunriseSunset(c.year, DayOfYear(c.day, c.month), c.place.latitudeDeg, c.place.longitudeDeg);
    EXPECT_TRUE(times.minutesValid);
    EXPECT_EQ(times.sunriseText, c.sunrise);
    EXPECT_EQ(times.sunsetText, c.sunset);
    // Text and minute must describe the same moment: " 1212" goes with minute 732.
    EXPECT_EQ(times.sunriseText, FormatSunTime(times.sunriseMinute));
    EXPECT_EQ(times.sunsetText, FormatSunTime(times.sunsetMinute));
  }
}

TEST(SunriseSunset, NoSunriseInThePolarDayMarksTheMinutesInvalid) {
  // On 21 June the sun stays up at 80 N and stays down at 80 S, yet both give the same texts. The
  // zero minutes would otherwise read as midnight, so callers have to look at minutesValid first.
  for (const float latitudeDeg : {80.0f, 90.0f, -80.0f}) {
    SCOPED_TRACE(latitudeDeg);
    const SunTimes times = SunriseSunset(2018, DayOfYear(21, 6), latitudeDeg, 0.0f);
    EXPECT_FALSE(times.minutesValid);
    EXPECT_EQ(times.sunriseText, "NO SUNRISE");
    EXPECT_EQ(times.sunsetText, "NO SUNSET");
    EXPECT_EQ(times.sunriseMinute, 0);
    EXPECT_EQ(times.sunsetMinute, 0);
    EXPECT_EQ(times.graylineHalfWidthMin, 0);
  }
}

TEST(SunriseSunset, GraylineHalfWidth) {
  struct Case {
    const char* name;
    std::int16_t dayOfYear;
    float latitudeDeg;
    std::int16_t halfWidthMin;
  };
  // The half-width is held between 10 and 720 minutes. At the equator the tangent is about 13, so
  // 15 / 13 = 1.2 is raised to 10, and a negative quotient ends at 10 too.
  const Case cases[] = {
      {"equator at the equinox", 80, 0.0f, 10},  // 15 / tan(90 * 0.0166) is below the limit
      {"48.4 N at the equinox", 80, 48.4f, 18}, {"southern latitude", 80, -40.0f, 10},  // negative tangent
      {"48.4 N in December", 355, 48.4f, 48},   {"51.5 N on 1 January", 1, 51.5f, 57},
      {"66 N in December", 355, 66.0f, 720},  // g near 0, the upper limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SunTimes times = SunriseSunset(2018, c.dayOfYear, c.latitudeDeg, 0.0f);
    // Stops the test here, because without valid minutes the half-width is 0 and comparing it
    // would say nothing about the formula.
    ASSERT_TRUE(times.minutesValid);
    EXPECT_EQ(times.graylineHalfWidthMin, c.halfWidthMin);
  }
}

TEST(FormatSunTime, BlankAndFourDigits) {
  struct Case {
    std::int16_t minute;
    const char* text;
  };
  // Hours and minutes are each padded to two digits after a leading blank: 754 = 12 * 60 + 34
  // gives " 1234".
  const Case cases[] = {
      {0, " 0000"},  {5, " 0005"},   {45, " 0045"},  {59, " 0059"},
      {60, " 0100"}, {225, " 0345"}, {754, " 1234"}, {1439, " 2359"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minute);
    EXPECT_EQ(FormatSunTime(c.minute), c.text);
  }
}

TEST(GraylineOverlap, OpeningsAndTheirText) {
  struct Case {
    const char* name;
    std::int16_t firstMinute;
    std::int16_t firstHalfWidth;
    std::int16_t secondMinute;
    std::int16_t secondHalfWidth;
    const char* text;  // empty: no opening
  };
  // An opening runs from the later start to the earlier end of the two windows. In the first row
  // 340 to 380 meets 340 to 400, giving 340 to 380, or 0540 to 0620. Windows that share one minute
  // still count, but the start must be above 0, so an overlap beginning at minute 0 or before is
  // dropped. Ends past 1440 are not wrapped: 1450 prints as 2410.
  const Case cases[] = {
      {"overlap", 360, 20, 370, 30, "*** POSSIBLE GRAYLINE OPENING FROM 0540 TO 0620 UTC"},
      {"windows touching", 100, 10, 120, 10, "*** POSSIBLE GRAYLINE OPENING FROM 0150 TO 0150 UTC"},
      {"windows apart", 100, 10, 121, 10, ""},
      {"one window inside the other", 725, 100, 730, 5, "*** POSSIBLE GRAYLINE OPENING FROM 1205 TO 1215 UTC"},
      {"early minutes keep one zero", 50, 10, 55, 10, "*** POSSIBLE GRAYLINE OPENING FROM 045 TO 0100 UTC"},
      {"starting at minute 1", 11, 10, 11, 10, "*** POSSIBLE GRAYLINE OPENING FROM 01 TO 021 UTC"},
      {"opening at midnight", 10, 10, 10, 10, ""},
      {"both windows before midnight", 5, 10, 8, 10, ""},
      {"past midnight counts on", 1430, 20, 1440, 20, "*** POSSIBLE GRAYLINE OPENING FROM 2340 TO 2410 UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GraylineOpenings openings =
        GraylineOverlap(c.firstMinute, c.firstHalfWidth, c.secondMinute, c.secondHalfWidth, {});
    EXPECT_EQ(openings.text, c.text);
    EXPECT_EQ(openings.present, !openings.text.empty());
  }
}

TEST(GraylineOverlap, SecondOpeningIsJoinedWithAnd) {
  // The openings found so far are passed in and returned extended, so each result has to be handed
  // to the next call or the earlier text is lost.
  GraylineOpenings openings = GraylineOverlap(360, 20, 370, 30, {});
  openings = GraylineOverlap(1000, 15, 1010, 15, openings);
  EXPECT_TRUE(openings.present);
  EXPECT_EQ(openings.text, "*** POSSIBLE GRAYLINE OPENING FROM 0540 TO 0620 UTC, AND 1635 TO 1655 UTC");
  // A test without overlap leaves the openings as they were.
  const GraylineOpenings unchanged = GraylineOverlap(100, 10, 500, 10, openings);
  EXPECT_EQ(unchanged.text, openings.text);
  EXPECT_TRUE(unchanged.present);
}

TEST(ComputeSunTimesAndGrayline, ReportForBothEnds) {
  // 50 S 55 E (east negative) sees the sun set as it rises at 48.4 N 123.3 W, and rise as it
  // sets there: two openings.
  const SunReport report = ComputeSunTimesAndGrayline(kVictoria, {-50.0f, -55.0f}, 21, 6, 1990);
  EXPECT_EQ(report.monthName, "JUN");
  EXPECT_EQ(report.dayOfYear, 172);
  EXPECT_EQ(report.transmitter.sunriseText, " 1212");
  EXPECT_EQ(report.transmitter.sunsetText, " 0418");
  EXPECT_EQ(report.transmitter.graylineHalfWidthMin, 10);
  EXPECT_EQ(report.receiver.sunriseText, " 0419");
  EXPECT_EQ(report.receiver.sunsetText, " 1224");
  EXPECT_TRUE(report.graylinePresent);
  EXPECT_EQ(report.graylineText, "*** POSSIBLE GRAYLINE OPENING FROM 1214 TO 1222 UTC, AND 0409 TO 0428 UTC");

  const SunReport none = ComputeSunTimesAndGrayline(kVictoria, kLondon, 21, 6, 1990);
  EXPECT_FALSE(none.graylinePresent);
  EXPECT_EQ(none.graylineText, "");
}

// An end in the polar day has no minutes: the report says so and finds no opening with it.
TEST(ComputeSunTimesAndGrayline, EndWithoutSunriseTakesPartInNoGraylineTest) {
  // Only the transmitter lacks a sunrise. The receiver must still get its own valid times, so one
  // end's failure does not spoil the other.
  const SunReport report = ComputeSunTimesAndGrayline({80.0f, 0.0f}, kVictoria, 21, 6, 2018);
  EXPECT_FALSE(report.transmitter.minutesValid);
  EXPECT_EQ(report.transmitter.sunriseText, "NO SUNRISE");
  EXPECT_EQ(report.transmitter.sunsetText, "NO SUNSET");
  EXPECT_TRUE(report.receiver.minutesValid);
  EXPECT_FALSE(report.graylinePresent);
  EXPECT_EQ(report.graylineText, "");
}

}  // namespace
}  // namespace hopwise
