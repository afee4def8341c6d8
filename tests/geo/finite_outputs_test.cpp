// Every geometry and sun function must give finite results for any finite input, including
// poles, coincident and antipodal points and coordinates far outside the usual ranges (the
// dialogue makes no range check on coordinates).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geo/great_circle.h"
#include "geo/hop_plan.h"
#include "geo/sun_position.h"
#include "geo/sun_times.h"

namespace hopwise {
namespace {

// Both zeros, a subnormal, values at and just beside a pole, and magnitudes up to the largest
// float. Infinity and NaN stay out, since the promise covers finite input only.
constexpr float kAwkwardValues[] = {
    0.0f,
    -0.0f,
    1e-44f,
    0.5f,
    1.0f,
    45.0f,
    89.99999f,
    90.0f,
    -90.0f,
    90.01f,
    180.0f,
    -180.0f,
    270.0f,
    359.9999f,
    360.0f,
    720.0f,
    -1000.0f,
    1e7f,
    1e30f,
    -1e30f,
    std::numeric_limits<float>::max(),
    std::numeric_limits<float>::lowest(),
};

// The streamed part, which evaluates the argument again, runs only when the check fails.
#define EXPECT_FINITE(value) EXPECT_TRUE(std::isfinite(value)) << #value << " = " << (value)

TEST(FiniteOutputs, GreatCirclePathAndPointAlongPath) {
  for (const float a : kAwkwardValues) {
    for (const float b : kAwkwardValues) {
      SCOPED_TRACE(testing::Message() << a << ", " << b);
      // From {a, b} these ends are the start itself, its antipode and the swapped coordinates. For
      // 45, 90 they are {45, 90}, {-45, 270} and the pole {90, 45}. At 1e30 adding 180 is lost in
      // rounding, so the sum stays finite.
      for (const GeoPoint to : {GeoPoint{a, b}, GeoPoint{-a, b + 180.0f}, GeoPoint{b, a}}) {
        for (const PathDirection direction : {PathDirection::kShort, PathDirection::kLong}) {
          const GreatCircleResult r = GreatCirclePath({a, b}, to, direction);
          EXPECT_FINITE(r.centralAngleDeg);
          EXPECT_FINITE(r.distanceKm);
          EXPECT_FINITE(r.bearingDeg);
        }
      }
      // Ordinary arcs go with an awkward bearing and start latitude first; the second call swaps
      // roles, so the awkward value is the arc and the ordinary one the bearing.
      for (const float arc : {0.0f, 1e-3f, 90.0f, 180.0f, 270.0f, 359.9f}) {
        const GeoPoint p = PointAlongPath(arc, b, {a, 10.0f});
        EXPECT_FINITE(p.latitudeDeg);
        EXPECT_FINITE(p.longitudeDeg);
        const GeoPoint q = PointAlongPath(a, arc, {b, a});
        EXPECT_FINITE(q.latitudeDeg);
        EXPECT_FINITE(q.longitudeDeg);
      }
      EXPECT_FINITE(HopElevationAngle(a, b));
      EXPECT_FINITE(static_cast<float>(RHopLength(a, b)));
    }
  }
}

TEST(FiniteOutputs, SunPositionAndSunTimes) {
  for (const float a : kAwkwardValues) {
    SCOPED_TRACE(a);
    EXPECT_FINITE(SolarDeclination(a));
    for (const float b : kAwkwardValues) {
      EXPECT_FINITE(LocalTime(a, b));
      EXPECT_FINITE(SolarZenithAngleKeepingHour(a, b, b, 23.4f));
      EXPECT_FINITE(SolarZenithAngleKeepingHour(12.0f, a, b, a));
      // The function can change the hour it is given, so it gets a copy of the loop's constant,
      // and the hour it leaves behind is checked too.
      float hour = a;
      EXPECT_FINITE(SolarZenithAngleRaisingHour(hour, b, a, 0.0f));
      EXPECT_FINITE(hour);

      // Day 172 of 2018 is 21 June, near the solstice, when high latitudes have no sunrise or
      // sunset. The minutes are therefore checked only where the result marks them valid.
      const SunTimes times = SunriseSunset(2018, 172, a, b);
      if (times.minutesValid) {
        EXPECT_GE(times.sunriseMinute, 0);
        // Minutes of the day run from 0 to 1439, so a time at midnight must be given as 0, not
        // 1440.
        EXPECT_LT(times.sunriseMinute, 1440);
        EXPECT_GE(times.sunsetMinute, 0);
        EXPECT_LT(times.sunsetMinute, 1440);
        EXPECT_GE(times.graylineHalfWidthMin, 10);
        EXPECT_LE(times.graylineHalfWidthMin, 720);
        EXPECT_EQ(times.sunriseText.size(), 5u);
        EXPECT_EQ(times.sunsetText.size(), 5u);
      }
    }
  }
}

TEST(FiniteOutputs, SunTimesOverTheWholeYearRange) {
  // Every tenth day from 1950 to the end of the 16-bit range at the reference place and
  // on the date line; minutes stay within the day.
  for (std::int16_t year = 1950; year <= 2068; ++year) {
    // Days 1, 11, 21 and so on up to 361, 37 in each year. The cast is there because the sum is an
    // int.
    for (std::int16_t day = 1; day <= 365; day = static_cast<std::int16_t>(day + 10)) {
      for (const float longitudeDeg : {123.3f, 180.0f, -180.0f}) {
        const SunTimes times = SunriseSunset(year, day, 48.4f, longitudeDeg);
        // At 48.4 degrees the sun rises and sets every day, so here valid minutes are required,
        // not optional as above.
        ASSERT_TRUE(times.minutesValid) << year << " " << day;
        ASSERT_GE(times.sunriseMinute, 0) << year << " " << day;
        ASSERT_LT(times.sunriseMinute, 1440) << year << " " << day;
        ASSERT_GE(times.sunsetMinute, 0) << year << " " << day;
        ASSERT_LT(times.sunsetMinute, 1440) << year << " " << day;
      }
    }
  }
}

}  // namespace
}  // namespace hopwise
